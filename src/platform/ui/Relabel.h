#pragma once
// Every label that shows a string table's entry (textId) written in the language in use: once the
// screens are built, and again after each change of language.
#include "platform/core/Scene.h"
#include "platform/text/Localization.h"

namespace vx {

void Relabel(const Scene& scene, const Localization& texts);

}  // namespace vx

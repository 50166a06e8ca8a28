#pragma once
// The shop's costume portraits: the runners' own rigged character in each costume, standing on a
// small stage of its own and shown on its shop button through a model view.
#include "platform/core/Scene.h"

namespace vx {
class ModelView;
}

namespace vexa::assets::look {

// Builds a stage with the character of costume `id` (1 to 22) and points `view` at it.
vx::GameObject& ShowCostumePortrait(vx::Scene& scene, vx::ModelView& view, int id);

// Keeps `stage` switched on exactly while `panel` is shown, so stages cost nothing otherwise.
// The keeper lives on `host`, which must stay active.
void KeepStageWithPanel(vx::GameObject& host, vx::GameObject& stage, vx::GameObject& panel);

}  // namespace vexa::assets::look

#pragma once
// The game's face of the engine's checked integer arithmetic, for values from outside (stored,
// remote, grown from them).
#include "platform/core/CheckedMath.h"

namespace vexa {

using vx::SaturatingAdd;
using vx::TruncateToInt;

}  // namespace vexa

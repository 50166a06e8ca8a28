#pragma once
// The gift screen's 3D box: a wrapped base and lid on rigid bodies, the prize inside, confetti,
// sparkle and burst effects, on a stage far from the road, shown on the gift screen through a
// model view.
#include "platform/core/Scene.h"

namespace vx {
class ModelView;
}

namespace vexa {
class GiftManager;
namespace assets::look {

// Builds the stage, wires the gift manager's parts to it and points `view` at it. The stage is
// switched on only while `panel` is shown, so the lid does not fall for ever in the background.
void BuildGiftStage(vx::Scene& scene, GiftManager& gift, vx::ModelView& view, vx::GameObject& panel);

}  // namespace assets::look
}  // namespace vexa

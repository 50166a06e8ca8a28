#pragma once
// Renders the game's current frame offscreen to a PNG or JPEG file.
#include <string>

#include "TextFaces.h"
#include "View.h"
#include "platform/backends/offscreen/OffscreenContext.h"

namespace vexa::app {

class PictureTaker {
 public:
  explicit PictureTaker(vx::OffscreenContext& ctx) : ctx_(ctx) {}
  bool Take(GameApp& game, const std::string& path) {
    faces_.Follow(game, ctx_.GetRenderer().TextFont());
    BuildFrame(game, list_);
    ctx_.Render(list_, true);
    return ctx_.GetRenderer().SaveScreenshot(path);
  }

 private:
  vx::OffscreenContext& ctx_;
  vx::RenderList list_;
  LanguageFaces faces_;
};

}  // namespace vexa::app

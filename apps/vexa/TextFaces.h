#pragma once
// What the renderer draws text with: the main face holding every Latin-script table's characters,
// and, for a CJK language, the system's face of it, baked again whenever the language changes.
#include "assets/GameApp.h"
#include "assets/text/Glyphs.h"
#include "platform/core/Log.h"
#include "platform/render/scene/Font.h"
#include "platform/text/Localization.h"

namespace vexa::app {

inline vx::RendererOptions TextFaces() {
  vx::RendererOptions ro;
  ro.fonts = assets::FontStack("en", assets::EmbeddedTables());
  return ro;
}

class LanguageFaces {
 public:
  void Follow(GameApp& game, vx::Font& font) {
    const vx::Localization& texts = game.texts();
    if (texts.version() == version_) return;
    version_ = texts.version();
    if (!font.SetFallbacks(assets::FallbackFaces(texts.language(), assets::EmbeddedTables())))
      vx::LogWarning("font: " + font.Error());
  }

 private:
  int version_ = -1;
};

}  // namespace vexa::app

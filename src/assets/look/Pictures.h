#pragma once
// The screens' pictures, painted in code on first use and kept for the life of the process
// (the renderer keys its textures by picture address, so a picture is never freed and remade).
#include <memory>
#include <string_view>

#include "platform/render/scene/Image.h"

namespace vx {
class PictureSet;
}

namespace vexa::assets::look {

// Names: "gift", "lock", "purple_box", "box", "bin", "police", "enemy", "free_ad_badge",
// "banner_win", "banner_lose", "confetti", "hand", "tap_up",
// "tap_down", "pause", "gear", "icon_power", "icon_health", "icon_firerate",
// "shop", "video", "swipe", "costume_1" to "costume_22". Null for any other name.
std::shared_ptr<const vx::PixelImage> Picture(std::string_view name);

// Points the set at Picture.
void UsePictures(vx::PictureSet& set);

}  // namespace vexa::assets::look

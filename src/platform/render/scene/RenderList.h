#pragma once
// Everything one frame draws, as plain data. Whoever walks the scene fills it; the renderer
// only reads it. Pointers (meshes, materials, images) must outlive the Render call; the
// renderer caches GPU copies by pointer.
#include <string>
#include <vector>

#include "platform/render/scene/Font.h"
#include "platform/render/scene/Image.h"
#include "platform/render/scene/Material.h"
#include "platform/render/scene/Mesh.h"
#include "platform/render/scene/RenderMath.h"

namespace vx {

struct Camera {
  glm::vec3 position{0.f, 10.f, -11.f};
  glm::vec3 target{0.f, 0.f, 8.f};
  glm::vec3 up{0.f, 1.f, 0.f};
  float fovYDegrees = 60.f;
  float zNear = 0.3f;
  float zFar = 300.f;
  // When set, these replace the look-at and perspective built from the fields above.
  bool useMatrices = false;
  glm::mat4 view{1.f};
  glm::mat4 projection{1.f};

  glm::mat4 View() const { return useMatrices ? view : LookAtView(position, target, up); }
  glm::mat4 Projection(float aspect) const {
    return useMatrices ? projection : PerspectiveProjection(fovYDegrees, aspect, zNear, zFar);
  }
};

struct Lighting {
  glm::vec3 sunDirection{0.35f, -1.f, 0.55f};  // the way the light travels
  glm::vec3 sunColor{1.f, 0.97f, 0.92f};
  glm::vec3 ambient{0.55f, 0.6f, 0.7f};
  glm::vec3 fogColor{0.72f, 0.86f, 0.98f};
  float fogStart = 45.f;  // distance from the camera
  float fogEnd = 140.f;
  glm::vec3 skyTop{0.35f, 0.65f, 0.98f};
  glm::vec3 skyHorizon{0.72f, 0.86f, 0.98f};
};

struct MeshInstance {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  glm::mat4 world{1.f};
  glm::vec4 tint{1.f};  // multiplies the material colour; alpha < 1 draws it blended
  bool castsShadow = false;  // adds a blob shadow under it, sized from the mesh bounds
};

// A soft dark disc on the ground.
struct BlobShadow {
  glm::vec3 position{0.f};  // on the ground
  float radius = 0.5f;
  float opacity = 0.35f;
};

struct TextLabel3D {
  std::string text;  // rich text, see Font::Layout
  glm::vec3 position{0.f};
  float size = 1.f;  // line height in world units
  glm::vec4 color{1.f};
  TextAlign align = TextAlign::Center;
  // Billboards face the camera; otherwise the label lies in its own xy plane, read from -z,
  // with `orientation` turning it in the world.
  bool billboard = true;
  glm::quat orientation{1.f, 0.f, 0.f, 0.f};
  bool depthTest = true;
  // Distance from the camera of the label: labels drawn without the depth test are listed far
  // to near by it.
  float sortDepth = 0.f;
  // A solid plate behind the letters when alpha > 0, so the label reads as a tag of its own.
  glm::vec4 plate{0.f};
  // A ring round the letters in this colour when alpha > 0 (kLabelOutline), so they read over
  // any background. It takes no colour tags.
  glm::vec4 outline{0.f};
};

// UI lives on a 1080 x 1920 canvas, origin bottom-left, y up (the same way round as the pointer).
inline constexpr float kCanvasWidth = 1080.f;
inline constexpr float kCanvasHeight = 1920.f;

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size, canvas units
};

struct UiItem {
  enum class Kind { Panel, Image, Text };
  Kind kind = Kind::Panel;
  UiRect rect;
  glm::vec4 color{1.f};      // fill, image tint or text colour
  float cornerRadius = 0.f;  // panels
  // Panels: an inner border outlineWidth wide. Texts: a ring round the letters when alpha > 0
  // (kScreenOutline), which takes no colour tags.
  glm::vec4 outlineColor{0.f};
  float outlineWidth = 0.f;    // panels, canvas units
  const PixelImage* image = nullptr;  // Image kind
  std::string text;              // Text kind, rich text
  float fontSize = 60.f;         // line height, canvas units
  TextAlign align = TextAlign::Center;
  TextVAlign valign = TextVAlign::Middle;
  glm::vec4 shadowColor{0.f};  // text drop shadow when alpha > 0
  // A text too big for its rect is fitted into it (TextFit.h) down to this size, wrapped when asked.
  float minFontSize = 0.f;
  bool wrap = false;
};

// Where the canvas lands on a framebuffer: scaled by width (portrait); a screen wider than the
// canvas' shape is fitted by height and centred. Extra height is split above and below.
struct CanvasFit {
  float scale = 1.f;
  float offsetX = 0.f, offsetY = 0.f;  // framebuffer pixels of canvas (0, 0)
};
inline CanvasFit FitCanvas(int fbWidth, int fbHeight) {
  CanvasFit f;
  const float w = static_cast<float>(fbWidth), h = static_cast<float>(fbHeight);
  f.scale = w / kCanvasWidth;
  if (kCanvasHeight * f.scale > h) f.scale = h / kCanvasHeight;
  f.offsetX = (w - kCanvasWidth * f.scale) * 0.5f;
  f.offsetY = (h - kCanvasHeight * f.scale) * 0.5f;
  return f;
}
// Framebuffer pixel (origin bottom-left) to canvas units.
inline glm::vec2 PixelToCanvas(const CanvasFit& f, glm::vec2 pixel) {
  return {(pixel.x - f.offsetX) / f.scale, (pixel.y - f.offsetY) / f.scale};
}
inline glm::vec2 CanvasToPixel(const CanvasFit& f, glm::vec2 canvas) {
  return {canvas.x * f.scale + f.offsetX, canvas.y * f.scale + f.offsetY};
}

// A small 3D scene drawn inside a screen rectangle, between two UI items: models on screens
// (a box that opens, portraits). Its background is whatever the UI drew there before it.
struct UiOverlay {
  std::size_t beforeUi = 0;  // drawn just before ui[beforeUi] (after all of it when that is the end)
  UiRect rect;               // canvas units
  Camera camera;
  std::vector<MeshInstance> instances;
};

struct RenderList {
  Camera camera;
  Lighting lighting;
  std::vector<MeshInstance> instances;
  std::vector<BlobShadow> shadows;
  std::vector<TextLabel3D> labels;
  std::vector<UiItem> ui;  // drawn in order, on top of the world
  std::vector<UiOverlay> overlays;  // in order of beforeUi

  void Clear() {
    instances.clear();
    shadows.clear();
    labels.clear();
    ui.clear();
    overlays.clear();
  }
  void Add(const Mesh& mesh, const Material& material, const glm::mat4& world, const glm::vec4& tint = glm::vec4(1.f)) {
    instances.push_back({&mesh, &material, world, tint, false});
  }
  void Panel(const UiRect& r, const glm::vec4& color, float radius = 0.f) {
    UiItem it;
    it.kind = UiItem::Kind::Panel;
    it.rect = r;
    it.color = color;
    it.cornerRadius = radius;
    ui.push_back(std::move(it));
  }
  void Text(const UiRect& r, std::string text, float fontSize, const glm::vec4& color,
            TextAlign align = TextAlign::Center, TextVAlign valign = TextVAlign::Middle) {
    UiItem it;
    it.kind = UiItem::Kind::Text;
    it.rect = r;
    it.text = std::move(text);
    it.fontSize = fontSize;
    it.color = color;
    it.align = align;
    it.valign = valign;
    ui.push_back(std::move(it));
  }
};

// World point to framebuffer pixel (origin bottom-left); z is NDC depth. Used by picking and tests.
inline glm::vec3 ProjectToPixel(const Camera& cam, int fbWidth, int fbHeight, const glm::vec3& world) {
  const float aspect = static_cast<float>(fbWidth) / static_cast<float>(fbHeight);
  const glm::vec4 clip = cam.Projection(aspect) * cam.View() * glm::vec4(world, 1.f);
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(fbWidth), (ndc.y * 0.5f + 0.5f) * static_cast<float>(fbHeight), ndc.z};
}

}  // namespace vx

#pragma once
// Chooses detail levels by how tall a thing stands on screen. Level 0 is the full look; level k
// is used below `belowPixels[k - 1]` (thresholds falling). Coming back nearer needs the size to
// clear the threshold by kLodHysteresis, so a thing sitting at a boundary keeps its level
// instead of switching every frame.
#include <cstdint>
#include <span>
#include <unordered_map>

#include "platform/render/scene/RenderList.h"

namespace vx {

inline constexpr float kLodHysteresis = 0.15f;

// The pure rule: the level for `pixels` given the level held last frame.
int NextLod(std::span<const float> belowPixels, float pixels, int current);

class LodSelector {
 public:
  // Sets the view for the frame; `screenHeight` is the framebuffer height in pixels.
  void BeginFrame(const Camera& camera, float screenHeight);
  // Screen height in pixels of something `size` world units tall at `center`; huge when at or
  // behind the camera plane, so the full look is kept there.
  float PixelsTall(const glm::vec3& center, float size) const;
  // The level for the thing `key` (any stable address) at this size; remembers it.
  int Level(const void* key, std::span<const float> belowPixels, float pixels);
  // The mesh of `mesh`'s chain of farther looks for this size.
  const Mesh& Pick(const void* key, const Mesh& mesh, float pixels);
  // Forgets things not asked about this frame (objects gone or culled); call after the frame.
  void Prune();

 private:
  struct State {
    uint8_t level = 0;
    uint32_t frame = 0;
  };
  std::unordered_map<const void*, State> state_;
  uint32_t frame_ = 0;
  glm::vec3 camPos_{0.f}, forward_{0.f, 0.f, 1.f};
  float pixelsAtUnitDepth_ = 1.f;
};

}  // namespace vx

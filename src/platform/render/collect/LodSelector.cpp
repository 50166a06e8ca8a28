#include "platform/render/collect/LodSelector.h"

#include <array>
#include <cmath>

namespace vx {

int NextLod(std::span<const float> belowPixels, float pixels, int current) {
  const int levels = static_cast<int>(belowPixels.size());
  int target = 0;
  while (target < levels && pixels < belowPixels[static_cast<size_t>(target)]) ++target;
  if (current > levels) current = levels;
  if (target >= current) return target;
  // Nearer: step back only over the boundaries cleared with the margin.
  int level = current;
  while (level > target && pixels >= belowPixels[static_cast<size_t>(level - 1)] * (1.f + kLodHysteresis)) --level;
  return level;
}

void LodSelector::BeginFrame(const Camera& camera, float screenHeight) {
  ++frame_;
  // Left-handed view: the camera looks along its own +z.
  const glm::mat4 camToWorld = glm::inverse(camera.View());
  camPos_ = glm::vec3(camToWorld[3]);
  forward_ = glm::normalize(glm::vec3(camToWorld[2]));
  // Portrait screens are fitted by height, so the vertical field of view sets the scale.
  const float focal = camera.useMatrices ? std::abs(camera.projection[1][1])
                                         : 1.f / std::tan(glm::radians(camera.fovYDegrees) * 0.5f);
  pixelsAtUnitDepth_ = 0.5f * screenHeight * focal;
}

float LodSelector::PixelsTall(const glm::vec3& center, float size) const {
  const float depth = glm::dot(center - camPos_, forward_);
  if (!(depth > 1e-3f)) return 1e30f;
  return size * pixelsAtUnitDepth_ / depth;
}

int LodSelector::Level(const void* key, std::span<const float> belowPixels, float pixels) {
  State& s = state_[key];
  // Something first seen (or seen again after a gap) takes its level at once.
  const int held = s.frame + 1 >= frame_ && s.frame != 0 ? s.level : NextLod(belowPixels, pixels, 0);
  s.level = static_cast<uint8_t>(NextLod(belowPixels, pixels, held));
  s.frame = frame_;
  return s.level;
}

const Mesh& LodSelector::Pick(const void* key, const Mesh& mesh, float pixels) {
  if (mesh.farther.mesh == nullptr) return mesh;
  std::array<float, 4> below{};
  std::array<const Mesh*, 5> chain{&mesh};
  size_t n = 0;
  for (const Mesh* m = &mesh; m->farther.mesh != nullptr && n < below.size(); m = m->farther.mesh) {
    below[n] = m->farther.belowPixels;
    chain[++n] = m->farther.mesh;
  }
  return *chain[static_cast<size_t>(Level(key, std::span<const float>(below.data(), n), pixels))];
}

void LodSelector::Prune() {
  std::erase_if(state_, [&](const auto& kv) { return kv.second.frame != frame_; });
}

}  // namespace vx

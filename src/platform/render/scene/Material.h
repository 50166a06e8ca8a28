#pragma once
// Surface look shared by many instances. The renderer batches by material identity (its id),
// so make one Material per look and point instances at it instead of copying.
#include <atomic>
#include <cstdint>

#include "platform/render/scene/RenderMath.h"

namespace vx {

struct Material {
  Material() : id(NextId()) {}
  explicit Material(const glm::vec4& base, const glm::vec3& emit = glm::vec3(0.f)) : Material() {
    baseColor = base;
    emissive = emit;
  }
  // Copies are new looks: they get their own id.
  Material(const Material& o) : Material() { CopyLook(o); }
  Material& operator=(const Material& o) {
    CopyLook(o);
    return *this;
  }

  uint32_t id;
  glm::vec4 baseColor{1.f, 1.f, 1.f, 1.f};  // alpha < 1 draws blended after the opaque pass
  glm::vec3 emissive{0.f};                    // added after lighting
  float diffuse = 1.f;                        // how much the sun shades it (0 = flat colour)
  float fog = 1.f;                            // 0 keeps it out of the fog (sky props, effects)
  bool unlit = false;                         // skip lighting entirely
  bool doubleSided = false;

  bool Transparent() const { return baseColor.w < 0.999f; }

 private:
  void CopyLook(const Material& o) {
    baseColor = o.baseColor;
    emissive = o.emissive;
    diffuse = o.diffuse;
    fog = o.fog;
    unlit = o.unlit;
    doubleSided = o.doubleSided;
  }
  static uint32_t NextId() {
    static std::atomic<uint32_t> next{1};
    return next++;
  }
};

}  // namespace vx

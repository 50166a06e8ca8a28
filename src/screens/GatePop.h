#pragma once
// The gate's operation and value ("+5", "x2", "-3") popping up over the crowd as it goes
// through, in the gate's colour: it swells, rises and fades within a second.
#include <cstdint>

#include "platform/core/Scene.h"

namespace vx {
class Label3D;
}

namespace vexa {

class GatePop : public vx::Behaviour {
 public:
  static constexpr float kSeconds = 0.9f;  // game time

  vx::Label3D* label = nullptr;
  float size = 1.5f;
  vx::Vec3 offset{0.f, 4.8f, 0.f};  // clear over the crowd's badge, which would give way to it
  float rise = 2.f;
  float maxX = 1.5f;  // how far off the road's middle it may stand

  bool Popping() const { return age_ < kSeconds; }
  void Update() override;

 private:
  std::uint64_t seen_ = 0;
  float age_ = kSeconds;
  vx::Vec4 color_{1.f};
};

}  // namespace vexa

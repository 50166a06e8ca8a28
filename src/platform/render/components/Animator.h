#pragma once
// Boolean parameters drive the pose; time runs on its own and can be forced.
#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace vx {

class Animator : public Behaviour {
 public:
  void SetBool(const std::string& name, bool value) { params_[name] = value; }
  bool GetBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
  }
  const std::map<std::string, bool>& parameters() const { return params_; }
  // Jumps the current state to this normalised time (0..1 is one loop).
  void ForceNormalizedTime(float t) { normalizedTime = t; }
  float normalizedTime = 0.f;
  float loopsPerSecond = 1.4f;

  void Update() override { normalizedTime += scene().time().deltaTime * loopsPerSecond; }

 private:
  std::map<std::string, bool> params_;
};

}  // namespace vx

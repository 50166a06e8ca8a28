#pragma once
// Boolean parameters move it along its graph of states; time runs on its own and can be forced.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace vx {

// A change of one parameter that moves the animator to another state.
struct AnimatorTransition {
  std::string from;  // empty: from any state
  std::string parameter;
  bool value = true;
  std::string to;
};

class Animator : public Behaviour {
 public:
  // The animation graph, as asset data: `state` names the pose ("Idle", "Run", "Trapped" or
  // "Dance" for a character) and moves only along a transition when a parameter changes.
  std::vector<AnimatorTransition> transitions;
  std::string state = "Idle";

  void SetBool(const std::string& name, bool value) {
    params_[name] = value;
    for (const AnimatorTransition& t : transitions) {
      if (t.parameter == name && t.value == value && (t.from.empty() || t.from == state)) {
        state = t.to;
        break;
      }
    }
  }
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

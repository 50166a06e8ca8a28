#pragma once
// A short notice for a press on a grey button: what a locked costume needs, what an upgrade
// waits for. It shows for a moment over the screen it was asked from and leaves with it.
#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vexa {

class PressNotice : public vx::Behaviour {
 public:
  static constexpr double kShowSeconds = 2.2;  // real time

  vx::Label* text = nullptr;  // on the notice's own object, which shows and hides as a whole

  // Shows `message` while `over` stays shown, for kShowSeconds.
  void Show(std::string message, const vx::GameObject* over);
  bool Shown() const { return gameObject().activeSelf(); }

  // The press handlers of the grey buttons.
  void ExplainLockedCostume(int id);
  void ExplainFireRate();
  void ExplainPower();
  void ExplainHealth();

  void Update() override;

 private:
  // An upgrade at its cap, else the gems it costs and how many are missing.
  void ExplainUpgrade(bool maxed, const char* maxedId, float cost);

  const vx::GameObject* over_ = nullptr;
  double until_ = 0.0;
};

}  // namespace vexa

#pragma once
// The free gift: a countdown of five minutes from the last gift, and the gift screen where a
// wrapped box bobs and spins until tapped, bursts open, and pays on the next tap.
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

namespace vx {
class Rigidbody;
class ParticleEffect;
}  // namespace vx

namespace vexa {

class GiftManager : public vx::Behaviour {
 public:
  static constexpr double NextGiftInterval = 300.0;  // seconds
  static constexpr int kGiftPrices[4] = {100, 150, 200, 250};

  vx::Label* openText = nullptr;
  vx::Label* continueText = nullptr;
  // What the opened box gave ("+250"); hidden until the box has opened.
  vx::Label* prizeText = nullptr;
  vx::Rigidbody* giftTopRb = nullptr;
  vx::Rigidbody* giftDownRb = nullptr;
  vx::Rigidbody* giftsRb = nullptr;
  vx::ParticleEffect* konfetiParticle = nullptr;
  vx::ParticleEffect* shineParticle = nullptr;
  vx::ParticleEffect* giftCollectParticle = nullptr;
  std::vector<vx::GameObject*> GiftList;

  int stateFlag = 0;
  int selectedGiftIndex = -1;
  bool giftGiven = true;
  float showTime = 0.f;
  float currentMovement = 0.f;
  int direction = 1;
  float moveRange = 0.65f;

  // The stored time of the last gift; a missing one becomes now (stored at once).
  vx::DateTime lastGivenGiftDate();
  void SetLastGivenGiftDate(vx::DateTime t);
  int givenGiftCount() const;
  void SetGivenGiftCount(int v);
  bool giftCanvasOpened() const;
  void SetGiftCanvasOpened(bool v);

  // Time to the next gift as hh:mm:ss; "00:00:00" when it is due.
  std::string GetNextGiftTimerText();
  // Formats a span as the countdown shows it: [d.]hh:mm:ss[.fffffff], cut to 8 characters.
  static std::string CountdownText(vx::Duration remaining);
  void Show();
  void Close();
  void CollectGiftPrice();

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  void Init();
  vx::Routine AnimationDelay(float seconds);
  vx::DateTime Now() const { return scene().clock().UtcNow(); }
};

}  // namespace vexa

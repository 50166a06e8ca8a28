/*
 * Times the free gift and runs the screen where it is opened. Show resets the box, then stateFlag
 * drives it: 0 waits for a tap, 1 lets the burst play, 2 lets another tap close the screen.
 * FixedUpdate places the two box halves only in state 0. AnimationDelay makes the step from 1 to 2
 * and pays through CollectGiftPrice, which also restarts the countdown. PanelManager reads that
 * countdown through GetNextGiftTimerText and calls Show before it activates the gift panel,
 * without which Update takes no taps.
 */
#include "screens/GiftManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/DataManager.h"
#include "game/GameManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/components/ParticleEffect.h"
#include "progression/LevelManager.h"
#include "progression/StoredNumbers.h"
#include "screens/PanelManager.h"
#include "shared/SafeMath.h"

namespace vexa {

namespace {
constexpr const char* kLastGivenGiftDate = "lastGivenGiftDate";
DataManager& Data() { return *GameManager::Current->dataManager; }
}  // namespace

vx::DateTime GiftManager::lastGivenGiftDate() {
  // The minimum date doubles as the mark for "nothing stored", so it can't be kept as a real gift
  // time.
  const vx::DateTime stored = Data().GetDate(kLastGivenGiftDate, vx::MinDateTime());
  if (stored != vx::MinDateTime()) return stored;
  const vx::DateTime now = Now();
  SetLastGivenGiftDate(now);
  return now;
}

void GiftManager::SetLastGivenGiftDate(vx::DateTime t) { Data().SetDate(kLastGivenGiftDate, t, true); }
int GiftManager::givenGiftCount() const { return ReadStored(Data(), stored::givenGiftCount); }
void GiftManager::SetGivenGiftCount(int v) { Data().SetInt("givenGiftCount", v); }
bool GiftManager::giftCanvasOpened() const { return Data().GetBool("giftCanvasOpened", false); }
void GiftManager::SetGiftCanvasOpened(bool v) { Data().SetBool("giftCanvasOpened", v); }

void GiftManager::Start() { SetLastGivenGiftDate(Now()); }

std::string GiftManager::CountdownText(vx::Duration remaining) {
  using namespace std::chrono;
  if (remaining < vx::Duration{0}) remaining = vx::Duration{0};
  // Units are cut, not rounded: 299,500 ms reads 00:04:59, and the last 999 ms already read
  // 00:00:00, the text PanelManager takes as ready.
  const auto ms = remaining.count();
  const long long days = ms / 86'400'000;
  const long long hours = ms / 3'600'000 % 24;
  const long long minutes = ms / 60'000 % 60;
  const long long seconds = ms / 1000 % 60;
  const long long fraction = ms % 1000;
  char buf[64];
  int n = 0;
  if (days > 0) n += std::snprintf(buf + n, sizeof buf - n, "%lld.", days);
  n += std::snprintf(buf + n, sizeof buf - n, "%02lld:%02lld:%02lld", hours, minutes, seconds);
  if (fraction > 0) std::snprintf(buf + n, sizeof buf - n, ".%07lld", fraction * 10000);
  // Eight characters hold hh:mm:ss exactly and drop the fraction; with a day part the seconds go
  // instead, so 1.02:03:04 becomes "1.02:03:".
  return std::string(buf).substr(0, 8);
}

std::string GiftManager::GetNextGiftTimerText() {
  const vx::DateTime now = Now();
  const vx::Duration interval = vx::FromSeconds(NextGiftInterval);
  vx::Duration remaining = lastGivenGiftDate() + interval - now;
  // A gift date in the future (the clock was set back) would lock the gift for as long: the
  // countdown restarts from now instead.
  if (remaining > interval) {
    SetLastGivenGiftDate(now);
    remaining = interval;
  }
  return CountdownText(remaining);
}

void GiftManager::Show() {
  Init();
  showTime = 0.f;
}

void GiftManager::Init() {
  SetGiftCanvasOpened(true);
  currentMovement = 0.f;
  direction = 1;
  selectedGiftIndex = -1;
  // The last burst left the halves with gravity, speed and a turn, all cleared here. Their
  // position needs no reset, because FixedUpdate sets it on each step while stateFlag is 0.
  for (vx::Rigidbody* rb : {giftTopRb, giftDownRb}) {
    if (!rb) continue;
    rb->gameObject().SetActive(false);
    rb->useGravity = false;
    rb->SetVelocity(vx::Vec3(0.f));
    rb->SetAngularVelocity(vx::Vec3(0.f));
    rb->transform().SetLocalRotation(vx::Identity());
  }
  if (openText) openText->SetActive(false);
  if (continueText) continueText->SetActive(false);
  if (prizeText) prizeText->SetActive(false);
  stateFlag = 0;
  for (vx::GameObject* g : GiftList)
    if (g) g->SetActive(false);
  for (vx::Rigidbody* rb : {giftTopRb, giftDownRb})
    if (rb) rb->gameObject().SetActive(true);
  if (openText) openText->SetActive(true);
  if (shineParticle) shineParticle->Play();
  // Arms CollectGiftPrice for one payment; the field starts out true, so nothing can be paid
  // before the first Show.
  giftGiven = false;
  // Index 3 selects the last price, so the label reads "+250". With a shorter GiftList no model is
  // shown, but the price is still paid.
  selectedGiftIndex = 3;
  if (static_cast<int>(GiftList.size()) > selectedGiftIndex && GiftList[selectedGiftIndex])
    GiftList[selectedGiftIndex]->SetActive(true);
  // Counts gifts shown, not gifts paid.
  SetGivenGiftCount(SaturatingAdd(givenGiftCount(), 1));
}

void GiftManager::Update() {
  showTime += scene().time().deltaTime;
  PanelManager* panels = GameManager::Current->panelManager;
  if (!panels || !panels->GiftPanel || !panels->GiftPanel->activeInHierarchy()) return;
  if (!scene().input().pointerPressedThisFrame()) return;
  switch (stateFlag) {
    case 0:
      // Leaving state 0 first makes further taps fall through to the default case until
      // AnimationDelay sets 2, so the burst can't start twice.
      stateFlag = 1;
      if (giftTopRb) {
        giftTopRb->useGravity = true;
        // The centre lies below the top half and, in the next call, far above the lower one, which
        // drives the two apart.
        giftTopRb->AddExplosionForce(3300.f, giftTopRb->transform().position() + vx::Vec3(0.6f, -1.f, 1.1f),
                                     0.f, 1.f);
      }
      if (giftDownRb) {
        giftDownRb->useGravity = true;
        giftDownRb->AddExplosionForce(
            3300.f, giftDownRb->transform().position() + vx::Vec3(0.1f, 1111.f, 1.1f), 0.f, 1.f);
      }
      if (openText) openText->SetActive(false);
      if (giftCollectParticle && !giftCollectParticle->IsPlaying()) giftCollectParticle->Play();
      if (konfetiParticle) konfetiParticle->Play();
      StartCoroutine(AnimationDelay(1.f));
      break;
    case 2:  // paid when the box opened
      Close();
      break;
    default: break;
  }
}

vx::Routine GiftManager::AnimationDelay(float seconds) {
  co_await vx::WaitForSeconds(seconds);
  stateFlag = 2;
  if (continueText) continueText->SetActive(true);
  if (prizeText && selectedGiftIndex >= 0 && selectedGiftIndex < 4) {
    prizeText->text = "+" + std::to_string(kGiftPrices[selectedGiftIndex]);
    prizeText->SetActive(true);
  }
  // Paid as soon as the player sees it, so leaving the app now loses nothing.
  CollectGiftPrice();
}

void GiftManager::CollectGiftPrice() {
  // Only the first call after Init pays; a repeated one changes neither the date nor the box
  // count.
  if (giftGiven) return;
  giftGiven = true;
  SetLastGivenGiftDate(Now());
  if (selectedGiftIndex < 0 || selectedGiftIndex >= 4) return;
  LevelManager& level = *GameManager::Current->levelManager;
  level.SetPurpleBoxCount(SaturatingAdd(level.PurpleBoxCount(), kGiftPrices[selectedGiftIndex]));
  Data().Save();
}

void GiftManager::Close() {
  // The tap that opened the screen can't close it at once: half a second must pass after Show.
  if (showTime < 0.5f) return;
  // Blocks a second Close for about 31.5 seconds of summed deltaTime, unless Show sets the timer
  // back to zero first.
  showTime = -31.f;
  if (giftCollectParticle && giftCollectParticle->IsPlaying()) giftCollectParticle->Stop();
  if (konfetiParticle) konfetiParticle->Stop();
  GameManager::Current->panelManager->OpenHomePanel();
}

void GiftManager::FixedUpdate() {
  const float dt = scene().time().fixedDeltaTime;
  // Eases towards plus or minus moveRange by a share of the remaining distance; the cap of 1 keeps
  // a long step from overshooting the target.
  currentMovement +=
      (moveRange * static_cast<float>(direction) - currentMovement) * std::min(1.f, dt * 0.55f);
  // Turning at half the range keeps the motion lively, since easing would never quite reach the
  // full one: with 0.65 it turns near 0.325, and giftsRb swings between about -14 and -66.
  if (std::abs(currentMovement) >= moveRange * 0.5f) direction = -direction;
  if (giftsRb) giftsRb->transform().SetLocalPosition({0.f, currentMovement * 80.f - 40.f, 0.f});
  // Once the box has burst, setting positions here would fight the physics that throws the halves.
  if (stateFlag != 0) return;
  for (vx::Rigidbody* rb : {giftTopRb, giftDownRb}) {
    if (!rb) continue;
    rb->transform().SetLocalPosition({0.f, currentMovement, 0.f});
    rb->transform().SetLocalRotation(rb->transform().localRotation() * vx::AngleAxis(60.f * dt, vx::kUp));
  }
}

}  // namespace vexa

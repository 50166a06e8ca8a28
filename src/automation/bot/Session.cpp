/*
 * Drives a running game for a bot: pointer, key, pause, resize and clock calls go into the app,
 * frames move it on, and the result is read back as JSON or as the reply to a question such as
 * where the road can be pressed. Input calls pass the change to the game and then tell the
 * listener, if one is set, so a recorder gets the same events in the same order. Waiting and
 * button presses advance through Frame, which runs the app before it counts ads and calls the
 * observers. The remembered pointer, button state and screen size are shared by the input calls
 * and the helpers that press widgets.
 */
#include "automation/bot/Session.h"

#include <deque>

#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "crowd/roadTile.h"
#include "game/GameManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/AdOverlay.h"
#include "platform/render/components/Label3D.h"
#include "platform/services/Analytics.h"
#include "platform/services/Services.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/Canvas.h"
#include "progression/LevelManager.h"
#include "screens/GiftManager.h"
#include "services/AdManager.h"
#include "screens/PanelManager.h"
#include "track/BuildingBlock.h"
#include "track/Stack.h"
#include "track_objects/Bin.h"
#include "track_objects/Counter.h"
#include "track_objects/CounterPlane.h"
#include "track_objects/DynamicBox.h"
#include "track_objects/EnemyBlock.h"
#include "track_objects/FinishTrigger.h"
#include "track_objects/Trap.h"

namespace vexa::bot {

using nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;

json Vec(const vx::Vec3& v) { return json::array({v.x, v.y, v.z}); }

// A missing plane becomes JSON null, so a counter's "left" and "right" keys are present either
// way.
json PlaneJson(const CounterPlane* p) {
  if (!p) return nullptr;
  return {{"operation", ToString(p->operation)}, {"value", p->value}};
}

}  // namespace

// The callback holds this, so the session must stay at its address while the app can still raise
// the update. It looks up listener_ when it runs, so a listener attached later is heard too.
Session::Session(GameOptions options) : app_(options), screen_(options.screen) {
  // Tuning can arrive mid-attempt (the time scale changes at once), so a recorder hears it too.
  app_.analytics().SubscribeRemoteConfigUpdated([this] {
    if (listener_) listener_->OnRemoteConfig(app_.analytics().remoteConfig());
  });
}

// The size is kept here as well as in the scene because PressWidget and RoadPressPoint convert
// between pixels and canvas units with screen_; the two must agree or presses land in the wrong
// place.
void Session::Resize(vx::Vec2 screen) {
  screen_ = screen;
  scene().SetScreenSize(screen);
  if (listener_) listener_->OnResize(screen);
}

void Session::Press(vx::Vec2 pixel) {
  pointer_ = pixel;
  down_ = true;
  scene().input().SetPointer(pixel, true);
  if (listener_) listener_->OnPointer(SessionListener::Pointer::Press, pixel);
}

// Passes on down_ rather than true, so moving with the finger up shifts the pointer without
// starting a press.
void Session::Move(vx::Vec2 pixel) {
  pointer_ = pixel;
  scene().input().SetPointer(pixel, down_);
  if (listener_) listener_->OnPointer(SessionListener::Pointer::Move, pixel);
}

// Lifts at the last known position, since the caller gives none.
void Session::Release() {
  down_ = false;
  scene().input().SetPointer(pointer_, false);
  if (listener_) listener_->OnPointer(SessionListener::Pointer::Release, pointer_);
}

void Session::Pause(bool paused) {
  scene().NotifyPause(paused);
  if (listener_) listener_->OnPause(paused);
}

void Session::Key(vx::Key key) {
  scene().input().PressKey(key);
  if (listener_) listener_->OnKey(key);
}

void Session::SetUtc(vx::DateTime utc) {
  app_.virtualClock()->SetUtc(utc);
  if (listener_) listener_->OnUtc(utc);
}

void Session::AdvanceClock(double seconds) {
  app_.AdvanceClock(seconds);
  if (listener_) listener_->OnClockJump(seconds);
}

// The order matters: ads are counted after the app has run, so one that opened in this frame is
// included by the time the listener and then afterFrame look.
void Session::Frame() {
  app_.Frame(kFrame);
  CountAds();
  if (listener_) listener_->OnFrame();
  if (afterFrame) afterFrame();
}

// Counts an ad on the frame where showing() changes to it, not on each frame it stays up. Once
// nothing shows, lastShown_ goes back to null, so the same ad object counts again the next time it
// opens.
void Session::CountAds() {
  const vx::AdNetwork* net = app_.services().ads.get();
  const vx::Ad* ad = net ? net->showing() : nullptr;
  if (ad && ad != lastShown_) {
    if (ad->kind() == vx::AdKind::Interstitial) {
      ++adShows_.interstitials;
    } else if (ad->kind() == vx::AdKind::Rewarded) {
      const AdManager* am = game().adManager;
      const int purpose = am ? static_cast<int>(am->activeIncentivizedType) : 0;
      // Indexed by the number of the ad manager's purpose, so the names must keep that order.
      // Anything outside 1 to 4, or no manager at all, counts as "other": 2 gives "purpleBoxes", 7
      // gives "other".
      static const char* const kPurposes[] = {"other", "tripledGems", "purpleBoxes", "upgradeHealth", "upgradePower"};
      ++adShows_.rewarded[kPurposes[purpose >= 1 && purpose <= 4 ? purpose : 0]];
    }
  }
  lastShown_ = ad;
}

void Session::Step(double gameSeconds) {
  if (!listener_ && !afterFrame) return app_.RunFor(gameSeconds);
  // The same frames as RunFor, each one seen by the listener.
  const double end = scene().time().time + gameSeconds;
  // The small tolerance absorbs rounding. At normal speed one second is 60 frames, and if their
  // sum fell a hair short of end, a 61st would run without it.
  while (scene().time().time + 1e-9 < end) {
    const double before = scene().time().time;
    Frame();
    // When a frame leaves game time where it was, end would never be reached, so one such frame
    // ends the step early.
    if (scene().time().time <= before) break;
  }
}

Session::RealDeadline::RealDeadline(double seconds) : seconds_(seconds), start_(std::chrono::steady_clock::now()) {}

// A limit of zero or less means no deadline. The steady clock is used so that neither system clock
// changes nor the session's own clock jumps affect it.
bool Session::RealDeadline::Passed() const {
  return seconds_ > 0.0 &&
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() >= seconds_;
}

// The condition is tested before the first frame, so one that already holds returns true without
// advancing the game, even with a timeout of zero. The timeout counts game time, which can stand
// still; then only realTimeLimit can end the wait. After a false result, stoppedOnRealTime_ tells
// which of the two limits was hit.
bool Session::RunUntil(const std::function<bool()>& done, double timeoutGameSeconds) {
  const double end = scene().time().time + timeoutGameSeconds;
  const RealDeadline deadline(realTimeLimit);
  stoppedOnRealTime_ = false;
  while (!done()) {
    if (scene().time().time >= end) return false;
    if (deadline.Passed()) {
      stoppedOnRealTime_ = true;
      return false;
    }
    Frame();
  }
  return true;
}

// The status is looked at between frames, so one that comes and goes within a single frame is not
// noticed.
bool Session::RunUntilStatus(GameStatus status, double timeoutGameSeconds) {
  return RunUntil([&] { return game().status == status; }, timeoutGameSeconds);
}

vx::Button* Session::FindButton(const std::string& name) {
  // The bot asks for the ad's close button every frame after a level; the overlay holds it, so
  // that needs no walk over every object.
  if (name == vx::AdOverlay::kCloseButton) {
    vx::AdOverlay* ad = app_.adOverlay();
    vx::Button* b = ad ? ad->closeButton : nullptr;
    return b && b->Pressable() ? b : nullptr;
  }
  vx::Button* found = nullptr;
  // Several objects may share the name, so inactive or unpressable ones are passed over and the
  // first usable one wins; later visits return at once.
  scene().ForEachObject([&](vx::GameObject& o) {
    if (found || o.name != name || !o.activeInHierarchy()) return;
    if (auto* b = o.GetComponent<vx::Button>(); b && b->Pressable()) found = b;
  });
  return found;
}

// Returns an empty string when the press was made, otherwise the reason it was not. A successful
// call costs two frames, one with the pointer down and one after lifting it, so the game sees both
// states.
std::string Session::PressWidget(const std::string& name) {
  vx::Button* b = FindButton(name);
  // A grey button that answers a press (with a notice) is pressed as a finger would press it.
  if (!b)
    scene().ForEachObject([&](vx::GameObject& o) {
      if (b || o.name != name || !o.activeInHierarchy()) return;
      if (auto* g = o.GetComponent<vx::Button>(); g && g->Refuses()) b = g;
    });
  if (!b) return "no visible, interactable button named \"" + name + "\"";
  // The button's rect is in canvas units while Press takes screen pixels, hence the conversion;
  // the cover check below stays in canvas units.
  const vx::Vec2 at = vx::Canvas::CanvasToScreen(b->rect().center(), screen_);
  // Something drawn on top may take the press instead; that is what a finger would meet too.
  if (app_.canvas().ButtonAt(b->rect().center()) != b) return "button \"" + name + "\" is covered by another";
  const vx::Vec2 keep = pointer_;
  Press(at);
  Frame();
  Release();
  Frame();
  // Only the remembered position is put back, for a later Release to use. The finger stays up, so
  // a press held before this call is over and the caller must press again to go on steering.
  pointer_ = keep;
  return {};
}

bool Session::AdShowing() {
  // The ad network's full-screen shade, shown only while an ad plays.
  const vx::AdOverlay* ad = app_.adOverlay();
  return ad && ad->overlay && ad->overlay->gameObject().activeInHierarchy();
}

// The first lookup accepts only a pressable button, which keeps PressWidget from falling back to a
// grey one. True means the press was made, not that the ad has gone.
bool Session::CloseAd() {
  return FindButton(vx::AdOverlay::kCloseButton) && PressWidget(vx::AdOverlay::kCloseButton).empty();
}

// Tries 30 points in order of preference, middle column first, and returns the first that would
// reach the road. With a screen 700 pixels high the band is 200, so the first try is half the
// width across at y = 70. No physics world, no main camera or no fitting point gives nullopt.
std::optional<vx::Vec2> Session::RoadPressPoint() {
  vx::PhysicsWorld* world = vx::PhysicsWorld::Of(scene());
  vx::SceneCamera* cam = scene().mainCamera();
  if (!world || !cam) return std::nullopt;
  const float band = screen_.y / 3.5f;
  for (float fy : {0.35f, 0.2f, 0.5f, 0.1f, 0.7f, 0.85f})
    for (float fx : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f}) {
      const vx::Vec2 p{screen_.x * fx, band * fy};
      // A button here would take the press before the road could.
      if (app_.canvas().ButtonAt(vx::Canvas::ScreenToCanvas(p, screen_))) continue;
      vx::GameObject* hit = world->Raycast(cam->ScreenPointToRay(p, screen_), cam->farClip);
      if (hit && hit->GetComponent<roadTile>()) return p;
    }
  return std::nullopt;
}

// The listener is not told here, because it hears of new values through the subscription made in
// the constructor.
void Session::RemoteConfig(const std::map<std::string, std::string>& values) {
  app_.analytics().SetRemoteConfig(values);
}

// Takes a snapshot without advancing a frame. The game must already have its level and player
// managers, as both are read directly; a missing camera is reported as null.
json Session::State() {
  GameManager& gm = game();
  LevelManager& lm = *gm.levelManager;
  PlayerManager& pm = *gm.playerManager;
  json s;
  s["status"] = ToString(gm.status);
  s["level"] = lm.CurrentGameLevel();
  s["bonus"] = lm.IsBonusLevel();
  s["clock"] = gm.gameZPosition;
  s["camera"] = scene().mainCamera() ? Vec(scene().mainCamera()->transform().position()) : json(nullptr);
  s["crowd"] = {{"count", pm.controlledPlayersList.size()}, {"centre", Vec(pm.playersCenterPoint)}};
  s["tally"] = {{"gems", lm.CollectedGemCount},
                {"purpleBoxes", lm.CollectedPurpleBoxCount},
                {"police", lm.policeEarnedCount},
                {"enemy", lm.enemyEarnedCount},
                {"bin", lm.binEarnedCount},
                {"box", lm.boxEarnedCount},
                {"purpleBox", lm.purpleBoxEarnedCount}};
  s["balances"] = {{"gems", lm.GemCount()}, {"purpleBoxes", lm.PurpleBoxCount()}};
  s["upgrades"] = {
      {"power", lm.PowerLevel()}, {"fireRate", lm.FireRateLevel()}, {"health", lm.HealthLevel()}};
  s["relativeLevel"] = lm.CurrentRelativeLevel;
  s["time"] = {{"game", scene().time().time},
               {"real", scene().clock().RealSeconds()},
               {"frames", scene().time().frameCount}};
  s["ads"] = Ads();
  // What the player is told about saving: the notice strip shows after repeated failures.
  const vx::GameObject* notice = nullptr;
  // Takes the first object of that name whether active or not; its visibility is judged separately
  // below.
  scene().ForEachObject([&](vx::GameObject& o) {
    if (!notice && o.name == "SaveNotice") notice = &o;
  });
  s["saves"] = {{"failedInARow", app_.prefs().failedSavesInARow()},
                {"notice", notice != nullptr && notice->activeInHierarchy()}};
  return s;
}

// Without a network the main keys are still there, with states of "none". "bannerVisible" and
// "secondsLeft" appear only when there is a banner or an ad on screen, so readers must test for
// them.
json Session::Ads() {
  const vx::AdNetwork* net = app_.services().ads.get();
  auto state = [](const vx::Ad* ad) { return ad ? vx::ToString(ad->state()) : "none"; };
  json j{{"network", net != nullptr},
         {"banner", state(net ? net->banner() : nullptr)},
         {"interstitial", state(net ? net->interstitial() : nullptr)},
         {"rewarded", state(net ? &net->rewardedVideo() : nullptr)},
         {"showing", nullptr}};
  if (net && net->banner()) j["bannerVisible"] = net->banner()->visible();
  if (net && net->showing()) {
    j["showing"] = vx::ToString(net->showing()->kind());
    j["secondsLeft"] = net->secondsLeft();
  }
  return j;
}

// Ends the ad through the network itself, where CloseAd presses the overlay's button. The listener
// is told before the network acts, so it hears of the ad ahead of the frame that follows. With no
// ad showing it hears nothing and the reason is returned.
std::string Session::FinishAd(bool watchToEnd) {
  vx::AdNetwork* net = app_.services().ads.get();
  if (!net || !net->showing()) return "no ad is showing";
  if (listener_) listener_->OnAd(watchToEnd);
  if (watchToEnd)
    net->Finish();
  else
    net->Close();
  Frame();  // the network reports on its thread, and the game hears it on the next frame
  return {};
}

// The first component that matches decides the kind, so the order of the tests matters for an
// object carrying more than one. Objects with none of them give nullopt and are left out of
// listings.
std::optional<json> Session::Describe(const vx::GameObject& o) {
  json j;
  if (auto* c = o.GetComponent<Stack>()) {
    j["kind"] = "Stack";
    j["type"] = ToString(c->type);
  } else if (auto* c = o.GetComponent<Bin>()) {
    j["kind"] = "Bin";
    j["point"] = c->point;
    j["isOccupied"] = c->isOccupied;
    j["labelShown"] = c->pointText && c->pointText->gameObject().activeInHierarchy();
  } else if (auto* c = o.GetComponent<EnemyBlock>()) {
    j["kind"] = "EnemyBlock";
    j["point"] = c->point;
  } else if (auto* c = o.GetComponent<DynamicBox>()) {
    j["kind"] = "DynamicBox";
    j["type"] = ToString(c->type);
  } else if (auto* c = o.GetComponent<Counter>()) {
    j["kind"] = "Counter";
    j["isActive"] = c->isActive;
    j["planes"] = {{"left", PlaneJson(c->leftPlane)}, {"right", PlaneJson(c->rightPlane)}};
  } else if (auto* c = o.GetComponent<Trap>()) {
    j["kind"] = "Trap";
    j["trapIndex"] = c->trapIndex;
    j["trapZ"] = c->trapZ;
    // What kills: the hammer's head of a pendulum, the moving element of the others.
    const vx::GameObject* part = c->trap2ActiveHammerHead ? c->trap2ActiveHammerHead : c->trapActiveElement;
    j["movingPart"] = part ? json{{"name", part->name}, {"position", Vec(part->transform().position())}} : json(nullptr);
  } else if (auto* c = o.GetComponent<GiftManager>()) {
    static const char* const kStates[] = {"closed", "opening", "shown"};
    j["kind"] = "GiftManager";
    // Flags 0 to 2 are written as names and others as the bare number: 1 gives "opening", 5 gives
    // 5.
    j["state"] = c->stateFlag >= 0 && c->stateFlag <= 2 ? json(kStates[c->stateFlag]) : json(c->stateFlag);
    j["screenShown"] = GameManager::Current && GameManager::Current->panelManager->GiftPanel &&
                       GameManager::Current->panelManager->GiftPanel->activeInHierarchy();
    j["selectedGiftIndex"] = c->selectedGiftIndex;
    j["giftGiven"] = c->giftGiven;
    j["prizeShown"] = c->prizeText && c->prizeText->activeInHierarchy();
    auto where = [](const vx::Rigidbody* rb) { return rb ? Vec(rb->transform().position()) : json(nullptr); };
    j["lid"] = where(c->giftTopRb);
    j["base"] = where(c->giftDownRb);
    j["gifts"] = where(c->giftsRb);
  } else if (o.GetComponent<FinishTrigger>()) {
    j["kind"] = "FinishTrigger";
  } else if (o.GetComponent<roadTile>()) {
    j["kind"] = "roadTile";
  } else if (o.GetComponent<BuildingBlock>()) {
    j["kind"] = "BuildingBlock";
  } else if (auto* c = o.GetComponent<Player>()) {
    j["kind"] = "Player";
    j["status"] = ToString(c->status);
  } else {
    return std::nullopt;
  }
  json out;
  out["name"] = o.name;
  out["tag"] = o.tag;
  out["active"] = o.activeInHierarchy();
  const vx::Transform* p = o.transform().parent();
  out["parent"] = p ? json(p->gameObject().name) : json(nullptr);
  out["position"] = Vec(o.transform().position());
  // Merging overwrites equal keys, so a field added for one kind must not reuse a common name such
  // as "name" or "active".
  out.update(j);
  return out;
}

// Appends the root and its descendants as one flat list, parents before children. An object that
// Describe skips still has its children visited.
void Session::Collect(const vx::GameObject& root, json& out) const {
  std::vector<const vx::GameObject*> stack{&root};
  while (!stack.empty()) {
    const vx::GameObject* o = stack.back();
    stack.pop_back();
    if (auto d = Describe(*o)) out.push_back(std::move(*d));
    const auto& kids = o->transform().children();
    // Children go on the stack backwards so that they come off in their own order: a root with
    // children A and B, where A holds A1, is visited as root, A, A1, B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
}

// A scene root of that name wins over a nested object. The container itself is not listed, only
// what lies beneath it, so an empty list means it was found but held nothing describable, while
// nullopt means no such name.
std::optional<json> Session::Objects(const std::string& container) {
  // Inactive containers count too: the name is what the caller asks for.
  const vx::GameObject* found = nullptr;
  for (vx::GameObject* r : scene().roots())
    if (r->name == container) {
      found = r;
      break;
    }
  if (!found) {
    scene().ForEachObject([&](vx::GameObject& o) {
      if (!found && o.name == container) found = &o;
    });
  }
  if (!found) return std::nullopt;
  json list = json::array();
  for (const vx::Transform* c : found->transform().children()) Collect(c->gameObject(), list);
  return list;
}

// Unlike Objects, this lists the roots themselves as well as what they hold.
json Session::Layout() {
  json list = json::array();
  for (vx::GameObject* r : scene().roots()) Collect(*r, list);
  return {{"objects", std::move(list)}};
}

}  // namespace vexa::bot

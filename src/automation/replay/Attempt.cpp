#include "automation/replay/Attempt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/Analytics.h"
#include "platform/services/Services.h"
#include "platform/storage/PrefStore.h"
#include "progression/LevelManager.h"

namespace vexa::replay {

namespace {

struct Fnv {
  std::uint64_t h = 1469598103934665603ULL;
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
  }
  template <class T>
  void Add(T v) {
    Bytes(&v, sizeof v);
  }
};

// The ad kinds loaded now, as Session::Ads names them.
std::vector<std::string> LoadedAds(bot::Session& s) {
  std::vector<std::string> loaded;
  const nlohmann::json ads = s.Ads();
  for (const char* kind : {"banner", "interstitial", "rewarded"})
    if (ads.value(kind, "") == vx::ToString(vx::AdState::Loaded)) loaded.push_back(kind);
  return loaded;
}

// A fresh network has loaded nothing yet; its loads run until it holds what the recorded one did
// (a minute at most: a network that fails its loads never will; one that fills some of them
// tries again every ten seconds).
void LoadAds(bot::Session& s, const std::vector<std::string>& want) {
  for (int frame = 0; frame < 3600; ++frame) {
    const std::vector<std::string> have = LoadedAds(s);
    if (std::all_of(want.begin(), want.end(),
                    [&](const std::string& k) { return std::find(have.begin(), have.end(), k) != have.end(); }))
      return;
    s.Frame();
  }
}

std::string Hex(std::uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

vx::Notifications* Reminders(bot::Session& s) { return s.app().services().notifications.get(); }

std::string RemindersHash(bot::Session& s) {
  const vx::Notifications* n = Reminders(s);
  if (!n) return {};
  Fnv f;
  for (const vx::PendingNotification& p : n->pending()) {
    f.Add(p.id);
    f.Add(p.notification.fireTime.time_since_epoch().count());
  }
  return Hex(f.h);
}

// Whether two game times stand at the same point of their second (to well under a frame).
bool SamePhase(double a, double b) {
  const double d = std::fmod(a - b, 1.0);
  return std::min(std::abs(d), 1.0 - std::abs(d)) < 1e-4;
}

}  // namespace

std::string StateHash(bot::Session& s) {
  GameManager& gm = s.game();
  const LevelManager& lm = *gm.levelManager;
  const PlayerManager& pm = *gm.playerManager;
  Fnv f;
  f.Add(static_cast<std::uint64_t>(pm.controlledPlayersList.size()));
  for (const Player* p : pm.controlledPlayersList) {
    const vx::Vec3 at = p->transform().position();
    f.Add(at.x);
    f.Add(at.y);
    f.Add(at.z);
  }
  f.Add(lm.CollectedGemCount);
  f.Add(lm.CollectedPurpleBoxCount);
  for (int n : {lm.policeEarnedCount, lm.enemyEarnedCount, lm.binEarnedCount, lm.boxEarnedCount,
                lm.purpleBoxEarnedCount})
    f.Add(n);
  // What the player banked: a gift or an ad's reward before the start shows here.
  f.Add(lm.GemCount());
  f.Add(lm.PurpleBoxCount());
  f.Add(gm.gameZPosition);
  f.Add(static_cast<int>(gm.status));
  return Hex(f.h);
}

vx::ZoneTable ZoneAround(bot::Session& s, vx::DateTime start) {
  const vx::VirtualClock& clock = *s.app().virtualClock();
  const vx::DateTime now = clock.UtcNow();
  return vx::ZoneTable::Sample([&](vx::DateTime t) { return clock.LocalOffsetAt(t); },
                               std::min(start, now) - std::chrono::days{1}, now + std::chrono::days{8});
}

End EndOf(bot::Session& s, std::int64_t frame) {
  GameManager& gm = s.game();
  const LevelManager& lm = *gm.levelManager;
  return End{frame,
             ToString(gm.status),
             lm.CollectedGemCount,
             lm.CollectedPurpleBoxCount,
             static_cast<int>(gm.playerManager->controlledPlayersList.size()),
             gm.gameZPosition,
             StateHash(s),
             RemindersHash(s)};
}

Header Capture(bot::Session& s) {
  Header h;
  h.game = GameVersion();
  h.seed = s.app().options().seed;
  const vx::Random::State rs = s.scene().random().Save();
  h.randomState = rs.state;
  h.randomInc = rs.inc;
  h.tuning = s.app().analytics().remoteConfig();
  const vx::PrefStore& prefs = s.app().prefs();
  for (const std::string& key : prefs.Keys()) {
    switch (*prefs.Kind(key)) {
      case vx::PrefKind::Int: h.profile.push_back({key, "int", prefs.GetInt(key)}); break;
      case vx::PrefKind::Float: h.profile.push_back({key, "float", prefs.GetFloat(key)}); break;
      case vx::PrefKind::String: h.profile.push_back({key, "string", prefs.GetString(key)}); break;
    }
  }
  h.relativeLevel = s.game().levelManager->CurrentRelativeLevel;
  h.level = s.game().levelManager->CurrentGameLevel();
  h.screenWidth = s.screen().x;
  h.screenHeight = s.screen().y;
  h.pointerX = s.pointer().x;
  h.pointerY = s.pointer().y;
  h.pointerDown = s.pointerDown();
  h.utcMs = s.scene().clock().UtcNow().time_since_epoch().count();
  if (const auto* net = s.app().services().ads.get()) {
    h.ads = net->settings();
    h.adsRandom = net->randomState();
  }
  h.adsLoaded = LoadedAds(s);
  h.zone = ZoneAround(s, s.scene().clock().UtcNow());
  h.gameTime = s.scene().time().time;
  if (const vx::Notifications* n = Reminders(s)) h.reminders = n->pending();
  return h;
}

std::unique_ptr<bot::Session> SessionFor(const Header& h, GameOptions options) {
  options.seed = h.seed;
  options.screen = {h.screenWidth, h.screenHeight};
  options.ads = h.ads;
  auto s = std::make_unique<bot::Session>(options);
  vx::PrefStore& prefs = s->app().prefs();
  prefs.DeleteAll();
  for (const PrefEntry& e : h.profile) {
    if (e.kind == "int")
      prefs.SetInt(e.key, e.value.get<std::int32_t>());
    else if (e.kind == "float")
      prefs.SetFloat(e.key, e.value.get<float>());
    else
      prefs.SetString(e.key, e.value.get<std::string>());
  }
  s->game().levelManager->CurrentRelativeLevel = h.relativeLevel;
  s->RemoteConfig(h.tuning);
  s->Frame();  // the game takes the configuration over on the next frame
  LoadAds(*s, h.adsLoaded);
  if (h.gameTime) {
    // A second for the screens to show what the network holds, then on to the recorded phase of
    // the second, so that their refreshes fall at the same frames of the attempt.
    s->Step(1.0);
    for (int frame = 0; frame < 120 && !SamePhase(s->scene().time().time, *h.gameTime); ++frame) s->Frame();
  }
  if (h.pointerDown)
    s->Press({h.pointerX, h.pointerY});
  else
    s->Move({h.pointerX, h.pointerY});
  // Format 1 files have no calendar: the virtual one's own start stands.
  if (h.utcMs != 0) s->app().virtualClock()->SetUtc(vx::DateTime{vx::Duration{h.utcMs}});
  if (h.zone) s->app().virtualClock()->UseZone(*h.zone);
  // What the recorded game had pending, in place of what this one scheduled at its start.
  if (vx::Notifications* n = Reminders(*s); n && h.reminders) {
    n->CancelAll();
    for (const vx::PendingNotification& p : *h.reminders) n->Send(p.notification, p.channel, p.id);
  }
  s->scene().random().Restore({h.randomState, h.randomInc});
  // The network's loads above drew from its generator: it goes on where the recorded one stood.
  if (auto* net = s->app().services().ads.get(); net && h.adsRandom) net->RestoreRandom(*h.adsRandom);
  s->game().ResetScene();
  return s;
}

}  // namespace vexa::replay

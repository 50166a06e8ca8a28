/*
 * Drives a level from the start press to the next home screen by way of the session's pointer.
 * PlayLevel resets the steering state, gets the level going with StartLevel, then alternates
 * SteerFrame with a session frame until the game ends or time runs out, and leaves the game-over
 * screen to FinishGameOver. Steering is a delayed loop: the bot's choice gets a hand error, waits
 * in pending_ for the reaction time, becomes target_, and is then approached by a bounded drag in
 * each frame.
 */
#include "automation/bot/Pilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "crowd/roadTile.h"
#include "game/GameManager.h"
#include "platform/services/AdOverlay.h"
#include "platform/ui/Widget.h"
#include "progression/LevelManager.h"
#include "screens/PanelManager.h"
#include "services/AdManager.h"

namespace vexa::bot {

namespace {
constexpr float kEdge = 8.f;  // pixels kept clear of the screen edge before the finger lifts
std::string RealTimeOutText(Session& s, double gameSeconds) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "stopped after %.0f s of real time with %.2f s of game time played (time scale %g)",
                s.realTimeLimit, gameSeconds, static_cast<double>(s.scene().time().timeScale));
  return buf;
}
}  // namespace

// The error key is present only when there is an error, so a reader must test for it.
nlohmann::json LevelReport::ToJson() const {
  nlohmann::json j{{"level", level},
                   {"bonus", bonus},
                   {"won", won},
                   {"finished", finished},
                   {"seconds", seconds},
                   {"realSeconds", realSeconds},
                   {"startCrowd", startCrowd},
                   {"maxCrowd", maxCrowd},
                   {"runnersAtFinish", runnersAtFinish},
                   {"deaths", deaths},
                   {"gems", gems},
                   {"purpleBoxes", purpleBoxes},
                   {"gemsBanked", gemsBanked},
                   {"tookTripled", tookTripled}};
  if (!error.empty()) j["error"] = error;
  return j;
}

// The skill is moved into skill_ first, and the later members read skill_ and not the emptied
// parameter; this relies on skill_ being declared before them. The two generators get different
// seeds from the one given, so misreadings and hand errors do not run in step.
Pilot::Pilot(Session& session, Bot& bot, Skill skill, std::uint64_t seed)
    : s_(session),
      bot_(bot),
      skill_(std::move(skill)),
      perception_(skill_, seed),
      noise_(seed ^ 0x9e3779b97f4a7c15ull),
      aimNoise_(skill_.SteeringErrorUnits()),
      reactionFrames_(skill_.ReactionFrames()) {}

// The callback captures this pilot, so it must not outlive it.
Pilot::~Pilot() {
  if (GameManager::Current && GameManager::Current->playerManager)
    GameManager::Current->playerManager->onRunnerRemoved = nullptr;
}

// Describes the surroundings from lastView_, which SteerFrame stores only in verbose runs and
// refreshes every third steering frame, so positions may be a few frames older than the death.
void Pilot::Trace(const Player& p, const char* cause) {
  const vx::Vec3 at = p.transform().position();
  const BotView& v = lastView_;
  std::fprintf(stderr, "death %s at (%.2f, %.2f, %.2f) centre %.2f target %.2f crowd %d\n", cause, at.x, at.y,
               at.z, v.centre.x, target_, v.crowd);
  for (const auto& b : v.boxes)
    if (std::fabs(b.position.x - at.x) < 1.5f && b.position.z - at.z < 4.f && b.position.z - at.z > -1.5f)
      std::fprintf(stderr, "  box (%.2f, %.2f, %.2f)\n", b.position.x, b.position.y, b.position.z);
  for (const auto& h : v.hazards)
    if (std::fabs(h.part.z - at.z) < 8.f)
      std::fprintf(stderr, "  trap %d part (%.2f, %.2f, %.2f) rate %.1f angle %.1f radius %.2f half %.2f\n",
                   h.kind, h.part.x, h.part.y, h.part.z, h.rate, h.angle, h.radius, h.halfSize);
  for (const auto& t : v.targets)
    if (std::fabs(t.position.x - at.x) < 2.f && std::fabs(t.position.z - at.z) < 3.f)
      std::fprintf(stderr, "  %s (%.2f, %.2f) point %.1f\n", t.enemy ? "block" : "bin", t.position.x,
                   t.position.z, t.point);
}

bool Pilot::StartLevel() {
  GameManager& gm = s_.game();
  // The camera comes back to the start with the first physics step after a reset, so a press
  // point may take a frame or two to appear.
  for (int attempt = 0; attempt < 30 && gm.status == GameStatus::Waiting; ++attempt) {
    // A finger still down from the last attempt is lifted for a whole frame first, so that the
    // next attempt is a new press.
    if (s_.pointerDown()) {
      s_.Release();
      s_.Frame();
    }
    const auto p = s_.RoadPressPoint();
    if (p) s_.Press(*p);
    s_.Frame();
  }
  return gm.status == GameStatus::Playing;
}

void Pilot::SteerFrame() {
  GameManager& gm = s_.game();
  if (gm.status != GameStatus::Playing) return;
  // A frame spent putting the finger down does not advance frame_, so decisions waiting in
  // pending_ wait one frame longer.
  if (!s_.pointerDown()) {
    if (const auto p = s_.RoadPressPoint()) s_.Press(*p);
    return;
  }
  // Thinking every third frame is plenty at 60 frames a second.
  const int now = frame_++;
  if (now % 3 == 0) {
    // The traces of a verbose run describe what stood near, so they always look.
    BotView view;
    // A bot that does not look is handed a default, empty view.
    if (bot_.looks() || verbose) {
      const float speed = gm.levelSpeed() > 0.f ? gm.levelSpeed() : gm.levelManager->GamePointSpeedByLevel();
      const float scale = s_.scene().time().timeScale;
      view = observer_.Look(s_.scene(), perception_.Horizon(speed, scale));
      perception_.Apply(view, scale);
    }
    const float choice = bot_.TargetX(view);
    float x = choice;
    if (aimNoise_ > 0.f) {
      // A hand misses each move by a little and holds that miss until the next move, rather
      // than trembling from frame to frame. Box-Muller: a normal spread.
      if (std::fabs(choice - lastChoice_) > 0.3f || !aimed_) {
        // The floor keeps the logarithm finite when the generator returns 0. At 1e-6 the root is
        // about 5.26, so a miss is never larger than about 5.3 times aimNoise_.
        const float u1 = std::max(noise_.Value(), 1e-6f), u2 = noise_.Value();
        aimError_ = aimNoise_ * std::sqrt(-2.f * std::log(u1)) * std::cos(6.2831853f * u2);
        lastChoice_ = choice;
        aimed_ = true;
      }
      // The added miss could push a choice near the kerb past the limit that TargetX keeps to.
      x = std::clamp(choice + aimError_, -roadTile::kCentreLimit, roadTile::kCentreLimit);
    }
    if (verbose && std::fabs(x - target_) > 0.25f)
      std::fprintf(stderr, "z %.1f crowd %d centre %.2f: target %.2f -> %.2f (score %.1f, here %.1f)\n",
                   view.centre.z, view.crowd, view.centre.x, target_, x, ScorePosition(view, x),
                   ScorePosition(view, view.centre.x));
    // With a reaction of 12 frames, a choice made at frame 30 is acted on at frame 42. With 0 it
    // takes effect in this same call.
    pending_.push_back({now + reactionFrames_, x});
    if (verbose) lastView_ = std::move(view);
  }
  // Decisions are queued in frame order with a constant delay, so the front is the next one due;
  // if several are due, the newest wins.
  while (!pending_.empty() && pending_.front().due <= now) {
    target_ = pending_.front().x;
    pending_.pop_front();
  }
  const float sens = roadTile::kWidthSensRatio / s_.screen().x;
  const float centre = gm.playerManager->playersCenterPoint.x;
  // sens is road units per pixel. If it were 0.01, a centre 1 unit off target would ask for 100
  // pixels, cut to 90 by default, with the rest left for later frames. Measuring from the actual
  // centre each time corrects what earlier drags left over.
  const float dpx = std::clamp((target_ - centre) / sens, -maxPixelsPerFrame, maxPixelsPerFrame);
  const float nx = s_.pointer().x + dpx;
  if (nx < kEdge || nx > s_.screen().x - kEdge) {
    // Out of room on this press: lift the finger and put it down again on the road.
    s_.Release();
    // The next call finds the pointer up and presses again, and steering resumes the frame after.
    return;
  }
  // Drags below half a pixel are dropped, so the finger rests once the crowd is on target.
  if (std::fabs(dpx) >= 0.5f) s_.Move({nx, s_.pointer().y});
}

bool Pilot::FinishGameOver(LevelReport& report, double timeoutGameSeconds) {
  GameManager& gm = s_.game();
  PanelManager& panels = *gm.panelManager;
  LevelManager& lm = *gm.levelManager;
  // One game-time limit and one real-time limit cover both waits below, so time spent on the first
  // is gone from the second. The real one still runs out when game time stands still.
  const double end = s_.scene().time().time + timeoutGameSeconds;
  const Session::RealDeadline deadline(s_.realTimeLimit);
  // Read before any button is pressed, so that the difference afterwards is what was banked.
  const int before = lm.GemCount();
  auto pressable = [](const vx::Button* b) { return b && b->Pressable(); };
  // The screen shows after 1 or 2 s of real time and the plain button at most 2 s later. The
  // tripled offer, when it is there and wanted, is taken first; if its video pays nothing, the
  // plain button is still the way out.
  bool tried = false;
  for (;;) {
    if (s_.scene().time().time >= end || deadline.Passed()) {
      report.error = "the take-gems button never appeared";
      return false;
    }
    // An advertisement is dealt with before the panel is looked at, since the buttons beneath it
    // are not to be pressed while it shows.
    if (s_.AdShowing()) {
      if (s_.FindButton(vx::AdOverlay::kCloseButton)) s_.PressWidget(vx::AdOverlay::kCloseButton);
      s_.Frame();
      continue;
    }
    if (!panels.GameOverPanel || !panels.GameOverPanel->activeInHierarchy()) {
      if (tried) break;  // the tripled reward paid and left the screen
    } else if (takeOffers && !tried && pressable(panels.take3GemButton)) {
      // Set before the press, so the offer is taken at most once and a missing panel can later be
      // told from one that has not appeared yet.
      tried = true;
      report.tookTripled = true;
      if (const std::string err = s_.PressWidget(panels.take3GemButton->gameObject().name); !err.empty()) {
        report.error = err;
        return false;
      }
      continue;
    } else if (pressable(panels.takeGemButton)) {
      if (const std::string err = s_.PressWidget(panels.takeGemButton->gameObject().name); !err.empty()) {
        report.error = err;
        return false;
      }
      break;
    }
    s_.Frame();
  }
  report.gemsBanked = lm.GemCount() - before;
  // The scene resets at once, or after an advertisement has been closed.
  while (!(gm.status == GameStatus::Waiting && panels.HomePanel && panels.HomePanel->activeInHierarchy())) {
    if (s_.scene().time().time >= end || deadline.Passed()) {
      report.error = "the next level never came up";
      return false;
    }
    // Taking the gems can bring up an advertisement that holds back the reset, so its close button
    // is looked for on each pass.
    if (s_.FindButton(vx::AdOverlay::kCloseButton)) s_.PressWidget(vx::AdOverlay::kCloseButton);
    s_.Frame();
  }
  s_.Frame();  // the new level's first step
  return true;
}

LevelReport Pilot::PlayLevel(double timeoutGameSeconds) {
  GameManager& gm = s_.game();
  LevelManager& lm = *gm.levelManager;
  PlayerManager& pm = *gm.playerManager;
  LevelReport r;
  r.level = lm.CurrentGameLevel();
  r.bonus = lm.IsBonusLevel();
  r.startCrowd = static_cast<int>(pm.controlledPlayersList.size());
  // The callback holds a reference to the local report, so it has to be cleared on each way out of
  // this function. A runner with no recorded hit is counted as a crash.
  pm.onRunnerRemoved = [this, &r](const Player& p) {
    const char* cause = p.lastHitBy ? p.lastHitBy : "crash";
    ++r.deaths[cause];
    if (verbose) Trace(p, cause);
  };
  if (s_.pointerDown()) {
    s_.Release();
    s_.Frame();
  }
  if (!StartLevel()) {
    r.error = "no press on the road started the level";
    pm.onRunnerRemoved = nullptr;
    return r;
  }
  const double start = s_.scene().time().time;
  const double realStart = s_.scene().time().realtimeSinceStartup;
  const double end = start + timeoutGameSeconds;
  frame_ = 0;
  // Objects and places belong to one level. Perception keys its verdicts by z, so an old
  // misreading would otherwise stick to a new gate at the same spot.
  observer_.Forget();
  perception_.Forget();
  pending_.clear();
  aimed_ = false;
  // Starting from where the crowd stands keeps the finger still until the first decision falls
  // due.
  target_ = pm.playersCenterPoint.x;
  const Session::RealDeadline deadline(s_.realTimeLimit);
  bool realTimeOut = false;
  while (gm.status == GameStatus::Playing && s_.scene().time().time < end) {
    if (deadline.Passed()) {
      realTimeOut = true;
      break;
    }
    SteerFrame();
    s_.Frame();
    r.maxCrowd = std::max(r.maxCrowd, static_cast<int>(pm.controlledPlayersList.size()));
  }
  r.seconds = s_.scene().time().time - start;
  r.realSeconds = s_.scene().time().realtimeSinceStartup - realStart;
  r.finished = gm.status == GameStatus::Win || gm.status == GameStatus::Lose;
  r.won = gm.status == GameStatus::Win;
  if (r.won) r.runnersAtFinish = static_cast<int>(pm.controlledPlayersList.size());
  // Both tallies are read before FinishGameOver, which moves the game on to the next level.
  r.gems = lm.CollectedGemCount;
  r.purpleBoxes = lm.CollectedPurpleBoxCount;
  if (s_.pointerDown()) s_.Release();
  // Cleared before the game-over screen, so runners removed after the end of play are not counted
  // as deaths.
  pm.onRunnerRemoved = nullptr;
  if (!r.finished) {
    r.error = realTimeOut ? RealTimeOutText(s_, r.seconds) : "time-out while playing";
    return r;
  }
  // The result is not needed here: a failure leaves its reason in r.error, while won and finished
  // keep what the play itself gave.
  FinishGameOver(r, 120.0);
  return r;
}

// The returned function keeps a reference to the session, which must outlive it. Each call builds
// a new pilot with the default skill and seed, so its random draws start over. The report is
// written only on success; on failure the caller's object is left as it was.
std::function<std::string(const std::string&, double, nlohmann::json&)> LevelPlayer(Session& session) {
  return [&session](const std::string& name, double gameTimeout, nlohmann::json& report) -> std::string {
    auto bot = MakeBot(name);
    if (!bot) return "no bot named \"" + name + "\"";
    Pilot pilot(session, *bot);
    const LevelReport rep = pilot.PlayLevel(gameTimeout);
    if (!rep.error.empty()) return rep.error;
    report = rep.ToJson();
    return {};
  };
}

}  // namespace vexa::bot

#include "ReplayPlayer.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/replay/Attempt.h"
#include "automation/replay/Playback.h"

namespace vexa::web {

namespace {

// The replay's frame and, once it ended, both ends, for the page's bar and the tests.
EM_JS(void, ShowReplay, (const char* state), {
  if (Module['vexaReplayShown']) Module['vexaReplayShown'](JSON.parse(UTF8ToString(state)));
});

nlohmann::json EndJson(const replay::End& e) {
  return {{"frame", e.frame}, {"status", e.status}, {"gems", e.gems}, {"purpleBoxes", e.purpleBoxes},
          {"crowd", e.crowd}, {"clock", e.clock}, {"hash", e.hash}};
}

class ReplayPlayer final : public PageReplay {
 public:
  // Empty when the attempt plays from the next frame, else why it was refused.
  std::string Load(const std::string& text, bool allowOtherVersion, double framesPerTick) {
    replay::ReadResult read = replay::FromText(text, allowOtherVersion);
    if (!read.replay) return read.error.empty() ? "not a replay" : read.error;
    playback_.reset();
    if (beforePlay) beforePlay();
    playback_ = std::make_unique<replay::Playback>(std::move(*read.replay));
    speed_ = std::clamp(framesPerTick, 0.0, 64.0);
    owed_ = 0.0;
    divergedAt_ = -1;
    return {};
  }

  bool active() const override { return playback_ != nullptr; }
  GameApp& app() override { return playback_->session().app(); }

  void Advance(double seconds) override {
    // A stalled tab does not rush through the attempt when it comes back; speed 0 plays it out.
    owed_ += speed_ > 0 ? std::min(seconds, 0.25) * 60.0 * speed_ : 1e12;
    while (owed_ >= 1.0 && !playback_->done()) {
      playback_->Step();
      owed_ -= 1.0;
      // The first second whose state differs from the recording's: how far this build keeps to it.
      const replay::Hash* recorded = playback_->RecordedHash();
      if (divergedAt_ < 0 && recorded && recorded->value != replay::StateHash(playback_->session()))
        divergedAt_ = playback_->frame();
    }
    if (playback_->done()) owed_ = 0.0;
    ShowReplay(StateJson().c_str());
  }

 private:
  std::string StateJson() {
    replay::Playback& p = *playback_;
    nlohmann::json j = {{"frame", p.frame()}, {"frames", p.replay().end.frame}, {"done", p.done()},
                        {"level", p.replay().header.level}, {"recorded", EndJson(p.replay().end)},
                        {"divergedAt", divergedAt_ < 0 ? nlohmann::json(nullptr) : nlohmann::json(divergedAt_)}};
    if (p.done()) j["end"] = EndJson(replay::EndOf(p.session(), p.frame()));
    return j.dump();
  }

  std::unique_ptr<replay::Playback> playback_;
  double speed_ = 1.0;  // frames per 1/60 s of real time
  double owed_ = 0.0;   // frames due but not yet played
  std::int64_t divergedAt_ = -1;
};

ReplayPlayer player;
[[maybe_unused]] const bool registered = (pageReplay = &player, true);

}  // namespace

}  // namespace vexa::web

extern "C" {
// A replay's JSON lines (`size` bytes), gunzipped by the page, played at `speed` frames per 1/60 s
// (0: at once to the end). The reply is empty, or why it was refused.
EMSCRIPTEN_KEEPALIVE const char* vexa_replay_load(const char* text, int size, int force, double speed) {
  static std::string reply;
  reply = vexa::web::player.Load(text && size > 0 ? std::string(text, static_cast<std::size_t>(size)) : "",
                                 force != 0, speed);
  return reply.c_str();
}
}

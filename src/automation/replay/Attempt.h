#pragma once
// What a replay reads from and sets on a headless game: the state hash, the end of an attempt,
// the header of the attempt about to start, and a fresh game set up from a header.
#include <memory>
#include <string>

#include "automation/bot/Session.h"
#include "automation/replay/ReplayFile.h"

namespace vexa::replay {

// Every runner's position, the crowd count, the tally, the banked gems and purple boxes, the clock
// and the status, as 16 hex digits.
std::string StateHash(bot::Session& session);
End EndOf(bot::Session& session, std::int64_t frame);
// The session's local time zone from a day before `start` (or now, if earlier) to eight days after
// now: every local date the attempt reached, and the days its reminders fall on.
vx::ZoneTable ZoneAround(bot::Session& session, vx::DateTime start);
// The header for an attempt starting now on this session (the level about to be rebuilt).
Header Capture(bot::Session& session);
// A fresh headless game with the header's profile, tuning and screen, at the attempt's start
// (the level rebuilt from the header's random state). A recorded attempt is played on one too:
// a game that has run before differs in what no header holds (the physics world's history).
// `base` gives the rest (a data folder); its seed and screen are the header's.
std::unique_ptr<bot::Session> SessionFor(const Header& header, GameOptions base = {});

}  // namespace vexa::replay

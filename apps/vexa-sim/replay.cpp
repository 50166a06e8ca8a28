// vexa-sim replay: plays a recorded attempt on a fresh headless game and checks it ends the same.
#include <cstdio>

#include "Commands.h"
#include "automation/replay/Checker.h"
#include "automation/replay/ReplayGzip.h"

namespace vexa::sim {

namespace {

// The parsed options go from the subcommand's callback to Run, which reads the file, lets
// replay::Check play it and prints the verdict. A match gives one line and a normal return; a
// divergence gives the frame where it began and both ends, then exit code 1.
struct ReplayArgs {
  std::string file;
  bool check = false;
  bool force = false;
};

void Run(const ReplayArgs& a) {
  if (!a.check) cli::Fail("replay", "nothing to do: give --check (vexa --replay FILE watches it)");
  replay::ReadResult read = replay::Read(a.file, a.force);
  // Run relies on cli::Fail not returning: the code below dereferences read.replay without another
  // test.
  if (!read.replay) cli::Fail("replay", a.file + ": " + read.error);
  // A version mismatch that still yielded a replay only warns, and on stderr, so stdout holds just
  // the verdict.
  if (!read.otherVersion.empty())
    std::fprintf(stderr, "replay: warning: %s was recorded by Vexa %s, this is Vexa %s: it may diverge\n",
                 a.file.c_str(), read.otherVersion.c_str(), replay::GameVersion().c_str());
  const replay::Replay& r = *read.replay;
  const replay::CheckResult c = replay::Check(r);
  if (c.same) {
    // The frame and hash counts come from the recording, the status, crowd, gems and clock from
    // the replayed game.
    std::printf("same: level %d, %s, crowd %d, gems %.1f, clock %.2f after %lld frames (%zu hashes)\n",
                r.header.level, c.end.status.c_str(), c.end.crowd, c.end.gems, c.end.clock,
                static_cast<long long>(r.end.frame), r.hashes.size());
    return;
  }
  std::printf("diverged at frame %lld: %s %s recorded, %s replayed\n", static_cast<long long>(c.divergedAt),
              c.what.c_str(), c.expected.c_str(), c.got.c_str());
  std::printf("recorded end: %s, crowd %d, gems %.1f, clock %.2f at frame %lld\n", r.end.status.c_str(),
              r.end.crowd, r.end.gems, r.end.clock, static_cast<long long>(r.end.frame));
  std::printf("replayed:     %s, crowd %d, gems %.1f, clock %.2f at frame %lld\n", c.end.status.c_str(),
              c.end.crowd, c.end.gems, c.end.clock, static_cast<long long>(c.end.frame));
  throw CLI::RuntimeError(1);
}

}  // namespace

void RegisterReplay(CLI::App& app) {
  // CLI11 fills these fields while parsing, after this function has returned; the callback's copy
  // of the pointer keeps them alive until then.
  auto args = std::make_shared<ReplayArgs>();
  CLI::App* cmd = app.add_subcommand("replay", "plays a recorded attempt headless and compares it with the file");
  cmd->add_option("file", args->file, "the replay (.replay.gz, from play --record)")->required();
  cmd->add_flag("--check", args->check,
                "replays it and compares each second's state hash and the end; exit 1 with the first frame "
                "that differs");
  cmd->add_flag("--force", args->force, "replays a file from another game version (it may diverge)");
  cmd->callback([args] { Run(*args); });
}

}  // namespace vexa::sim

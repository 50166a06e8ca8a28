// The device's output, or silence where there is none, without the audio libraries' chatter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/audio/Audio.h"
#include "support/ScratchFolder.h"

namespace vx {
namespace {

// Everything written to stderr (by us or by a library) while `f` runs.
template <class F>
std::string StderrOf(const std::string& file, F f) {
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* sink = std::fopen(file.c_str(), "w");
  dup2(fileno(sink), 2);
  f();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(sink);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

SoundClip Beep() {
  SoundClip c;
  c.samples.assign(2205, 0);
  for (std::size_t i = 0; i < c.samples.size(); i += 20) c.samples[i] = 8000;
  return c;
}

TEST(AudioOutput, TheDefaultDeviceOrSilenceOpensWithoutALineOnStderr) {
  vxtest::ScratchFolder dir;
  std::string why;
  std::unique_ptr<AudioOutput> out;
  const std::string said = StderrOf((dir.path() / "stderr").string(), [&] { out = OpenDefaultAudio(&why); });
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(said, "") << "the reason is the caller's to tell, once";
  EXPECT_TRUE(out->Audible() || !why.empty());
  // OpenAL is opened at this first call; it is installed wherever the game is built, so only a
  // missing device may keep the output silent here.
  EXPECT_EQ(why.find("no sound library"), std::string::npos) << why;
}

TEST(AudioOutput, EveryCallIsHarmlessHeldOrNotAndAtAnyGain) {
  auto out = OpenDefaultAudio();
  const SoundClip beep = Beep();
  const SoundClip empty;
  // Gain 0 and empty clips play nothing, so a machine with speakers stays quiet here.
  for (int i = 0; i < 40; ++i) out->Play(beep, 0.f);
  out->Play(empty, 1.f);
  out->Loop(&beep, 0.f);
  out->Loop(&empty, 1.f);
  out->Hold(true);
  out->Play(beep, 1.f);  // held: dropped
  out->Hold(true);
  out->Hold(false);
  out->Loop(nullptr, 0.f);
  SilentAudio silent;
  silent.Loop(&beep, 1.f);
  silent.Hold(true);
  EXPECT_FALSE(silent.Audible());
}

}  // namespace
}  // namespace vx

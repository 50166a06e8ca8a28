// Runs under node in the web build: the bridges for the toolchain's C++ library (coroutines,
// bit_cast) and the float text helpers, against the native library's results.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/FloatText.h"
#include "platform/core/FloatTextCases.h"
#include "platform/core/Routine.h"

namespace {

// Runs three groups of checks in turn and reports through the exit code, without a test framework.
// Each check that fails prints its text and raises this shared count, so one run shows all
// failures.
int failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
  }
}

// The coroutine keeps a reference to progress, so the caller's variable must outlive the handle.
vx::Routine Steps(int& progress) {
  progress = 1;
  co_await vx::WaitForSeconds(0.5);
  progress = 2;
  co_await vx::NextFrame();
  progress = 3;
}

void Coroutines() {
  int progress = 0;
  vx::Routine r = Steps(progress);
  // Release hands the coroutine over to this function, which therefore resumes it by hand and
  // destroys it at the end. No scheduler is involved, so resume goes on at once and the waits are
  // only read from the promise.
  vx::Routine::Handle h = r.Release();
  Check(progress == 0, "a routine starts suspended");
  h.resume();
  Check(progress == 1 && h.promise().wait.kind == vx::RoutineWait::Kind::GameSeconds &&
            h.promise().wait.seconds == 0.5,
        "the first wait reaches the promise");
  h.resume();
  Check(progress == 2 && h.promise().wait.kind == vx::RoutineWait::Kind::NextFrame, "the second wait");
  h.resume();
  Check(progress == 3 && h.done(), "the routine runs to its end");
  h.destroy();
}

void BitCast() {
  Check(std::bit_cast<std::uint32_t>(1.0f) == 0x3f800000u, "bit_cast of 1.0f");
  Check(std::bit_cast<float>(0xc0490fdbu) == -3.14159274f, "bit_cast back to a float");
  static_assert(std::bit_cast<std::uint32_t>(2.0f) == 0x40000000u, "bit_cast in a constant expression");
}

void FloatText() {
  for (const auto& c : vx::test::kFloatTextCases) {
    const float f = std::bit_cast<float>(c.bits);
    char buf[64];
    const auto r = vx::ToChars(buf, buf + sizeof buf, f);
    const std::string text(buf, r.ptr);
    Check(text == c.text, "ToChars gives " + text + ", natively " + c.text);
    double back = 0.0;
    const auto p = vx::FromChars(text.data(), text.data() + text.size(), back);
    // The whole text must be consumed, and narrowing the double must give the same float. NaN
    // never equals itself, so f != f lets it skip the comparison.
    Check(p.ec == std::errc{} && p.ptr == text.data() + text.size() && (f != f || static_cast<float>(back) == f),
          "FromChars reads " + text + " back");
  }
  double v = 7.0;
  const std::string bad = "+1";
  // A refused text must also leave the output at 7.
  Check(vx::FromChars(bad.data(), bad.data() + bad.size(), v).ec == std::errc::invalid_argument && v == 7.0,
        "FromChars refuses a leading +");
}

}  // namespace

int main() {
  Coroutines();
  BitCast();
  FloatText();
  std::printf("%s\n", failures ? "web bridges: FAILED" : "web bridges: ok");
  return failures ? 1 : 0;
}

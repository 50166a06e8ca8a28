// Delayed routines, repeating calls and the queue outside services post to.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/CoreTestSupport.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace {

using vx::Routine;
using vx::Scene;
using vxtest::Journal;
using vxtest::MakeProbe;
using vxtest::Probe;

// Counts coroutine frames alive, to see that stopped routines are freed.
struct Alive {
  // One count is shared by all tests in this file and they compare it with absolute values, so
  // each test has to bring it back to zero.
  static inline int count = 0;
  Alive() { ++count; }
  ~Alive() { --count; }
  Alive(const Alive&) = delete;
  Alive& operator=(const Alive&) = delete;
};

// The Alive local sits in the coroutine frame: it counts up when the body starts and down when the
// frame ends or is destroyed while suspended. The scene and journal are held by reference, so they
// must outlive the routine.
Routine WaitThenNote(Scene& s, Journal& j, bool real, double seconds) {
  Alive alive;
  if (real)
    co_await vx::WaitForSecondsRealtime(seconds);
  else
    co_await vx::WaitForSeconds(seconds);
  // The leading word lets a test pick out these lines with Journal::With.
  j.Add(std::string(real ? "real" : "game") + " game=" + std::to_string(s.time().time) +
        " real=" + std::to_string(s.clock().RealSeconds()));
}

TEST(Routines, GameSecondsFollowTheTimeScaleRealSecondsDoNot) {
  Journal j;
  Scene scene;
  scene.time().timeScale = 2.f;
  Probe& p = MakeProbe(scene, j, "p");
  p.logFrames = false;
  double gameAtGame = -1, realAtGame = -1, gameAtReal = -1, realAtReal = -1;
  // The lambda takes its data as parameters and captures nothing. The closure is a temporary that
  // dies at the end of this statement, while parameters are kept in the coroutine frame, so
  // captured variables would dangle after the first wait.
  p.StartCoroutine([](Scene& s, double& g, double& r) -> Routine {
    co_await vx::WaitForSeconds(1.0);
    g = s.time().time;
    r = s.clock().RealSeconds();
  }(scene, gameAtGame, realAtGame));
  p.StartCoroutine([](Scene& s, double& g, double& r) -> Routine {
    co_await vx::WaitForSecondsRealtime(1.0);
    g = s.time().time;
    r = s.clock().RealSeconds();
  }(scene, gameAtReal, realAtReal));
  // This is 2 real seconds and, at scale 2, 4 game seconds, enough for both waits to end.
  for (int i = 0; i < 120; ++i) scene.Frame(1.0 / 60.0);
  // A wait ends on the first frame at or after its due time, so it may be up to one frame late.
  // One real frame is two frames' worth of game time, hence the doubled margin below.
  const double frame = 1.0 / 60.0 + 1e-6;
  EXPECT_GE(gameAtGame, 1.0);
  EXPECT_LT(gameAtGame, 1.0 + 2 * frame);
  // One game second at double speed takes half a real second.
  EXPECT_NEAR(realAtGame, 0.5, frame);
  EXPECT_GE(realAtReal, 1.0 - 1e-9);
  EXPECT_LT(realAtReal, 1.0 + frame);
  // The other way round, one real second covers two game seconds.
  EXPECT_NEAR(gameAtReal, 2.0, 3 * frame);
}

TEST(Routines, RunAtOnceUntilTheirFirstWait) {
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  p.StartCoroutine([](Journal& jj) -> Routine {
    jj.Add("first part");
    co_await vx::NextFrame();
    jj.Add("second part");
  }(j));
  EXPECT_EQ(j.Count("first part"), 1u);
  EXPECT_EQ(j.Count("second part"), 0u);
  scene.Frame(0.02);
  EXPECT_EQ(j.Count("second part"), 1u);
  EXPECT_LT(j.IndexOf("p.Update"), j.IndexOf("second part"));  // routines run after updates
}

TEST(Routines, WaitUntilIsCheckedAfterTheUpdates) {
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  p.logFrames = false;
  bool flag = false;
  long long resumedAt = -1;
  p.StartCoroutine([](Scene& s, bool& f, long long& at) -> Routine {
    co_await vx::WaitUntil([&f] { return f; });
    at = s.time().frameCount;
  }(scene, flag, resumedAt));
  for (int i = 0; i < 5; ++i) scene.Frame(0.02);
  // The flag is still false, so five checks have passed without resuming the routine.
  EXPECT_EQ(resumedAt, -1);
  p.onUpdate = [&] { flag = true; };  // set during frame 6's updates
  scene.Frame(0.02);
  // Resuming in frame 6 itself shows that the condition is tested after that frame's updates; a
  // check before them would give 7.
  EXPECT_EQ(resumedAt, 6);
}

TEST(Routines, WaitForAnOutsideOperation) {
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  p.logFrames = false;
  vx::AsyncOperation op;
  bool done = false;
  p.StartCoroutine([](vx::AsyncOperation o, bool& d) -> Routine {
    co_await vx::WaitFor(o);
    d = true;
  }(op, done));
  // Nothing has completed the operation, so the routine stays suspended however many frames pass.
  scene.RunFor(1.0);
  EXPECT_FALSE(done);
  vx::AsyncOperation copy = op;  // copies share the one operation
  copy.Complete();
  EXPECT_TRUE(op.done());
  scene.Frame(0.02);
  EXPECT_TRUE(done);
}

TEST(Routines, StopForGoodWhenTheOwnerIsDeactivatedOrDestroyed) {
  for (int destroy = 0; destroy < 2; ++destroy) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    Journal j;
    Scene scene;
    Probe& p = MakeProbe(scene, j, "p");
    p.logFrames = false;
    p.StartCoroutine(WaitThenNote(scene, j, false, 0.5));
    p.StartCoroutine(WaitThenNote(scene, j, true, 0.5));
    // Starting a routine runs it up to its first wait, so both frames already hold their Alive
    // object.
    EXPECT_EQ(Alive::count, 2);
    // Stops short of the 0.5 second waits, so both routines are suspended when their owner goes.
    scene.RunFor(0.2);
    if (destroy)
      scene.Destroy(&p.gameObject());
    else
      p.gameObject().SetActive(false);
    EXPECT_EQ(Alive::count, 0);                    // the suspended frames are freed at once
    if (!destroy) p.gameObject().SetActive(true);  // coming back does not resume them
    // Runs well past both due times; a routine that survived would have written its line by now.
    scene.RunFor(2.0);
    EXPECT_TRUE(j.With("game").empty());
    EXPECT_TRUE(j.With("real").empty());
    EXPECT_EQ(Alive::count, 0);
  }
}

TEST(Routines, StartingOnAnInactiveBehaviourDoesNothing) {
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  p.gameObject().SetActive(false);
  // A zero wait would finish almost at once, so a routine that had been kept for later would show
  // up after the reactivation below.
  p.StartCoroutine(WaitThenNote(scene, j, false, 0.0));
  EXPECT_EQ(Alive::count, 0);
  p.gameObject().SetActive(true);
  scene.RunFor(0.5);
  EXPECT_TRUE(j.With("game").empty());
}

TEST(Routines, ARoutineMayDeactivateOrDestroyItsOwnOwner) {
  for (int destroy = 0; destroy < 2; ++destroy) {
    SCOPED_TRACE(destroy ? "destroys" : "deactivates");
    Journal j;
    Scene scene;
    Probe& p = MakeProbe(scene, j, "p");
    p.logFrames = false;
    // The owner is removed from inside its own routine. The destroy is deferred to the end of the
    // frame, so self is still valid for the rest of this step.
    p.StartCoroutine([](Probe& self, Journal& jj, bool kill) -> Routine {
      Alive alive;
      co_await vx::WaitForSeconds(0.1);
      if (kill)
        self.scene().Destroy(&self.gameObject());
      else
        self.gameObject().SetActive(false);
      jj.Add("after switching off");  // the rest of this step still runs
      co_await vx::NextFrame();
      jj.Add("never");
    }(p, j, destroy));
    scene.RunFor(1.0);
    EXPECT_EQ(j.Count("after switching off"), 1u);
    EXPECT_EQ(j.Count("never"), 0u);
    // A coroutine frame cannot be freed while it is executing, so the release has to wait until
    // the routine suspends at NextFrame.
    EXPECT_EQ(Alive::count, 0);
    EXPECT_EQ(scene.objectCount(), destroy ? 0u : 1u);
  }
}

TEST(Routines, RoutinesStartingRoutinesWhileRunning) {
  // Starting many routines from inside one grows the runner's list while it is walking it.
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  p.logFrames = false;
  int finished = 0;
  p.StartCoroutine([](Probe& self, int& done) -> Routine {
    co_await vx::NextFrame();
    for (int i = 0; i < 200; ++i) {
      // The reference passed on is bound to the test's own counter, not to the outer coroutine
      // frame, which is gone before these routines finish.
      self.StartCoroutine([](int& d) -> Routine {
        co_await vx::WaitForSeconds(0.05);
        ++d;
      }(done));
    }
  }(p, finished));
  scene.RunFor(0.5);
  EXPECT_EQ(finished, 200);
  // All 200 have ended by now, so this call finds nothing left to stop.
  p.StopAllCoroutines();
}

TEST(Routines, StopAllCoroutinesFromInsideOne) {
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  p.logFrames = false;
  // Due at 0.3, after the other routine stops everything at 0.1, so its line must never appear.
  p.StartCoroutine(WaitThenNote(scene, j, false, 0.3));
  p.StartCoroutine([](Probe& self, Journal& jj) -> Routine {
    Alive alive;
    co_await vx::WaitForSeconds(0.1);
    // This also stops the routine that is making the call: the current step runs on to its next
    // wait and is never resumed.
    self.StopAllCoroutines();
    jj.Add("stopped all");
    co_await vx::NextFrame();
    jj.Add("never");
  }(p, j));
  scene.RunFor(1.0);
  EXPECT_EQ(j.Count("stopped all"), 1u);
  EXPECT_EQ(j.Count("never"), 0u);
  EXPECT_TRUE(j.With("game").empty());
  EXPECT_EQ(Alive::count, 0);
}

TEST(Invoke, RepeatsOnGameTimeAndCancels) {
  Journal j;
  Scene scene;
  scene.time().timeScale = 2.f;
  Probe& p = MakeProbe(scene, j, "p");
  p.logFrames = false;
  std::vector<double> at;
  // First call after 0.5 game seconds, then one every 1.0.
  p.InvokeRepeating(
      "Refresh", [&] { at.push_back(scene.time().time); }, 0.5, 1.0);
  EXPECT_TRUE(p.IsInvoking("Refresh"));
  EXPECT_FALSE(p.IsInvoking("Other"));
  for (int i = 0; i < 90; ++i) scene.Frame(1.0 / 60.0);  // 1.5 real s = 3 game s
  // Due at 0.5, 1.5 and 2.5; the next would be at 3.5, past the 3 game seconds played.
  ASSERT_EQ(at.size(), 3u);
  for (std::size_t k = 0; k < at.size(); ++k) {
    EXPECT_GE(at[k], 0.5 + static_cast<double>(k) - 1e-6);
    // A call may come one frame late, and one frame is 2/60 of a game second at this scale.
    EXPECT_LT(at[k], 0.5 + static_cast<double>(k) + 2.0 / 60.0 + 1e-6);
  }
  p.CancelInvoke("Refresh");
  EXPECT_FALSE(p.IsInvoking("Refresh"));
  scene.RunFor(3.0);
  EXPECT_EQ(at.size(), 3u);
}

TEST(Invoke, CancelFromInsideAndRestartUnderTheSameName) {
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  p.logFrames = false;
  int a = 0, b = 0;
  p.InvokeRepeating(
      "x",
      [&] {
        ++a;
        // Cancelling comes first, or it would remove the new timer registered under the same name.
        // The cancelled entry is still executing here and goes on to use its captures, so it must
        // stay alive until the lambda returns.
        p.CancelInvoke("x");
        p.InvokeRepeating(
            "x", [&] { ++b; }, 0.25, 0.25);
      },
      0.1, 0.1);
  // The new timer counts from the call near 0.1. Its fourth call would be due near 1.1, just after
  // the run ends.
  scene.RunFor(1.05);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);  // at 0.35, 0.6, 0.85
  EXPECT_TRUE(p.IsInvoking("x"));
}

TEST(Invoke, ZeroRateCallsOnce) {
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  int n = 0;
  p.InvokeRepeating(
      "once", [&] { ++n; }, 0.2, 0.0);
  // Leaves 1.8 seconds after the single call, in which a zero rate taken as a period would fire
  // again and again.
  scene.RunFor(2.0);
  EXPECT_EQ(n, 1);
}

TEST(MainThreadQueue, WorkPostedFromOtherThreadsRunsOnTheMainThreadInOrder) {
  Scene scene;
  const auto mainId = std::this_thread::get_id();
  constexpr int kThreads = 4, kEach = 2000;
  // Plain vectors without a lock: they are touched only by the posted work, which is expected to
  // run on the main thread, and are read after the joins.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> offMain{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value because the loop goes on changing it. The rest is captured
    // by reference, so the threads must be joined before these locals go away.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        scene.mainThread().Post([&, t, i] {
          if (std::this_thread::get_id() != mainId) ++offMain;
          seen[t].push_back(i);
        });
        if (i % 64 == 0) std::this_thread::yield();
      }
      // Raised only after the thread's last post. Once it reaches kThreads nothing more can
      // arrive, so an empty queue then means that all the work has run.
      ++finished;
    });
  }
  // Frames drain while the threads are still posting.
  while (finished < kThreads || !scene.mainThread().Empty()) scene.Frame(1.0 / 60.0);
  for (auto& th : threads) th.join();
  EXPECT_EQ(offMain, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach));
    // Order is promised per posting thread only; how the threads interleave is not checked.
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextFrame) {
  Scene scene;
  int ran = 0;
  scene.mainThread().Post([&] {
    ++ran;
    scene.mainThread().Post([&] { ++ran; });
  });
  scene.Frame(0.02);
  // The drain takes only what was queued when it began. Otherwise work that posts itself again
  // would keep the frame from ending.
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(scene.mainThread().Empty());
  scene.Frame(0.02);
  EXPECT_EQ(ran, 2);
}

}  // namespace

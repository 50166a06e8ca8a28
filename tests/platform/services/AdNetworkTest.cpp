// The local ad network on its own: loads with latency and failures, shows with a countdown,
// rewards only when watched to the end, events raised on the network's thread, and the same run
// for the same seed. Also built under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/core/MainThreadQueue.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AdSettings.h"

namespace vx {
namespace {

// A network on a virtual clock whose handlers only post to a main-thread queue, as the game's do.
class Net {
 public:
  // The clock is declared before the network and so is built first, which the network needs
  // because its constructor takes the clock. The event log handler holds a pointer to this Net, so
  // the object has to stay where it was built.
  explicit Net(AdSettings s = {}) : clock(std::make_shared<VirtualClock>()), net(clock, s) {
    net.SetEventLog([this](const std::string& what, const std::map<std::string, std::string>& f) {
      // An event with no "kind" field is logged as "-:what"; otherwise the line reads like
      // "banner:loaded", the form the tests below compare with.
      auto it = f.find("kind");
      log.push_back((it == f.end() ? std::string("-") : it->second) + ":" + what);
    });
  }
  // Advances the clock in frames of 1/60 s, pumping and draining like the frame loop.
  void Run(double seconds) {
    // The 1e-9 keeps rounding in the summed t from adding a frame: Run(0.05) makes exactly three
    // frames of 1/60 s, and Run(0.0) makes none.
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) {
      clock->Advance(1.0 / 60.0);
      Frame();
    }
  }
  // The order matters: the pump lets the network raise its events, whose handlers post to the
  // queue, and the drain then moves those posts into `heard`. With the two swapped, an event would
  // be heard a frame late, and tests that call Frame() once would miss it.
  void Frame() {
    net.Pump();
    main.Drain();
  }
  // Subscribes every event of `ad` to record "name" on the main thread, checking the thread.
  void Watch(Ad& ad) {
    // The returned handler runs on whichever thread raises the event and checks the thread there,
    // but the push into `heard` is posted and runs in Drain. That keeps `heard` on the main thread
    // alone, so it needs no lock.
    auto record = [this](const char* name) {
      return [this, name] {
        if (std::this_thread::get_id() == mainId) offThread = false;
        main.Post([this, name] { heard.emplace_back(name); });
      };
    };
    ad.OnAdLoaded.Subscribe("t", record("loaded"));
    ad.OnAdOpening.Subscribe("t", record("opening"));
    ad.OnAdClosed.Subscribe("t", record("closed"));
    // The failure and reward events carry arguments, which these wrappers drop so that `heard`
    // holds names only. They copy `record` because it is a local that is gone once Watch returns.
    ad.OnAdFailedToLoad.Subscribe("t", [record](const std::string&) { record("failedToLoad")(); });
    ad.OnAdFailedToShow.Subscribe("t", [record](const std::string&) { record("failedToShow")(); });
    ad.OnUserEarnedReward.Subscribe("t", [record](const std::string&, double) { record("reward")(); });
  }

  std::shared_ptr<VirtualClock> clock;
  AdNetwork net;
  MainThreadQueue main;
  // Taken when the Net is built, so a Net must be built on the same thread that later drives its
  // frames.
  std::thread::id mainId = std::this_thread::get_id();
  // Starts true, and a single event raised on the main thread clears it for good. It is atomic
  // because handlers may write it from another thread than the one reading it.
  std::atomic<bool> offThread{true};
  std::vector<std::string> heard;
  std::vector<std::string> log;
};

// Bad settings are recorded as a test failure and replaced by the defaults, so the caller still
// gets a usable value. ASSERT cannot be used here because the function returns something.
AdSettings With(const std::string& settings) {
  std::string err;
  auto s = AdSettings::Parse(settings, AdSettings{}, &err);
  EXPECT_TRUE(s) << err;
  return s.value_or(AdSettings{});
}

TEST(AdNetworkLoad, TakesTheLoadTimeAndReportsOnItsOwnThread) {
  Net n(With("loadSeconds=1.5"));
  Ad& video = n.net.rewardedVideo();
  n.Watch(video);
  video.Load("unit");
  EXPECT_EQ(video.state(), AdState::Loading);
  // 84 frames bring the clock to 1.4 s, just short of the 1.5 s load; the 12 frames of the later
  // Run(0.2) take it to 1.6 s, past it.
  n.Run(1.4);
  EXPECT_EQ(video.state(), AdState::Loading);
  EXPECT_TRUE(n.heard.empty());
  n.Run(0.2);
  EXPECT_TRUE(video.IsLoaded());
  EXPECT_EQ(n.heard, std::vector<std::string>{"loaded"});
  EXPECT_TRUE(n.offThread) << "events come on the network's thread";
  EXPECT_NE(n.net.threadId(), n.mainId);
}

TEST(AdNetworkLoad, FillAndFailuresDecideTheOutcome) {
  struct Case {
    const char* settings;
    AdState state;
    const char* heard;
  };
  // Shares of 0 and 1 leave nothing to chance, so each outcome holds whatever the seed is.
  const Case cases[] = {
      {"fill=1", AdState::Loaded, "loaded"},
      {"fill=0", AdState::Failed, "failedToLoad"},
      {"failLoad=1", AdState::Failed, "failedToLoad"},
      {"fill=1,failLoad=0", AdState::Loaded, "loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Net n(With(std::string(c.settings) + ",loadSeconds=0"));
    auto banner = n.net.CreateBanner("b");
    n.Watch(*banner);
    banner->Load();
    n.Run(0.05);
    EXPECT_EQ(banner->state(), c.state);
    EXPECT_EQ(n.heard, std::vector<std::string>{c.heard});
  }
}

TEST(AdNetworkLoad, ANewLoadOrADestroyMakesAnOlderResultStale) {
  Net n(With("loadSeconds=1"));
  auto ad = n.net.CreateInterstitial("i");
  n.Watch(*ad);
  ad->Load();
  n.Run(0.5);
  ad->Load();
  n.Run(0.6);
  EXPECT_TRUE(n.heard.empty()) << "the first load's result is stale";
  n.Run(0.5);
  EXPECT_EQ(n.heard, std::vector<std::string>{"loaded"});
  ad->Load();
  ad->Destroy();
  n.Run(2.0);
  EXPECT_EQ(n.heard.size(), 1u);
  EXPECT_EQ(ad->state(), AdState::None);
}

TEST(AdNetworkShow, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* what;
    const char* settings;
    double watch;  // real seconds before the close
    bool finish;   // played to its end by the caller
    std::vector<std::string> heard;
  };
  // With a 5 s video, watching 5.1 s passes the end and 4.0 s stops a second short. Finish() earns
  // the reward without the clock moving at all.
  const Case cases[] = {
      {"watched, then closed", "", 5.1, false, {"opening", "reward", "closed"}},
      {"closed early", "", 4.0, false, {"opening", "closed"}},
      {"finished at once", "", 0.0, true, {"opening", "reward", "closed"}},
      {"withheld", "withholdReward=1", 5.1, false, {"opening", "closed"}},
      {"show fails", "failShow=1", 5.1, false, {"failedToShow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Net n(With(std::string("loadSeconds=0,videoSeconds=5,") + c.settings));
    Ad& video = n.net.rewardedVideo();
    n.Watch(video);
    video.Load("r");
    n.Run(0.05);
    ASSERT_TRUE(video.IsLoaded());
    // Drops the "loaded" event so that only what the show causes is compared.
    n.heard.clear();
    video.Show();
    // A failed show is visible as soon as Show returns, before any frame has run. The Close()
    // further down then finds nothing showing and must add no event.
    const bool shows = std::string(c.settings) != "failShow=1";
    EXPECT_EQ(n.net.showing() != nullptr, shows);
    if (shows) {
      EXPECT_NEAR(n.net.secondsLeft(), 5.0, 1e-9);
    }
    n.Run(c.watch);
    if (c.finish)
      n.net.Finish();
    else
      n.net.Close();
    // Gives the events of the close their frames to be raised and drained into `heard`.
    n.Run(0.05);
    EXPECT_EQ(n.heard, c.heard);
    EXPECT_EQ(n.net.showing(), nullptr);
    // This holds for the failed show as well, so that ad is spent too, unlike one refused because
    // another ad is already up.
    EXPECT_FALSE(video.IsLoaded()) << "a shown video is used up";
  }
}

// The analytics log once had two lines for every close that was watched to its end.
TEST(AdNetworkShow, EachCloseIsLoggedOnce) {
  struct Case {
    const char* settings;
    bool finish;
    std::vector<std::string> closeLines;
  };
  const Case cases[] = {
      {"", true, {"interstitial:closed"}},
      {"", false, {"interstitial:closed_early"}},
      {"loseClosed=1", true, {"interstitial:closed", "interstitial:close_lost"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + (c.finish ? " finished" : " closed early"));
    Net n(With(std::string("loadSeconds=0,videoSeconds=5,") + c.settings));
    const std::shared_ptr<Ad> ad = n.net.CreateInterstitial("i");
    ad->Load("i");
    n.Run(0.05);
    ad->Show();
    n.Run(0.05);
    // Clears the lines of the request, load and show, leaving only what follows the close.
    n.log.clear();
    if (c.finish)
      n.net.Finish();
    else
      n.net.Close();
    n.Run(0.5);
    // Matching on "close" catches "closed", "closed_early" and "close_lost" alike, so a second
    // line of any of these kinds breaks the comparison.
    std::vector<std::string> closes;
    for (const std::string& l : n.log)
      if (l.find("close") != std::string::npos) closes.push_back(l);
    EXPECT_EQ(closes, c.closeLines);
  }
}

// Covers two refusals: showing an ad that was never loaded, which reports failedToShow, and
// showing a loaded one while the video is up, which leaves both the video and the waiting ad as
// they were.
TEST(AdNetworkShow, NothingShowsWithoutALoadedAdOrOverAnother) {
  Net n(With("loadSeconds=0"));
  auto inter = n.net.CreateInterstitial("i");
  n.Watch(*inter);
  inter->Show();
  n.Frame();
  EXPECT_EQ(n.heard, std::vector<std::string>{"failedToShow"});
  Ad& video = n.net.rewardedVideo();
  video.Load("r");
  inter->Load();
  n.Run(0.05);
  video.Show();
  inter->Show();
  EXPECT_EQ(n.net.showing(), &video);
  EXPECT_TRUE(inter->IsLoaded()) << "a refused show leaves the ad loaded";
  // The second Close runs only when the first returned true, so the whole is true only if one ad
  // could be closed twice.
  EXPECT_FALSE(n.net.Close() && n.net.Close()) << "closing twice closes once";
}

TEST(AdNetworkShow, ABannerShowsWhenLoadedAndEverythingGoesToTheLog) {
  Net n(With("loadSeconds=0.5"));
  auto banner = n.net.CreateBanner("b");
  banner->Show();
  EXPECT_FALSE(banner->visible()) << "not loaded yet";
  banner->Load();
  n.Run(0.6);
  banner->Show();
  EXPECT_TRUE(banner->visible());
  banner->Hide();
  EXPECT_FALSE(banner->visible());
  // The early Show() leaves no line here: the log begins with the request made after it.
  EXPECT_EQ(n.log, (std::vector<std::string>{"banner:requested", "banner:loaded", "banner:shown", "banner:hidden"}));
}

// Each round gives the 0.2 s load 0.25 s and the 0.1 s video 0.2 s, so any video that was shown
// has reached its end before Close(). Rounds whose load failed call Show() all the same.
TEST(AdNetworkDeterminism, TheSameSeedGivesTheSameRunAndAnotherSeedAnother) {
  auto run = [](std::uint64_t seed) {
    Net n(With("fill=0.5,failShow=0.3,withholdReward=0.4,loadSeconds=0.2,videoSeconds=0.1,seed=" +
               std::to_string(seed)));
    Ad& video = n.net.rewardedVideo();
    n.Watch(video);
    for (int i = 0; i < 40; ++i) {
      video.Load("r");
      n.Run(0.25);
      video.Show();
      n.Run(0.2);
      n.net.Close();
      n.Run(0.05);
    }
    return n.heard;
  };
  const auto a = run(7);
  EXPECT_EQ(a, run(7));
  EXPECT_NE(a, run(8));
  // Makes sure that seed 7 really passes through these four outcomes; otherwise two equal runs
  // would prove little.
  for (const char* kind : {"loaded", "failedToLoad", "reward", "failedToShow"})
    EXPECT_NE(std::find(a.begin(), a.end(), kind), a.end()) << kind << " never happened in 40 tries";
}

TEST(AdNetworkThreads, HandlersSubscribedAndDroppedWhileEventsAreRaised) {
  // Main-thread work (subscribing, loading, reading states) interleaved with the network's
  // thread raising events: the hand-over must be free of data races.
  Net n(With("loadSeconds=0,fill=0.7,seed=3"));
  // `raised` is atomic because the handlers bump it on the network's thread. `posted` can be a
  // plain int because it changes only inside Drain, on the main thread.
  std::atomic<int> raised{0};
  int posted = 0;
  for (int i = 0; i < 300; ++i) {
    auto ad = n.net.CreateInterstitial("i");
    ad->OnAdLoaded.Subscribe("a", [&] {
      ++raised;
      n.main.Post([&] { ++posted; });
    });
    ad->OnAdFailedToLoad.Subscribe("a", [&](const std::string&) { ++raised; });
    ad->Load();
    n.Frame();
    // Subscribing null under the same key drops the handler. The Frame() before it must already
    // have raised this load's result, or the total would fall short of 300.
    ad->OnAdLoaded.Subscribe("a", nullptr);
    (void)ad->IsLoaded();
  }
  n.Frame();
  // Each load ends as either loaded or failed and both handlers count, so the sum is 300 however
  // the 0.7 fill falls.
  EXPECT_EQ(raised.load(), 300);
  EXPECT_GT(posted, 0);
}

TEST(AdNetworkSettings, ParsesKeysAndRefusesBadOnes) {
  std::string err;
  auto s = AdSettings::Parse(" fill=0.25 , loadSeconds=2,failLoad=0.1,failShow=0.2,withholdReward=0.3,videoSeconds=7,seed=9",
                             AdSettings{}, &err);
  ASSERT_TRUE(s) << err;
  EXPECT_DOUBLE_EQ(s->fill, 0.25);
  EXPECT_DOUBLE_EQ(s->loadSeconds, 2.0);
  EXPECT_DOUBLE_EQ(s->failLoad, 0.1);
  EXPECT_DOUBLE_EQ(s->failShow, 0.2);
  EXPECT_DOUBLE_EQ(s->withholdReward, 0.3);
  EXPECT_DOUBLE_EQ(s->videoSeconds, 7.0);
  EXPECT_EQ(s->seed, 9u);
  EXPECT_TRUE(AdSettings::Parse("", AdSettings{}, &err)) << "empty: the defaults";
  // In turn: above 1, below 0, not a number, no value, unknown key, negative time, fractional
  // seed, not finite, and characters left after the number.
  for (const char* bad : {"fill=2", "fill=-0.1", "fill=x", "fill", "colour=1", "videoSeconds=-1", "seed=1.5",
                          "loadSeconds=nan", "fill=0.5x"}) {
    SCOPED_TRACE(bad);
    // Emptied on each pass so that a message left from the previous case cannot satisfy the check
    // below.
    err.clear();
    EXPECT_FALSE(AdSettings::Parse(bad, AdSettings{}, &err));
    EXPECT_FALSE(err.empty());
  }
  // The word is matched without regard to case or surrounding spaces. A fill of 0 is not "off":
  // the network still runs and its loads fail.
  EXPECT_TRUE(AdSettings::IsOff(" OFF "));
  EXPECT_FALSE(AdSettings::IsOff("fill=0"));
  auto j = AdSettings::ParseJson(R"({"fill": 0.5, "seed": 4})", AdSettings{}, &err);
  ASSERT_TRUE(j);
  EXPECT_DOUBLE_EQ(j->fill, 0.5);
  EXPECT_EQ(j->seed, 4u);
  EXPECT_FALSE(AdSettings::ParseJson(R"({"fill": "half"})", AdSettings{}, &err));
  EXPECT_FALSE(AdSettings::ParseJson("[1]", AdSettings{}, &err));
}

TEST(AdNetworkSettings, ARunTakesAdsJsonThenTheFlag) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("vexa-adsjson-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before ForRun reads it.
  std::ofstream(dir / "ads.json") << R"({"fill": 0.5, "videoSeconds": 9})";
  // Starts as true so that the later check proves ForRun cleared it.
  bool off = true;
  std::string err;
  auto s = AdSettings::ForRun(dir, "seed=3,videoSeconds=2", &off, &err);
  ASSERT_TRUE(s) << err;
  EXPECT_FALSE(off);
  EXPECT_DOUBLE_EQ(s->fill, 0.5) << "from the file";
  EXPECT_DOUBLE_EQ(s->videoSeconds, 2.0) << "the flag wins";
  EXPECT_EQ(s->seed, 3u);
  // An empty result has two meanings, told apart by `off`: true here because ads were turned off,
  // false below because ads.json holds a fill outside 0 to 1.
  EXPECT_FALSE(AdSettings::ForRun(dir, "off", &off, &err));
  EXPECT_TRUE(off);
  std::ofstream(dir / "ads.json") << R"({"fill": 7})";
  EXPECT_FALSE(AdSettings::ForRun(dir, "", &off, &err));
  EXPECT_FALSE(off);
  EXPECT_NE(err.find("ads.json"), std::string::npos) << err;
  EXPECT_TRUE(AdSettings::ForRun(std::nullopt, "", &off, &err)) << "no folder: the defaults";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vx

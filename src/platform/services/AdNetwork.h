#pragma once
// The local ad network: banners, interstitials and rewarded videos that load on request with a
// latency, a fill rate and failures, as a real network's SDK does. Its events are raised on a
// thread of its own; handlers must hand their work to the main thread. Loads, countdowns and
// failures follow the host's clock and the settings' seed, so a headless run repeats exactly.
//
// The host calls Pump() once a frame on the main thread (the ad overlay does): every event due by
// then is raised on the network's thread before Pump returns, so the main-thread queue sees the
// handlers' work in the same frame whatever the thread scheduling.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Random.h"
#include "platform/services/AdSettings.h"

namespace vx {

enum class AdKind { Banner, Interstitial, Rewarded };
enum class AdState { None, Loading, Loaded, Failed, Showing };
const char* ToString(AdKind k);
const char* ToString(AdState s);

enum class AdapterState { NotReady, Ready };
using AdapterStatusMap = std::map<std::string, AdapterState>;

// An event of the network. Handlers are keyed by name, so subscribing a name again replaces it
// (a handler is never subscribed twice). Raised on the network's thread.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void Subscribe(const std::string& key, Handler h) {
    std::lock_guard lock(mutex_);
    Drop(key);
    handlers_.emplace_back(key, std::move(h));
  }
  void Unsubscribe(const std::string& key) {
    std::lock_guard lock(mutex_);
    Drop(key);
  }
  void Raise(Args... args) const {
    std::vector<Handler> copy;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [k, h] : handlers_) copy.push_back(h);
    }
    for (const auto& h : copy)
      if (h) h(args...);
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

 private:
  void Drop(const std::string& key) {
    std::erase_if(handlers_, [&](const auto& p) { return p.first == key; });
  }
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Handler>> handlers_;
};

class AdNetwork;

// One advertisement: the network's single rewarded video, or a banner or interstitial made for a
// unit. Its operations are called on the main thread.
class Ad {
 public:
  AdKind kind() const { return kind_; }
  const std::string& unitId() const { return unit_; }
  virtual ~Ad() = default;
  AdState state() const { return state_.load(); }
  virtual bool IsLoaded() const { return state() == AdState::Loaded; }
  // A banner on screen.
  bool visible() const { return visible_.load(); }

  // Requests an ad; the result comes as OnAdLoaded or OnAdFailedToLoad. A rewarded video names
  // its unit here; banners and interstitials have theirs from creation.
  void Load(const std::string& unitId = {});
  // A banner: shows the strip. An interstitial or a rewarded video: opens the full-screen ad when
  // one is loaded; otherwise, or when the show fails, OnAdFailedToShow.
  virtual void Show();
  // A banner: takes the strip off the screen (it stays loaded).
  void Hide();
  // Cancels a pending load and hides it; the object can no longer be used.
  void Destroy();

  AdEvent<> OnAdLoaded;
  AdEvent<const std::string&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<const std::string&> OnAdFailedToShow;
  AdEvent<> OnAdClosed;
  // Rewarded videos only: watched to the end.
  AdEvent<const std::string&, double> OnUserEarnedReward;

  // `net` null: an ad of no network (a test's stand-in), whose operations do nothing.
  Ad(AdNetwork* net, AdKind kind, std::string unit) : net_(net), kind_(kind), unit_(std::move(unit)) {}
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

 private:
  friend class AdNetwork;
  AdNetwork* net_;
  const AdKind kind_;
  std::string unit_;
  std::atomic<AdState> state_{AdState::None};
  std::atomic<bool> visible_{false};
  int generation_ = 0;  // main thread; a new load or a destroy makes older results stale
  bool destroyed_ = false;
};

class AdNetwork {
 public:
  // One line for the analytics log: what happened and to which ad. Called on the main thread.
  using EventLog = std::function<void(const std::string& what, const std::map<std::string, std::string>& fields)>;

  AdNetwork(std::shared_ptr<Clock> clock, AdSettings settings);
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  const AdSettings& settings() const { return settings_; }
  // The generator behind fills and failures: a network set up afresh (a replay's) takes over
  // where the recorded one stood. Main thread.
  Random::State randomState() const { return random_.Save(); }
  void RestoreRandom(Random::State state) { random_.Restore(state); }
  void SetEventLog(EventLog log) { log_ = std::move(log); }

  // Starts the network; the completion gets the adapters' states, on the network's thread.
  void Initialize(std::function<void(const AdapterStatusMap&)> onComplete);
  bool initialized() const { return initialized_.load(); }

  std::shared_ptr<Ad> CreateBanner(const std::string& unitId);
  std::shared_ptr<Ad> CreateInterstitial(const std::string& unitId);
  Ad& rewardedVideo() { return *rewarded_; }
  const Ad& rewardedVideo() const { return *rewarded_; }

  // Main thread, once a frame: runs the showing ad's countdown and raises every due event.
  void Pump();

  // The full-screen ad on screen, if any.
  const Ad* showing() const { return showing_.get(); }
  // Real seconds left before the showing ad can be closed (0 when it can).
  double secondsLeft() const;
  bool watchedToEnd() const { return watched_; }
  // The player closes the showing ad (early: a rewarded video earns nothing). False when none shows.
  bool Close();
  // The showing ad plays to its end and closes: a rewarded video earns its reward (unless withheld).
  bool Finish();

  // The newest banner and interstitial made, for status reports (null when none yet).
  const Ad* banner() const { return banner_.get(); }
  const Ad* interstitial() const { return interstitial_.get(); }

  std::thread::id threadId() const { return worker_.get_id(); }

 private:
  friend class Ad;
  struct Timed {
    double due;
    std::uint64_t seq;
    std::string what;
    std::shared_ptr<Ad> ad;  // null: not about one ad
    int generation;  // -1: never stale
    std::function<void()> raise;  // on the network's thread
  };

  void Schedule(double delay, std::string what, std::shared_ptr<Ad> ad, std::function<void()> raise,
                bool ofLoad = false);
  void LoadAd(Ad& ad);
  void ShowAd(Ad& ad);
  std::shared_ptr<Ad> Own(Ad& ad);
  void Watched();
  void Log(const std::string& what, const Ad* ad, std::map<std::string, std::string> extra = {});
  // Every call takes one number from the generator, whatever the share, so runs line up.
  bool Draw(double share) {
    const float r = random_.Value();
    return share >= 1.0 || (share > 0.0 && r < static_cast<float>(share));
  }
  void RunOnWorker(std::vector<std::function<void()>> batch);
  void WorkerLoop();

  std::shared_ptr<Clock> clock_;
  AdSettings settings_;
  Random random_;
  EventLog log_;
  std::atomic<bool> initialized_{false};
  std::shared_ptr<Ad> rewarded_;
  std::shared_ptr<Ad> banner_;
  std::shared_ptr<Ad> interstitial_;
  std::vector<Timed> timed_;
  std::uint64_t nextSeq_ = 0;

  std::shared_ptr<Ad> showing_;
  double showStart_ = 0.0;
  bool watched_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace vx

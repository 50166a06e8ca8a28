/*
 * Simulates an ad network on a queue of timed events. Calls on an Ad pass to the network, which
 * updates the ad's state and queues a closure with a due time; Pump later takes what is due, logs
 * it and has the worker thread raise it. Pump blocks until the worker is done, so handlers run
 * while the main thread waits there. The timed queue, generations and random draws have no lock
 * and rely on main-thread use; the mutex covers only the job queue and its two flags.
 */
#include "platform/services/AdNetwork.h"

#include <algorithm>

// A browser build without threads raises the events from the pump itself, still after the frame's
// own work and before the main-thread queue runs, so the game sees the same order.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VX_ADS_NO_THREAD 1
#endif

namespace vx {

const char* ToString(AdKind k) {
  switch (k) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
  }
  return "?";
}

const char* ToString(AdState s) {
  switch (s) {
    case AdState::None: return "none";
    case AdState::Loading: return "loading";
    case AdState::Loaded: return "loaded";
    case AdState::Failed: return "failed";
    case AdState::Showing: return "showing";
  }
  return "?";
}

void Ad::Load(const std::string& unitId) {
  // An empty id keeps the unit set earlier, so a reload need not name it again.
  if (!unitId.empty()) unit_ = unitId;
  if (net_) net_->LoadAd(*this);
}
void Ad::Show() {
  if (net_) net_->ShowAd(*this);
}
void Ad::Hide() {
  if (kind_ != AdKind::Banner || !visible_.load()) return;
  visible_ = false;
  if (net_) net_->Log("hidden", this);
}
void Ad::Destroy() {
  // Raising the generation makes Pump drop a load result still queued. A showing ad keeps its
  // state until Close resets it, and its show events still arrive.
  ++generation_;
  destroyed_ = true;
  visible_ = false;
  if (state() != AdState::Showing) state_ = AdState::None;
}

AdNetwork::AdNetwork(std::shared_ptr<Clock> clock, AdSettings settings)
    : clock_(std::move(clock)), settings_(settings), random_(settings.seed) {
  rewarded_ = std::make_shared<Ad>(this, AdKind::Rewarded, "");
#ifndef VX_ADS_NO_THREAD
  // Started in the body, once the mutex, conditions and flags the loop uses are constructed.
  worker_ = std::thread([this] { WorkerLoop(); });
#endif
}

AdNetwork::~AdNetwork() {
  {
    // Setting the flag under the lock keeps the worker from missing the wake-up between testing
    // its condition and going to sleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void AdNetwork::Initialize(std::function<void(const AdapterStatusMap&)> onComplete) {
  // Queued with no delay, so the completion runs in a later Pump and not inside this call.
  Schedule(0.0, "initialized", nullptr, [this, onComplete = std::move(onComplete)] {
    initialized_ = true;
    if (onComplete) onComplete(AdapterStatusMap{{"LocalAdNetwork", AdapterState::Ready}});
  });
}

std::shared_ptr<Ad> AdNetwork::CreateBanner(const std::string& unitId) {
  banner_ = std::make_shared<Ad>(this, AdKind::Banner, unitId);
  return banner_;
}

std::shared_ptr<Ad> AdNetwork::CreateInterstitial(const std::string& unitId) {
  interstitial_ = std::make_shared<Ad>(this, AdKind::Interstitial, unitId);
  return interstitial_;
}

// Finds the shared pointer behind a plain reference, so that queued closures can keep the ad
// alive.
std::shared_ptr<Ad> AdNetwork::Own(Ad& ad) {
  for (const auto& p : {rewarded_, banner_, interstitial_})
    if (p.get() == &ad) return p;
  // An older banner or interstitial, replaced since: nobody reports on it any more.
  return nullptr;
}

void AdNetwork::Schedule(double delay, std::string what, std::shared_ptr<Ad> ad, std::function<void()> raise,
                         bool ofLoad) {
  // Only a load's result goes stale with a newer load; what a show reports always arrives.
  const int generation = ad && ofLoad ? ad->generation_ : -1;
  // Due times are absolute clock seconds; the sequence number settles ties in the order of
  // scheduling.
  timed_.push_back({clock_->RealSeconds() + delay, nextSeq_++, std::move(what), std::move(ad), generation,
                    std::move(raise)});
}

void AdNetwork::LoadAd(Ad& ad) {
  std::shared_ptr<Ad> self = Own(ad);
  if (!self || ad.destroyed_ || ad.state() == AdState::Showing) return;
  // Loading again while a request is pending supersedes it: the first result carries generation 1,
  // the ad is now at 2, and Pump skips the first.
  ++ad.generation_;
  ad.state_ = AdState::Loading;
  Log("requested", &ad);
  // Both draws are made for every load, so one setting does not shift the other's sequence.
  const bool error = Draw(settings_.failLoad);
  // The draw is for a miss: with a fill of 0.75 it succeeds below 0.25 and means "no fill". A
  // network error takes precedence over either outcome.
  const bool filled = !Draw(1.0 - settings_.fill);
  ScheduleLoad(self, settings_.loadSeconds, error ? "network error" : filled ? "" : "no fill");
}

void AdNetwork::ScheduleLoad(const std::shared_ptr<Ad>& self, double delay, const std::string& failure) {
  if (!failure.empty()) {
    Schedule(delay, "failed_to_load", self, [self, failure] {
      self->state_ = AdState::Failed;
      self->OnAdFailedToLoad.Raise(failure);
    }, true);
  } else {
    Schedule(delay, "loaded", self, [self] {
      self->state_ = AdState::Loaded;
      self->OnAdLoaded.Raise();
    }, true);
  }
  // Relies on Schedule having just pushed this load's entry at the back.
  timed_.back().failure = failure;
}

std::optional<AdNetwork::PendingLoad> AdNetwork::pendingLoad(const Ad& ad) const {
  for (const Timed& t : timed_)
    if (t.ad.get() == &ad && t.generation == ad.generation_ && (t.what == "loaded" || t.what == "failed_to_load"))
      return PendingLoad{std::max(0.0, t.due - clock_->RealSeconds()), t.failure};
  return std::nullopt;
}

// Puts an ad directly into a given state without any random draw. The generation must rise before
// the pending load is scheduled, or that load would be stale at once.
void AdNetwork::Stand(Ad& ad, AdState state, const std::optional<PendingLoad>& pending) {
  std::shared_ptr<Ad> self = Own(ad);
  if (!self || ad.destroyed_) return;
  ++ad.generation_;
  ad.visible_ = false;
  ad.state_ = state;
  if (pending) ScheduleLoad(self, pending->secondsLeft, pending->failure);
}

void AdNetwork::ShowAd(Ad& ad) {
  std::shared_ptr<Ad> self = Own(ad);
  if (!self || ad.destroyed_) return;
  if (ad.kind() == AdKind::Banner) {
    if (!ad.IsLoaded() || ad.visible()) return;
    ad.visible_ = true;
    Log("shown", &ad);
    return;
  }
  auto failShow = [&](std::string why) {
    Schedule(0.0, "failed_to_show", self, [self, why] { self->OnAdFailedToShow.Raise(why); });
  };
  // These two refusals come before the draw, so they use no random number, and an ad refused
  // because another is showing stays loaded.
  if (!ad.IsLoaded()) return failShow("not loaded");
  if (showing_) return failShow("another ad is showing");
  // A show that fails uses the ad up, as a real network's does.
  if (Draw(settings_.failShow)) {
    ad.state_ = AdState::None;
    return failShow("show failed");
  }
  ad.state_ = AdState::Showing;
  showing_ = self;
  showStart_ = clock_->RealSeconds();
  watched_ = false;
  Log("shown", &ad);
  Schedule(0.0, "opening", self, [self] { self->OnAdOpening.Raise(); });
}

double AdNetwork::secondsLeft() const {
  if (!showing_ || watched_) return 0.0;
  return std::max(0.0, settings_.videoSeconds - (clock_->RealSeconds() - showStart_));
}

void AdNetwork::Watched() {
  // Both Pump and Finish can get here; the flag limits each show to one reward draw.
  if (!showing_ || watched_) return;
  watched_ = true;
  if (showing_->kind() != AdKind::Rewarded) return;
  std::shared_ptr<Ad> self = showing_;
  if (Draw(settings_.withholdReward)) {
    Log("reward_withheld", self.get());
    return;
  }
  Schedule(0.0, "reward", self, [self] { self->OnUserEarnedReward.Raise("reward", 1.0); });
}

bool AdNetwork::Close() {
  if (!showing_) return false;
  // The local pointer keeps the ad alive after showing_ is cleared, even if a newer interstitial
  // has replaced it.
  std::shared_ptr<Ad> self = std::move(showing_);
  showing_ = nullptr;
  self->state_ = AdState::None;
  const char* what = watched_ ? "closed" : "closed_early";
  // A lost close still resets the state and frees the screen; only the OnAdClosed event is
  // dropped.
  if (Draw(settings_.loseClosed)) {
    Log(what, self.get());
    Log("close_lost", self.get());
    return true;
  }
  // Logged once, when the event goes out, as every other event is.
  Schedule(0.0, what, self, [self] { self->OnAdClosed.Raise(); });
  return true;
}

bool AdNetwork::Finish() {
  if (!showing_) return false;
  // Watched must come first: it needs the showing ad, it queues the reward ahead of the close, and
  // it makes Close report "closed" instead of "closed_early".
  Watched();
  return Close();
}

void AdNetwork::Pump() {
  // Checked before the time is read below, so a reward queued here with no delay is due in this
  // same pump. The 1e-9 absorbs rounding in the clock arithmetic.
  if (showing_ && !watched_ && clock_->RealSeconds() - showStart_ + 1e-9 >= settings_.videoSeconds) Watched();
  const double now = clock_->RealSeconds();
  std::vector<Timed> due;
  // Take what is due in order; events scheduled meanwhile wait for the next pump.
  std::stable_sort(timed_.begin(), timed_.end(),
                   [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  auto split = std::find_if(timed_.begin(), timed_.end(), [&](const Timed& t) { return t.due > now + 1e-9; });
  due.assign(std::make_move_iterator(timed_.begin()), std::make_move_iterator(split));
  timed_.erase(timed_.begin(), split);
  std::vector<std::function<void()>> batch;
  for (Timed& t : due) {
    // Show events carry generation -1 and pass even for a destroyed ad.
    if (t.ad && t.generation >= 0 && (t.ad->destroyed_ || t.ad->generation_ != t.generation)) continue;
    Log(t.what, t.ad.get());
    batch.push_back(std::move(t.raise));
  }
  if (!batch.empty()) RunOnWorker(std::move(batch));
}

// Returns once the whole batch has run. With the worker thread in use, a handler must not pump,
// since it would wait for its own job to end.
void AdNetwork::RunOnWorker(std::vector<std::function<void()>> batch) {
#ifdef VX_ADS_NO_THREAD
  for (auto& f : batch) f();
  return;
#endif
  std::unique_lock lock(mutex_);
  for (auto& f : batch) jobs_.push_back(std::move(f));
  wake_.notify_one();
  // An empty queue is not enough: the last job has left it while still running, which busy_
  // records.
  done_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void AdNetwork::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    // Stopping still drains the queue, so jobs already handed over are run before the thread ends.
    if (stop_ && jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // The job runs unlocked, so a slow handler does not hold the mutex.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) done_.notify_all();
  }
}

void AdNetwork::Log(const std::string& what, const Ad* ad, std::map<std::string, std::string> extra) {
  if (!log_) return;
  if (ad) {
    // The ad's own kind and unit overwrite entries of the same name passed in extra.
    extra["kind"] = ToString(ad->kind());
    if (!ad->unitId().empty()) extra["unit"] = ad->unitId();
  }
  log_(what, extra);
}

}  // namespace vx

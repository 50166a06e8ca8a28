#include "automation/bot/Planner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "assets/crowd/CrowdPhysics.h"
#include "crowd/Bullet.h"
#include "crowd/Player.h"

namespace vexa::bot {

namespace {

constexpr float kBody = assets::kRunnerRadius;
constexpr float kBodyHeight = assets::kRunnerHeight;
constexpr float kShotHalf = 0.15f;
constexpr float kMuzzleX = Player::kMuzzleX;  // shots leave a little left of the runner...
constexpr float kMuzzleZ = Player::kMuzzleZ;  // ...and a little ahead of it
constexpr float kShotSpeed = Bullet::kFriendlySpeed;
constexpr float kBoxHalf = 0.5f;
constexpr float kMargin = 0.04f;  // contact slop of the physics
constexpr float kDeath = 60.f;
constexpr float kHorizonSeconds = 6.f;
constexpr float kSample = 0.02f;
constexpr int kMaxRunners = 16;
constexpr float kGateReach = 12.f;  // how far ahead gates count
constexpr float kGateLast = 5.f;    // closer than this a gate's choice is final
constexpr float kSafety = 0.2f;     // seconds an obstacle should be gone before a runner gets there
constexpr float kNever = std::numeric_limits<float>::infinity();

// Moves p up to the last place in `at` (ascending) at or below ox, as ox grows from call to call.
inline void Below(const std::vector<float>& at, std::size_t& p, float ox) {
  while (p + 1 < at.size() && at[p + 1] <= ox) ++p;
}

// Whether a place in `at` is within w of ox: the nearest is one of the two around p (from Below).
inline bool NearAny(const std::vector<float>& at, std::size_t p, float ox, float w) {
  return std::fabs(ox - at[p]) < w || (p + 1 < at.size() && std::fabs(ox - at[p + 1]) < w);
}

// All the places within w of ox, a run around p (from Below); empty when none is.
inline std::pair<std::size_t, std::size_t> RunNear(const std::vector<float>& at, std::size_t p, float ox, float w) {
  auto in = [&](std::size_t q) { return std::fabs(ox - at[q]) < w; };
  std::size_t lo = p;
  if (!in(lo)) {
    if (lo + 1 >= at.size() || !in(lo + 1)) return {0, 0};
    ++lo;
  }
  std::size_t hi = lo + 1;
  while (lo > 0 && in(lo - 1)) --lo;
  while (hi < at.size() && in(hi)) ++hi;
  return {lo, hi};
}

// Near things matter more: the bot plans again every time it looks.
float Nearness(float dz) { return dz < 12.f ? 1.f : std::max(0.35f, 1.f - (dz - 12.f) / 30.f); }

}  // namespace

Plan::Plan(const BotView& view) : v(view) {
  runners = v.runners;
  if (runners.empty()) runners.push_back({{0.f, 0.f}, 0.f});
  if (runners.size() > kMaxRunners) {
    std::sort(runners.begin(), runners.end(),
              [](const BotView::Runner& a, const BotView::Runner& b) { return a.offset.x < b.offset.x; });
    std::vector<BotView::Runner> pick;
    for (int i = 0; i < kMaxRunners; ++i)
      pick.push_back(runners[static_cast<std::size_t>(i) * (runners.size() - 1) / (kMaxRunners - 1)]);
    runners = std::move(pick);
  }
  weight =
      static_cast<float>(std::max<std::size_t>(v.runners.size(), 1)) / static_cast<float>(runners.size());
  if (v.bonus) range = 15.f;
  for (const auto& b : v.boxes)
    obstacles.push_back(
        {b.position.x, b.position.z - kBoxHalf, b.position.z + kBoxHalf, kBoxHalf, 1, true, false, false});
  for (const auto& t : v.targets) {
    const int hits =
        std::max(1, static_cast<int>(std::ceil(t.point / std::max(v.shotDamage, 0.01f) - 1e-4f)));
    obstacles.push_back({t.position.x, t.position.z - t.halfDepth, t.position.z + t.halfDepth, t.halfWidth,
                         hits, false, t.occupied, t.enemy});
  }
  std::sort(obstacles.begin(), obstacles.end(),
            [](const Obstacle& a, const Obstacle& b) { return a.zFront < b.zFront; });
  // Every shot the crowd will fire while it passes what is in view, in time order; a
  // representative runner fires for the runners it stands for.
  const float speed = std::max(v.speed, 0.1f);
  const float interval = std::max(v.fireInterval, 0.05f) / std::max(weight, 1.f);
  const float horizon = obstacles.empty() ? 0.f : (obstacles.back().zBack - v.centre.z + 2.f) / speed;
  for (std::size_t i = 0; i < runners.size(); ++i)
    for (float t = runners[i].fireTimer; t < horizon; t += interval)
      shots.push_back({t, static_cast<std::uint32_t>(i), v.centre.z + runners[i].offset.y + speed * t + kMuzzleZ});
  std::sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return a.t < b.t; });
  for (const auto& h : v.hazards) tracks.push_back(Predict(h));
  for (std::size_t i = 0; i < runners.size(); ++i) byX_.push_back(i);
  std::stable_sort(byX_.begin(), byX_.end(),
                   [&](std::size_t a, std::size_t b) { return runners[a].offset.x < runners[b].offset.x; });
  rankX_.resize(runners.size());
  firstShot_.assign(runners.size(), kNever);
  for (std::size_t at = 0; at < byX_.size(); ++at) rankX_[byX_[at]] = at;
  for (auto it = shots.rbegin(); it != shots.rend(); ++it) firstShot_[rankX_[it->runner]] = it->t;
  for (std::size_t k = 0; k < obstacles.size(); ++k) obstaclesByX_.push_back(k);
  std::stable_sort(obstaclesByX_.begin(), obstaclesByX_.end(),
                   [&](std::size_t a, std::size_t b) { return obstacles[a].x < obstacles[b].x; });
  // When each runner would reach each obstacle, and whether it is still ahead of it.
  for (std::size_t i = 0; i < runners.size(); ++i) {
    const float rz = v.centre.z + runners[i].offset.y;
    for (const Obstacle& o : obstacles) {
      contact_.push_back(std::max((o.zFront - kBody - rz) / speed, 0.f));
      ahead_.push_back(!(o.zBack + kBody < rz));
    }
  }
  // An obstacle goes no sooner than the hits-th shot of the whole crowd; one that cannot be gone
  // by the time the nearest runner could meet it is one a bound may count a death against.
  for (std::size_t k = 0; k < obstacles.size(); ++k) {
    const Obstacle& o = obstacles[k];
    const std::size_t need = static_cast<std::size_t>(o.hits);
    soonest_.push_back(need <= shots.size() ? shots[need - 1].t : kNever);
    const float soonest = o.box ? soonest_.back() + v.boxRemoveSeconds : soonest_.back();
    float meet = kNever;
    for (std::size_t i = 0; i < runners.size(); ++i) meet = std::min(meet, contact_[i * obstacles.size() + k]);
    mayKill_.push_back(soonest + kSafety > meet);
  }
  for (const Obstacle& o : obstacles) {
    laneHalf_.push_back(o.halfWidth + kBody + kMargin);
    const float near = Nearness(o.zFront - v.centre.z);
    const float pay = o.box ? 0.3f : (o.occupied ? 14.f : (o.enemy ? 4.f : 1.5f));
    pay_.push_back(pay * near);
    loss_.push_back(weight * kDeath * near);
  }
}

Plan::Track Plan::Predict(const BotView::Hazard& h) {
  Track t{&h, {}};
  const int n = static_cast<int>(kHorizonSeconds / kSample);
  t.at.reserve(static_cast<std::size_t>(n));
  float x = h.part.x, rate = h.rate, angle = h.angle;
  for (int i = 0; i < n; ++i) {
    switch (h.kind) {
      case 0:
        t.at.push_back({x, h.part.y, h.part.z});
        x += rate * kSample;
        if ((rate > 0.f && x >= h.limit) || (rate < 0.f && x <= -h.limit)) rate = -rate;
        break;
      case 1: {
        const float a = glm::radians(angle);
        t.at.push_back({h.pivot.x - h.radius * std::sin(a), h.pivot.y - h.radius * std::cos(a), h.pivot.z});
        angle += rate * kSample;
        const float nx = h.pivot.x - h.radius * std::sin(glm::radians(angle));
        if ((rate > 0.f && nx <= -h.limit) || (rate < 0.f && nx >= h.limit)) rate = -rate;
        break;
      }
      default:
        t.at.push_back({h.part.x, angle, h.part.z});
        angle += rate * kSample;
        break;
    }
  }
  return t;
}

bool Plan::HitsAt(const Track& t, int i, float rx, float rz) const {
  const vx::Vec3& p = t.at[static_cast<std::size_t>(i)];
  const BotView::Hazard& h = *t.h;
  switch (h.kind) {
    case 0: return std::fabs(p.x - rx) < h.radius + kBody && std::fabs(p.z - rz) < h.radius + kBody;
    case 1:
      return p.y - h.halfSize < kBodyHeight && std::fabs(p.x - rx) < h.halfSize + kBody &&
             std::fabs(p.z - rz) < h.halfSize + kBody;
    default: {
      const float a = glm::radians(p.y);
      const float dx = rx - p.x, dz = rz - p.z;
      const float along = dx * std::cos(a) - dz * std::sin(a);
      const float across = dx * std::sin(a) + dz * std::cos(a);
      return std::fabs(along) < h.radius + kBody && std::fabs(across) < h.halfSize + kBody;
    }
  }
}

// Whether a runner at offset o, with the centre held at x, meets the hazard while passing it.
bool Plan::HazardHits(const Track& t, float x, vx::Vec2 o) const {
  const BotView::Hazard& h = *t.h;
  const float reach = (h.kind == 2 ? h.radius : std::max(h.radius, h.halfSize)) + kBody + 0.2f;
  const float rz0 = v.centre.z + o.y;
  const float speed = std::max(v.speed, 0.1f);
  const float t0 = (h.part.z - reach - rz0) / speed, t1 = (h.part.z + reach - rz0) / speed;
  if (t1 < 0.f) return false;
  const int n = static_cast<int>(t.at.size());
  for (int i = std::max(0, static_cast<int>(t0 / kSample)); i < n && static_cast<float>(i) * kSample <= t1;
       ++i)
    if (HitsAt(t, i, x + o.x, rz0 + speed * static_cast<float>(i) * kSample)) return true;
  return false;
}


// Fires shots[from...] at what stands in each runner's line; the dead (by out.death) hold fire.
void Plan::Fire(std::size_t from) const {
  Outcome& out = out_;
  std::vector<int>& left = left_;
  // A runner's shots come in time order, each leaving later and arriving later than the one
  // before (while shots outrun the crowd): what one shot passed or found gone, the runner's
  // later shots pass too, so each runner's line is walked from the first that still counts.
  std::vector<std::size_t>& skip = skip_;
  skip.assign(runners.size(), 0);
  // A runner is done once dead (its later shots come later still) or once its whole line is
  // passed or gone; when every runner is done the rest of the shots change nothing.
  std::vector<char>& done = done_;
  done.assign(runners.size(), 0);
  std::size_t doneCount = 0;
  auto finish = [&](std::size_t r) {
    done[r] = 1;
    ++doneCount;
  };
  const bool ordered = v.speed < 0.9f * kShotSpeed;
  for (std::size_t j = from; j < shots.size() && doneCount < runners.size(); ++j) {
    const Shot& s = shots[j];
    if (done[s.runner]) continue;
    if (s.t >= out.death[s.runner]) {
      finish(s.runner);
      continue;
    }
    const float muzzle = s.muzzle;
    const std::vector<std::size_t>& line = inLine_[s.runner];
    // The obstacle this shot wears down, and when it arrives there.
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::size_t target = kNone;
    float arrive = 0.f;
    if (ordered) {
      std::size_t q = skip[s.runner];
      for (; q < line.size(); ++q) {
        const Obstacle& o = obstacles[line[q]];
        if (o.zBack < muzzle) continue;
        if (o.zFront > muzzle + range) break;  // out of reach yet
        arrive = s.t + std::max(0.f, o.zFront - muzzle) / kShotSpeed;
        if (arrive < out.gone[line[q]]) {
          target = line[q];
          break;
        }
      }
      skip[s.runner] = q;
      if (q == line.size()) finish(s.runner);
    } else {
      for (const std::size_t k : line) {
        const Obstacle& o = obstacles[k];
        if (o.zBack < muzzle) continue;
        if (o.zFront > muzzle + range) break;
        arrive = s.t + std::max(0.f, o.zFront - muzzle) / kShotSpeed;
        if (arrive >= out.gone[k]) continue;  // already gone by then: flies on
        target = k;
        break;
      }
    }
    // A broken obstacle still standing soaks the shot up.
    if (target == kNone || left[target] <= 0) continue;
    hits_.push_back({j, target});
    if (--left[target] == 0) out.gone[target] = arrive + (obstacles[target].box ? v.boxRemoveSeconds : 0.f);
  }
}

// When and against what each runner dies, with the obstacles going as out.gone says.
void Plan::Deaths() const {
  Outcome& out = out_;
  const std::size_t n = obstacles.size();
  for (std::size_t i = 0; i < runners.size(); ++i) {
    out.death[i] = kNever;
    // Nearest first, and contacts only come later: the first one standing in time kills.
    for (std::size_t k : inLane_[i])
      if (out.gone[k] + kSafety > contact_[i * n + k]) {
        out.death[i] = contact_[i * n + k];
        out.killer[i] = static_cast<int>(k);
        break;
      }
  }
}

void Plan::Lines(float x) const {
  if (linesValid_ && linesX_ == x) return;
  // What each runner's line of fire crosses, and what stands ahead in its lane, nearest first.
  inLine_.resize(runners.size());
  inLane_.resize(runners.size());
  const std::size_t n = obstacles.size();
  for (std::size_t i = 0; i < runners.size(); ++i) {
    auto& line = inLine_[i];
    auto& lane = inLane_[i];
    line.clear();
    lane.clear();
    const float rx = x + runners[i].offset.x, fire = x + runners[i].offset.x + kMuzzleX;
    for (std::size_t k = 0; k < n; ++k) {
      const Obstacle& o = obstacles[k];
      if (std::fabs(o.x - fire) < o.halfWidth + kShotHalf) line.push_back(k);
      if (std::fabs(o.x - rx) < laneHalf_[k] && ahead_[i * n + k]) lane.push_back(k);
    }
  }
  linesX_ = x;
  linesValid_ = true;
}

const Plan::Outcome& Plan::Simulate(float x) const {
  Outcome& out = out_;
  out.death.assign(runners.size(), kNever);
  out.killer.assign(runners.size(), -1);
  Lines(x);
  out.gone.assign(obstacles.size(), kNever);
  left_.resize(obstacles.size());
  for (std::size_t k = 0; k < obstacles.size(); ++k) left_[k] = obstacles[k].hits;
  hits_.clear();
  Fire(0);
  if (v.bonus) return out;  // boxes only push runners about on bonus levels
  Deaths();
  const float first = *std::min_element(out.death.begin(), out.death.end());
  if (first == kNever) return out;  // nobody dies: a second round would play the same
  // The second round: shots fired before the first death go as they went; the later ones are
  // taken back and fired again without the dead's.
  const std::size_t from = static_cast<std::size_t>(
      std::lower_bound(shots.begin(), shots.end(), first, [](const Shot& s, float t) { return s.t < t; }) -
      shots.begin());
  while (!hits_.empty() && hits_.back().shot >= from) {
    const std::size_t k = hits_.back().obstacle;
    ++left_[k];
    out.gone[k] = kNever;
    hits_.pop_back();
  }
  Fire(from);
  Deaths();
  return out;
}

float Plan::Score(float x) const {
  float score = -0.4f * std::fabs(x - v.centre.x);
  const Outcome& sim = Simulate(x);
  for (std::size_t i = 0; i < runners.size(); ++i)
    if (sim.killer[i] >= 0) score -= loss_[static_cast<std::size_t>(sim.killer[i])];
  for (std::size_t k = 0; k < obstacles.size(); ++k)
    if (sim.gone[k] != kNever) score += pay_[k];
  score = Passing(x, score);
  // Traps: each runner's pass is checked against where the moving part will be.
  for (const auto& t : tracks) {
    if (t.h->part.z - v.centre.z > kGateReach) continue;
    for (const auto& r : runners)
      if (HazardHits(t, x, r.offset)) score -= weight * 80.f;
  }
  return score;
}

// What stands between here and x, and the gates: the part of a score that needs no forward play.
float Plan::Passing(float x, float score) const {
  // Getting there: sliding sideways through something standing right at the crowd kills too.
  if (std::fabs(x - v.centre.x) > 0.05f && !v.bonus) {
    const float lo = std::min(x, v.centre.x), hi = std::max(x, v.centre.x);
    const float near = 0.9f + v.speed * 0.15f;
    for (const auto& r : runners) {
      const float rz = v.centre.z + r.offset.y;
      const float a = lo + r.offset.x - kBody, b = hi + r.offset.x + kBody;
      for (const Obstacle& o : obstacles) {
        if (o.zFront > rz + near) break;
        if (o.zBack + kBody < rz) continue;
        if (o.x + o.halfWidth > a && o.x - o.halfWidth < b) score -= weight * kDeath;
      }
    }
  }
  // Gates: the first runner to touch a plane decides for everyone (the worse plane on a tie).
  for (const auto& g : v.gates) {
    // A gate only asks for a sideways step, so it need not pull the crowd about from afar.
    if (g.z - v.centre.z > kGateReach) continue;
    float lead = -1e9f;
    int delta = 0;
    for (const auto& r : runners) {
      const float rx = x + r.offset.x;
      const bool l = rx + kBody > g.left.xMin && rx - kBody < g.left.xMax;
      const bool rt = rx + kBody > g.right.xMin && rx - kBody < g.right.xMax;
      if (!l && !rt) continue;
      const int d = l && rt ? std::min(g.left.delta, g.right.delta) : (l ? g.left.delta : g.right.delta);
      if (r.offset.y > lead + 0.05f) {
        lead = r.offset.y;
        delta = d;
      } else if (r.offset.y > lead - 0.05f) {
        delta = std::min(delta, d);
      }
    }
    if (lead < -1e8f) continue;
    // Emptying the crowd loses the level, but while the gate is still a few steps off there is
    // time to step across later, once whatever stands in the way has been passed.
    if (v.crowd + delta <= 0) score -= g.z - v.centre.z < kGateLast ? 1000.f : 2.f * kDeath;
    score += 12.f * static_cast<float>(delta);
  }
  return score;
}

// Score's own steps, each term taken only where Score is sure to take as much. An obstacle
// breaks no sooner than the last of the shots it takes could leave, counting every shot of the
// runners whose line of fire crosses it; a runner whose lane holds an obstacle that cannot be
// gone in time dies there or nearer. Floating-point sums and products are monotone, so
// Score(x) <= Bound(x) exactly.
float Plan::Bound(float x) const {
  float score = -0.4f * std::fabs(x - v.centre.x);
  const std::size_t n = obstacles.size(), r = runners.size();
  // Lines and lanes from left to right: the runners whose line (or lane) holds an obstacle are
  // a run of neighbours around the nearest one.
  auto& lines = lineAt_;
  auto& lanes = laneAt_;
  lines.clear();
  lanes.clear();
  for (std::size_t i : byX_) {
    lanes.push_back(x + runners[i].offset.x);
    lines.push_back(x + runners[i].offset.x + kMuzzleX);
  }
  earliest_.assign(n, kNever);
  reach_.assign(n, 0);
  laneRun_.resize(n);
  std::size_t p = 0, q = 0;
  for (std::size_t k : obstaclesByX_) {
    const Obstacle& o = obstacles[k];
    Below(lines, p, o.x);
    Below(lanes, q, o.x);
    reach_[k] = NearAny(lines, p, o.x, o.halfWidth + kShotHalf);
    // Only what no line reaches, or what stands near enough to be in time, can be sure to kill.
    laneRun_[k] = {0, 0};
    if (v.bonus || (reach_[k] && !mayKill_[k])) continue;
    laneRun_[k] = RunNear(lanes, q, o.x, laneHalf_[k]);
    if (!reach_[k]) continue;  // stands for good
    // The obstacle's last shot leaves no sooner than the hits-th of the shots of the runners
    // whose line holds it.
    const auto [a, b] = RunNear(lines, p, o.x, o.halfWidth + kShotHalf);
    // Both the first of those runners' shots and the hits-th of the crowd's come no later.
    float last = kNever;
    for (std::size_t at = a; at < b; ++at) last = std::min(last, firstShot_[at]);
    last = std::max(last, soonest_[k]);
    if (last == kNever) {
      reach_[k] = 0;  // too few shots to break it
      continue;
    }
    earliest_[k] = o.box ? last + v.boxRemoveSeconds : last;
  }
  if (!v.bonus) {
    auto& lost = lostTo_;
    lost.assign(r, -1);
    std::size_t left = r;
    for (std::size_t k = 0; k < n && left > 0; ++k) {
      const auto [a, b] = laneRun_[k];
      for (std::size_t at = a; at < b; ++at) {
        const std::size_t i = byX_[at];
        if (lost[i] >= 0 || !ahead_[i * n + k] || !(earliest_[k] + kSafety > contact_[i * n + k])) continue;
        lost[i] = static_cast<int>(k);
        --left;
      }
    }
    for (std::size_t i = 0; i < r; ++i)
      if (lost[i] >= 0) score -= loss_[static_cast<std::size_t>(lost[i])];
  }
  for (std::size_t k = 0; k < n; ++k)
    if (reach_[k]) score += pay_[k];
  return Passing(x, score);
}

void Plan::Choose(std::span<const float> xs, float& best, float& bestScore) const {
  auto& c = candidates_;
  c.clear();
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The same place twice scores the same and never replaces itself.
    if (std::find(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(i), xs[i]) != xs.begin() + static_cast<std::ptrdiff_t>(i)) continue;
    const float bound = Bound(xs[i]);
    c.push_back({xs[i], std::isnan(bound) ? kNever : bound, 0.f, false});
  }
  // Most promising first, so that the best score found soon rules out the rest.
  auto& order = order_;
  order.resize(c.size());
  for (std::size_t i = 0; i < c.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return c[a].bound > c[b].bound; });
  float top = bestScore;
  for (std::size_t i : order) {
    if (c[i].bound < top) break;  // and so is every one after it
    c[i].score = Score(c[i].x);
    c[i].scored = true;
    if (c[i].score > top) top = c[i].score;
  }
  // In the given order, as a plain scan would take them: the first of the highest wins.
  for (const auto& e : c)
    if (e.scored && e.score > bestScore) {
      bestScore = e.score;
      best = e.x;
    }
}

}  // namespace vexa::bot

#pragma once
// The steering bot's judgement: how good it looks to hold the crowd centre at a given x over the
// next stretch of road. A plan is built from one look and then scores a few dozen candidates.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "automation/bot/BotView.h"

namespace vexa::bot {

// Something in the road that shots wear down and runners die against.
struct Obstacle {
  float x, zFront, zBack, halfWidth;
  int hits;  // shots it takes
  bool box, occupied, enemy;
};

class Plan {
 public:
  explicit Plan(const BotView& view);
  // Higher is better.
  float Score(float x) const;
  // Never below Score(x), and cheap: no forward play of the shots.
  float Bound(float x) const;
  // Takes the candidates in turn as a scan would (a later one replaces best only by scoring
  // above bestScore), scoring in full only those whose bound leaves them a chance.
  void Choose(std::span<const float> xs, float& best, float& bestScore) const;

 private:
  // What a candidate comes to: when each obstacle goes, and when each runner dies against one
  // still standing.
  struct Outcome {
    std::vector<float> gone;   // per obstacle
    std::vector<float> death;  // per runner, with the obstacle it met
    std::vector<int> killer;
  };
  struct Shot {
    float t;
    std::uint32_t runner;
    float muzzle;  // where along the road it leaves, the same wherever the crowd steers
  };
  struct Track {
    const BotView::Hazard* h;
    std::vector<vx::Vec3> at;  // slider: ball; pendulum: head; spinner: (hub x, angle, hub z)
  };
  // A shot that wore an obstacle down, so that the second round can take it back.
  struct Hit {
    std::size_t shot, obstacle;
  };

  static Track Predict(const BotView::Hazard& h);
  bool HitsAt(const Track& t, int i, float rx, float rz) const;
  bool HazardHits(const Track& t, float x, vx::Vec2 o) const;
  void Fire(std::size_t from) const;
  void Deaths() const;
  // Fills inLine_ and inLane_ for the centre at x.
  void Lines(float x) const;
  float Passing(float x, float score) const;
  // Plays the crowd's shots forward with the centre held at x, in two rounds so that the dead
  // stop shooting.
  const Outcome& Simulate(float x) const;

  const BotView& v;
  std::vector<BotView::Runner> runners;  // a representative subset
  float weight = 1.f;                    // real runners per representative
  float range = 20.f;
  std::vector<Obstacle> obstacles;  // nearest first
  std::vector<Shot> shots;
  std::vector<Track> tracks;
  std::vector<std::size_t> byX_;           // runners from left to right
  std::vector<std::size_t> rankX_;         // and each runner's place in that order
  std::vector<float> firstShot_;           // by that place: when the runner first fires
  std::vector<char> mayKill_;              // per obstacle: could stand in time for someone
  std::vector<float> soonest_;             // per obstacle: when the crowd's hits-th shot leaves
  std::vector<std::size_t> obstaclesByX_;  // obstacles from left to right
  std::vector<float> contact_;  // per runner and obstacle: game seconds until they meet, at least 0
  std::vector<char> ahead_;     // per runner and obstacle: not passed yet
  std::vector<float> laneHalf_;  // per obstacle: how near a runner's centre must come to meet it
  std::vector<float> pay_;   // per obstacle: what breaking it adds
  std::vector<float> loss_;  // per obstacle: what a runner lost against it takes off

  // Buffers of Simulate, kept from one candidate to the next: a think tries a few dozen.
  mutable Outcome out_;
  mutable std::vector<std::vector<std::size_t>> inLine_, inLane_;
  mutable std::vector<int> left_;
  mutable std::vector<Hit> hits_;
  mutable std::vector<std::size_t> skip_;
  mutable std::vector<char> done_;
  mutable float linesX_ = 0.f;
  mutable bool linesValid_ = false;
  mutable std::vector<float> lineAt_, laneAt_;
  mutable std::vector<float> earliest_;  // per obstacle: no sooner gone than this
  mutable std::vector<char> reach_;
  mutable std::vector<std::pair<std::size_t, std::size_t>> laneRun_;
  mutable std::vector<int> lostTo_;
  struct Candidate {
    float x, bound, score;
    bool scored;
  };
  mutable std::vector<Candidate> candidates_;
  mutable std::vector<std::size_t> order_;
};

}  // namespace vexa::bot

#pragma once
// What a bot sees of the running game: the crowd and the things ahead of it on the road, as
// plain numbers. Read from the scene each time the bot thinks; the bot never touches the game.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Scene.h"
#include "shared/GameTypes.h"

namespace vexa::bot {

struct BotView {
  GameStatus status = GameStatus::Waiting;
  int level = 1;
  bool bonus = false;
  vx::Vec3 centre{0.f};
  float speed = 5.f;          // world units per game second
  float fireInterval = 0.3f;  // seconds between two shots of one runner
  float shotDamage = 1.f;
  float boxRemoveSeconds = 0.06f;  // game seconds a broken box still stands and soaks up shots
  int crowd = 0;
  // Each running runner: where it stands relative to the centre (x across, y along the road)
  // and how long until it may fire again.
  struct Runner {
    vx::Vec2 offset;
    float fireTimer;
  };
  std::vector<Runner> runners;

  struct Box {
    vx::Vec3 position;
  };
  // Bins and enemy blocks: things that break under shots and kill runners that run into them.
  struct Target {
    vx::Vec3 position;
    float halfWidth;  // across the road
    float halfDepth;  // along the road
    float point;
    bool occupied;
    bool enemy;
  };
  struct GatePlane {
    float xMin, xMax;  // world x covered by the plane
    int delta;         // runners gained (negative: lost) by passing it with the current crowd
  };
  struct Gate {
    float z;
    GatePlane left, right;
  };
  // A trap's moving part and what it takes to predict it.
  struct Hazard {
    int kind = 0;          // 0 slider, 1 pendulum, 2 spinner
    vx::Vec3 part{0.f};    // slider ball / pendulum head / spinner hub, world
    vx::Vec3 pivot{0.f};   // pendulum pivot, world
    float radius = 0.f;    // slider ball radius; pendulum arm length; spinner bar half length
    float halfSize = 0.f;  // pendulum head half size; spinner bar half thickness
    float rate = 0.f;      // slider: x units/s; pendulum and spinner: degrees/s
    float angle = 0.f;     // pendulum: swing angle; spinner: yaw, degrees
    float limit = 0.f;     // slider |x| and pendulum head |x| where the motion turns round
  };
  std::vector<Box> boxes;
  std::vector<Target> targets;
  std::vector<Gate> gates;
  std::vector<Hazard> hazards;
};

// Reads the view from a scene the game is running in; only things ahead of the crowd (and a
// little behind it) within `horizon` units are listed.
BotView Observe(vx::Scene& scene, float horizon = 30.f);

// The same, for a bot that looks every few frames: what each object of the track is, is worked
// out once per object and remembered by its id, instead of asking every object for each kind of
// behaviour on every look.
class Observer {
 public:
  BotView Look(vx::Scene& scene, float horizon = 30.f);
  // Forgets what it knew (a new level builds new objects).
  void Forget() { kinds_.clear(); }

  enum class Kind : std::uint8_t { Other, Box, Bin, Block, Gate, Trap };
  struct Known {
    Kind kind;
    vx::Component* part;
  };

 private:
  std::unordered_map<std::uint64_t, Known> kinds_;
};

}  // namespace vexa::bot

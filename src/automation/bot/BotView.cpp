/*
 * Turns the running scene into the plain numbers of a BotView. Look fills in the crowd and level
 * figures first, then walks the track container two levels deep, sorts what it finds with Classify
 * and hands gates and traps to AddGate and AddHazard. The crowd count has to be set before the
 * walk, because gate deltas are worked out from it. Observe classifies afresh on each call, while
 * Observer passes in its map so that an object's kind is looked up by id after the first look.
 */
#include "automation/bot/BotView.h"

#include <algorithm>
#include <cmath>

#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/physics/Collider.h"
#include "progression/LevelManager.h"
#include "track/GroundManager.h"
#include "track_objects/Bin.h"
#include "track_objects/Counter.h"
#include "track_objects/CounterPlane.h"
#include "track_objects/DynamicBox.h"
#include "track_objects/EnemyBlock.h"
#include "track_objects/Trap.h"

namespace vexa::bot {

namespace {

// Brings an angle into -180 to 180, so a swing just past zero reads as a small negative angle: 350
// becomes -10 and -190 becomes 170.
float SignedAngle(float deg) {
  deg = std::fmod(deg, 360.f);
  if (deg > 180.f) deg -= 360.f;
  if (deg < -180.f) deg += 360.f;
  return deg;
}

// Half extents across (x) and along (z) the road of a box trigger, in world units.
vx::Vec2 HalfExtents(const vx::GameObject& o) {
  if (auto* b = o.GetComponent<vx::BoxCollider>()) {
    const vx::Vec3 s = o.transform().lossyScale() * b->size.get() * 0.5f;
    // The y of the result holds the depth along z. The absolute value keeps a mirrored (negative)
    // scale from turning xMin and xMax round. A size of 2 at scale 1.5 gives a half extent of 1.5.
    return {std::fabs(s.x), std::fabs(s.z)};
  }
  return {0.8f, 0.8f};
}

void AddGate(BotView& v, Counter& c, int crowd) {
  if (!c.isActive || !c.leftPlane || !c.rightPlane) return;
  BotView::Gate g;
  g.z = c.transform().position().z;
  auto plane = [&](CounterPlane& p) {
    BotView::GatePlane out;
    const float x = p.transform().position().x;
    const vx::Vec2 h = HalfExtents(p.gameObject());
    out.xMin = x - h.x;
    out.xMax = x + h.x;
    // The change in crowd size, not the size after: with 10 runners, a target of 4 gives -6. It
    // depends on the crowd of this moment, so it is worked out again on each look.
    out.delta = p.TargetCount(crowd) - crowd;
    return out;
  };
  g.left = plane(*c.leftPlane);
  g.right = plane(*c.rightPlane);
  v.gates.push_back(g);
}

void AddHazard(BotView& v, Trap& t) {
  if (!t.trapActiveElement || !t.trapActiveElement->activeInHierarchy()) return;
  const float s = t.relativeTrapSpeed();
  vx::Transform& part = t.trapActiveElement->transform();
  BotView::Hazard h;
  h.kind = t.trapIndex;
  switch (t.trapIndex) {
    case 0: {
      h.part = part.position();
      const auto* sc = t.trapActiveElement->GetComponent<vx::SphereCollider>();
      h.radius = sc ? sc->radius * part.lossyScale().x : 0.75f;
      h.rate = t.xSpeed * s;
      h.limit = Trap::kSlideLimit;
      break;
    }
    case 1: {
      // Without the head there is nothing to hit, so the trap is left out of the view.
      if (!t.trap2ActiveHammerHead) return;
      vx::Transform& head = t.trap2ActiveHammerHead->transform();
      h.pivot = part.position();
      h.part = head.position();
      // Turning the arm does not change this length, so the planner can place the head at a later
      // angle from the pivot and the radius alone. A local offset of 2 at scale 1.5 gives an arm
      // of 3.
      h.radius = glm::length(head.localPosition() * part.lossyScale());
      const auto* bc = t.trap2ActiveHammerHead->GetComponent<vx::BoxCollider>();
      h.halfSize = bc ? bc->size.get().x * 0.5f * head.lossyScale().x : 0.8f;
      h.angle = SignedAngle(part.localEulerAngles().z);
      h.rate = t.zRotSpeed * s * 0.7f;
      h.limit = Trap::kSwingLimit;
      break;
    }
    case 2: {
      h.part = part.position();
      const auto* bc = t.trapActiveElement->GetComponent<vx::BoxCollider>();
      const vx::Vec3 sc = part.lossyScale();
      h.radius = bc ? bc->size.get().x * 0.5f * sc.x : 4.f;
      h.halfSize = bc ? bc->size.get().z * 0.5f * sc.z : 0.25f;
      h.angle = part.eulerAngles().y;
      // The minus sign makes the yaw run against the sign of zRotSpeed. No limit is set, since the
      // planner lets a spinner turn on without reversing.
      h.rate = t.zRotSpeed * s * -0.5f;
      break;
    }
    // An unknown kind must not reach the list: Plan::Predict treats whatever is neither 0 nor 1 as
    // a spinner.
    default: return;
  }
  v.hazards.push_back(h);
}

// The first match wins, so the order decides for an object with several of these components. Other
// is an answer too, and remembering it spares plain scenery the same five questions on the next
// look. The pointer does not own the component.
Observer::Known Classify(vx::GameObject& o) {
  if (auto* c = o.GetComponent<DynamicBox>()) return {Observer::Kind::Box, c};
  if (auto* c = o.GetComponent<Bin>()) return {Observer::Kind::Bin, c};
  if (auto* c = o.GetComponent<EnemyBlock>()) return {Observer::Kind::Block, c};
  if (auto* c = o.GetComponent<Counter>()) return {Observer::Kind::Gate, c};
  if (auto* c = o.GetComponent<Trap>()) return {Observer::Kind::Trap, c};
  return {Observer::Kind::Other, nullptr};
}

BotView Look(vx::Scene& scene, float horizon, std::unordered_map<std::uint64_t, Observer::Known>* memory) {
  BotView v;
  GameManager* gm = GameManager::Current;
  if (!gm) return v;
  LevelManager& lm = *gm->levelManager;
  PlayerManager& pm = *gm->playerManager;
  v.status = gm->status;
  v.level = lm.CurrentGameLevel();
  v.bonus = lm.IsBonusLevel();
  v.centre = pm.playersCenterPoint;
  // Falls back on the level's own figure while the game reports no forward speed.
  v.speed = gm->levelSpeed() > 0.f ? gm->levelSpeed() : lm.GamePointSpeedByLevel();
  v.fireInterval = v.bonus ? 0.15f : lm.FireRateLevelInterval();
  v.shotDamage = lm.PowerLevelDamage();
  // Turns a real-time wait into game seconds: 0.05 s at time scale 2 is 0.1 game seconds.
  v.boxRemoveSeconds = DynamicBox::kRemoveSeconds * scene.time().timeScale;
  v.crowd = static_cast<int>(pm.controlledPlayersList.size());
  for (Player* p : pm.controlledPlayersList) {
    // Such a player still counts in v.crowd, so runners can be shorter than the crowd, or empty.
    if (p->status != PlayerStatus::Running) continue;
    const vx::Vec3 o = p->positionMarginToCenter + p->randomDifPosition;
    // A timer below zero means the shot is already due; clamping it to 0 keeps the planner from
    // firing shots in the past.
    v.runners.push_back({{o.x, o.z}, std::max(p->lastFireTimer, 0.f)});
  }

  // Runners trail behind the centre and can still touch what the centre has passed. With the
  // centre at z 50 and a horizon of 30, things from 47 to 80 are kept.
  const float zMin = v.centre.z - 3.f;
  const float zMax = v.centre.z + horizon;
  auto inRange = [&](float z) { return z >= zMin && z <= zMax; };

  // The track builder's own container: no search by name.
  vx::GameObject* stacks = gm->groundManager ? gm->groundManager->Stacks : nullptr;
  if (!stacks) return v;
  auto visit = [&](vx::GameObject& o) {
    if (!o.activeInHierarchy()) return;
    Observer::Known k;
    if (memory) {
      auto [it, fresh] = memory->try_emplace(o.id());
      if (fresh) it->second = Classify(o);
      k = it->second;
    } else {
      k = Classify(o);
    }
    if (k.kind == Observer::Kind::Other) return;
    const vx::Vec3 p = o.transform().position();
    // Tested after the kind is known, so far objects are already remembered when they come into
    // range.
    if (!inRange(p.z)) return;
    switch (k.kind) {
      case Observer::Kind::Box: v.boxes.push_back({p}); break;
      case Observer::Kind::Bin: {
        auto* bin = static_cast<Bin*>(k.part);
        const vx::Vec2 h = HalfExtents(o);
        v.targets.push_back({p, h.x, h.y, bin->point, bin->isOccupied && bin->trappedPlayer, false});
        break;
      }
      case Observer::Kind::Block: {
        auto* block = static_cast<EnemyBlock*>(k.part);
        // A block with no points left is skipped, because the planner counts at least one hit for
        // each target and would still see an obstacle.
        if (block->point > 0.f) {
          const vx::Vec2 h = HalfExtents(o);
          v.targets.push_back({p, h.x, h.y, block->point, false, true});
        }
        break;
      }
      case Observer::Kind::Gate: AddGate(v, *static_cast<Counter*>(k.part), v.crowd); break;
      case Observer::Kind::Trap: AddHazard(v, *static_cast<Trap*>(k.part)); break;
      default: break;
    }
  };
  for (vx::Transform* c : stacks->transform().children()) {
    vx::GameObject& o = c->gameObject();
    if (!o.activeInHierarchy()) continue;
    visit(o);
    // Segments hold their boxes, bins and blocks one level down; bonus segments stand at z = 0.
    for (vx::Transform* cc : c->children()) visit(cc->gameObject());
  }
  return v;
}

}  // namespace

BotView Observe(vx::Scene& scene, float horizon) { return Look(scene, horizon, nullptr); }

// The bot:: prefix is needed: inside the class, plain Look would name this member and not the free
// function.
BotView Observer::Look(vx::Scene& scene, float horizon) { return bot::Look(scene, horizon, &kinds_); }

}  // namespace vexa::bot

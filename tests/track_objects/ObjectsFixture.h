#pragma once
// Track objects in a real level: runners, shots and targets from the game's own templates.
#include "crowd/Bullet.h"
#include "platform/physics/Collider.h"
#include "track/TrackFixture.h"

namespace vexa::testing {

class ObjectsFixture : public TrackFixture {
 protected:
  // A level in play with `runners` running runners and nothing else on the road near them.
  void PlayWithCrowd(int gameLevel, int runners) {
    level().SetHealthLevel(runners);
    Build(gameLevel);
    StartPlaying();
    ASSERT_EQ(crowd().controlledPlayersList.size(), static_cast<std::size_t>(runners));
  }
  vx::Collider& ColliderOf(vx::GameObject& obj) {
    auto* c = obj.GetComponent<vx::Collider>();
    EXPECT_NE(c, nullptr) << obj.name << " has no collider";
    return *c;
  }
  vx::Collider& ColliderOf(Player* p) { return ColliderOf(p->gameObject()); }
  Bullet* Shot(BulletType type, const vx::Vec3& at = vx::Vec3(0.f, 1.f, 0.f)) {
    vx::GameObject* obj = scene().Instantiate(crowd().bulletTemplate, vx::Vec3(0.f), vx::Identity());
    obj->transform().SetPosition(at);
    obj->transform().SetParent(crowd().BulletsContainer(), true);
    auto* b = obj->GetComponent<Bullet>();
    b->Init(type);
    return b;
  }
  Player* LastRunner() { return crowd().controlledPlayersList.back(); }
  std::size_t CrowdSize() { return crowd().controlledPlayersList.size(); }
  vx::GameObject* Make(const vx::Template& t, const vx::Vec3& at, float yaw = 0.f) {
    vx::GameObject* obj = scene().Instantiate(t, at, vx::EulerToQuat({0.f, yaw, 0.f}));
    obj->transform().SetParent(&stacks().transform(), true);
    return obj;
  }
};

}  // namespace vexa::testing

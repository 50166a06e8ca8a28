#pragma once
// A wooden block carrying an enemy shooter: friendly shots wear its points down, at 0 it breaks
// with its shooter and pays. A running runner who crashes into it dies; the block is unhurt.
#include "platform/core/Scene.h"

namespace vx {
class Label3D;
class Renderer;
struct Material;
}  // namespace vx

namespace vexa {

class Enemy;

class EnemyBlock : public vx::Behaviour {
 public:
  static constexpr float kFlashSeconds = 0.05f;

  vx::Label3D* pointText = nullptr;  // set by the template
  float point = 0.f;
  vx::Renderer* renderer1 = nullptr;
  vx::Renderer* renderer2 = nullptr;
  vx::Renderer* renderer3 = nullptr;
  const vx::Material* normalMat1 = nullptr;
  const vx::Material* normalMat2 = nullptr;
  const vx::Material* normalMat3 = nullptr;
  const vx::Material* dmgMat = nullptr;
  vx::Template enemyTemplate;
  Enemy* enemy = nullptr;

  void InitBlock(int point);
  void TakeDamage(float dmg);
  void RefreshPointText();
  void DestroyBlock();

  void Start() override;
  void OnTriggerEnter(vx::Collider& other) override;

 private:
  vx::Routine HitFlash();
};

}  // namespace vexa

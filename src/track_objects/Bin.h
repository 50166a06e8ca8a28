#pragma once
// A bin on the road: shots wear its points down, at 0 it breaks, pays and frees the runner
// trapped inside. A running runner who crashes into it dies and costs it one point.
#include "platform/core/Scene.h"

namespace vx {
class Label3D;
class Renderer;
struct Material;
}  // namespace vx

namespace vexa {

class Player;

class Bin : public vx::Behaviour {
 public:
  static constexpr float kFlashSeconds = 0.05f;
  static constexpr float kFirstBinPoint = 4.f;

  vx::Label3D* pointText = nullptr;  // set by the template; its object starts hidden
  float point = 0.f;
  bool isOccupied = false;
  const vx::Material* normalMat = nullptr;
  const vx::Material* dmgMat = nullptr;
  vx::Renderer* renderer = nullptr;
  Player* trappedPlayer = nullptr;

  void InitBin(bool occupied, bool isFirstBin = false);
  void ShowBinPoints();
  void TakeDamage(float dmg);
  void RefreshPointText();
  void DestroyBin();

  void Start() override;
  void OnTriggerEnter(vx::Collider& other) override;

 private:
  vx::Routine HitFlash();
};

}  // namespace vexa

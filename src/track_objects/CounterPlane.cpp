/*
 * Init gives a plane its operation, value, label and board colour, and TargetCount turns these
 * into a new crowd size. On the first runner's contact OnTriggerEnter spends the whole gate
 * through the shared Counter, records the crossing in the PlayerManager, then spawns or damages
 * runners to make up the difference.
 */
#include "track_objects/CounterPlane.h"

#include <cstdlib>
#include <string>

#include "crowd/Player.h"
#include "crowd/PlayerManager.h"
#include "game/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/Material.h"
#include "shared/LabelRanks.h"
#include "track_objects/Counter.h"

namespace vexa {

void CounterPlane::Awake() {
  if (vx::Transform* parent = transform().parent()) myCounter = parent->gameObject().GetComponent<Counter>();
  if (vx::Transform* t = transform().Find("PointText")) valueText = t->gameObject().GetComponent<vx::Label3D>();
}

void CounterPlane::Init(CountOperation op, int val) {
  operation = op;
  // A value passed in is used as it is; for Multiplication it must not be 0, since TargetCount
  // divides by it.
  if (val == kRandomValue) {
    vx::Random& rng = scene().random();
    do {
      // The upper bound is exclusive: additions run from -5 to 4, multiplications from -3 to 2,
      // and 0 is drawn again.
      value = op == CountOperation::Addition ? rng.Range(-5, 5) : rng.Range(-3, 3);
    } while (value == 0);
  } else {
    value = val;
  }
  const char* sign = nullptr;
  if (operation == CountOperation::Addition)
    sign = value > 0 ? "+" : "-";
  else
    sign = value > 0 ? "x" : "\xC3\xB7";  // the division sign
  // The sign is already in the prefix, hence the absolute value: -3 reads as minus 3 or as divided
  // by 3.
  if (valueText) valueText->text = std::string(sign).append(std::to_string(std::abs(value)));
  if (auto* r = gameObject().GetComponent<vx::Renderer>(); r && myCounter)
    r->material = value >= 1 ? myCounter->blueMat : myCounter->redMat;
}

int CounterPlane::TargetCount(int c) const {
  // A negative value divides and rounds down: 7 runners at -2 leave 7 / 2 = 3.
  if (operation == CountOperation::Multiplication) return value >= 1 ? c * value : c / -value;
  return c + value;
}

void CounterPlane::OnTriggerEnter(vx::Collider& other) {
  if (!other.gameObject().CompareTag("Player") || !myCounter || !myCounter->isActive) return;
  // Cleared before anything else, so later runners and the other plane find the gate spent.
  myCounter->isActive = false;
  GameManager* gm = GameManager::Current;
  PlayerManager& crowd = *gm->playerManager;
  // A spent gate's values have been read: they give way to the crowd's number from now on.
  for (CounterPlane* plane : {myCounter->leftPlane, myCounter->rightPlane})
    if (plane && plane->valueText) plane->valueText->yieldRank = kRankBackground;
  PlayerManager::GateCrossing& crossing = crowd.lastGate;
  ++crossing.count;
  crossing.text = valueText ? valueText->text : std::string();
  const auto* board = gameObject().GetComponent<vx::Renderer>();
  crossing.color = board && board->material ? vx::Vec4(vx::Vec3(board->material->baseColor), 1.f) : vx::Vec4(1.f);
  auto& list = crowd.controlledPlayersList;
  // Can ask for more than the crowd has: 2 runners at -5 give d = -5, and the loop below stops
  // when the list is empty.
  const int d = TargetCount(static_cast<int>(list.size())) - static_cast<int>(list.size());
  if (d >= 1) {
    crowd.SpawnPlayers(d);
    return;
  }
  // Both the list's end and its emptiness are read afresh each pass, because TakeDamage can shrink
  // it.
  for (int n = 0; n < -d && !list.empty(); ++n) {
    list.back()->TakeDamage(Player::kGateDamage, DamageCause::Gate);
    if (list.empty()) {
      gm->Lose();
      return;
    }
  }
}

}  // namespace vexa

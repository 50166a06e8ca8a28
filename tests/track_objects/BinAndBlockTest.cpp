// Bins and enemy blocks: points, hits, breaks and rewards, freed prisoners and crashes.
#include <cmath>
#include <set>

#include "crowd/Enemy.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/Renderer.h"
#include "track_objects/Bin.h"
#include "track_objects/EnemyBlock.h"
#include "track_objects/ObjectsFixture.h"

namespace vexa::testing {
namespace {

// Drives bins and enemy blocks by hand: a test makes a target, sets its points, then calls
// TakeDamage or passes a shot's or runner's collider straight to OnTriggerEnter, so no physics
// contact is needed. Both targets lose points, flash, and on breaking switch themselves off, pay
// gems and release their effect. They differ in who can hurt them: a bin loses points to enemy
// shots and crashing runners too, a block only to friendly shots. PlayWithCrowd comes first in
// tests that need runners, as points, crashes and losing depend on the crowd.
class BinAndBlockTest : public ObjectsFixture {
 protected:
  // A bin well away from the level's own objects.
  Bin& MakeBin(bool occupied, const vx::Vec3& at = {0.f, 0.f, 400.f}) {
    vx::GameObject* obj = Make(ground().binTemplate, at, 180.f);
    Bin& bin = *obj->GetComponent<Bin>();
    // The points a bin gets at creation can depend on the level and the random seed, so tests that
    // count hits overwrite bin.point afterwards.
    bin.InitBin(occupied, false);
    return bin;
  }
  EnemyBlock& MakeBlock(int point, const vx::Vec3& at = {0.f, 0.35f, 400.f}) {
    vx::GameObject* obj = Make(ground().enemyBlockTemplate, at);
    EnemyBlock& block = *obj->GetComponent<EnemyBlock>();
    block.InitBlock(point);
    return block;
  }
  vx::GameObject* Effect(vx::GameObject& owner) {
    // Finds the effect only while it still hangs on its owner. Breaking moves it under "Stacks",
    // so a test that needs it later must fetch it before the break.
    vx::Transform* t = owner.transform().Find("DestroyFX");
    return t ? &t->gameObject() : nullptr;
  }
  // A released effect is parked under "Stacks", switched on.
  int ReleasedEffects() {
    int n = 0;
    for (vx::GameObject* c : Children(stacks())) n += c->name == "DestroyFX" && c->activeSelf();
    return n;
  }
};

TEST_F(BinAndBlockTest, BinLabelShowsTheCeilingAndTheBinBreaksAtZeroOrBelow) {
  PlayWithCrowd(2, 1);
  Bin& bin = MakeBin(false);
  app->Frame();
  bin.point = 3.2f;
  bin.RefreshPointText();
  EXPECT_EQ(bin.pointText->text, "4");
  const char* after[] = {"3", "2", "1"};
  // Points run 3.2, 2.2, 1.2, 0.2 while the label shows the ceiling. At 0.2 the label reads 1 and
  // the bin still stands, so a fraction of a point costs one more full shot.
  for (const char* text : after) {
    Bullet* shot = Shot(BulletType::Friendly);
    bin.OnTriggerEnter(ColliderOf(shot->gameObject()));
    EXPECT_FALSE(shot->gameObject().activeSelf()) << "the shot is used up";
    EXPECT_EQ(bin.pointText->text, text);
    EXPECT_TRUE(bin.gameObject().activeSelf());
  }
  bin.OnTriggerEnter(ColliderOf(Shot(BulletType::Friendly)->gameObject()));
  EXPECT_NEAR(bin.point, -0.8f, 1e-5f);
  // The ceiling of -0.8 is negative zero, which must not show up as "-0".
  EXPECT_EQ(bin.pointText->text, "0");
  EXPECT_FALSE(bin.gameObject().activeSelf());
}

TEST_F(BinAndBlockTest, BinPointsAtCreation) {
  Build(1);
  std::vector<Bin*> bins{Named("Bin")[0]->GetComponent<Bin>()};
  for (vx::GameObject* row : Segments(StackType::Bin))
    for (vx::GameObject* c : Children(*row)) bins.push_back(c->GetComponent<Bin>());
  for (Bin* b : bins) EXPECT_EQ(b->point, 1.f) << "every bin of level 1 has one point";

  std::set<float> seen;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    Build(6, seed);
    EXPECT_EQ(Named("Bin")[0]->GetComponent<Bin>()->point, 4.f);
    for (vx::GameObject* row : Segments(StackType::Bin))
      for (vx::GameObject* c : Children(*row)) seen.insert(c->GetComponent<Bin>()->point);
  }
  // Read after the last level 6 build, so it belongs to that level. Comparing whole sets demands
  // both that no other value turned up and that all three did within the eight seeds; the opening
  // bin is left out because it has 4 points with every seed.
  const float r = static_cast<float>(level().ReferencePointByLevel());
  EXPECT_EQ(seen, (std::set<float>{std::ceil(r / 2.f), r, 2.f * r}));
}

TEST_F(BinAndBlockTest, ShownPointsGrowWithTheCrowd) {
  SetTuning("rc_bprbpc", 0.95f);
  for (const auto& [runners, expected] : {std::pair{11, 42.f}, std::pair{1, 4.f}, std::pair{2, 7.8f}}) {
    PlayWithCrowd(2, runners);
    Bin& bin = MakeBin(false);
    bin.point = 4.f;
    // Each runner beyond the first adds 0.95 of the original points: 4 + 0.95 * 10 * 4 = 42 for
    // eleven runners, 4 + 3.8 = 7.8 for two, and no change for one.
    bin.ShowBinPoints();
    EXPECT_FLOAT_EQ(bin.point, expected) << runners << " runners";
    EXPECT_TRUE(bin.pointText->gameObject().activeSelf());
  }
}

TEST_F(BinAndBlockTest, BreakingAnOccupiedBinPaysOnceAndLetsThePrisonerFall) {
  PlayWithCrowd(2, 3);
  Bin& bin = MakeBin(true);
  app->Frame();
  Player* prisoner = bin.trappedPlayer;
  ASSERT_NE(prisoner, nullptr);
  EXPECT_EQ(prisoner->status, PlayerStatus::Trapped);
  EXPECT_NEAR(prisoner->transform().position().y, 2.15f, 1e-5f);
  const vx::Vec3 where = prisoner->transform().position();
  bin.point = 1.f;
  bin.TakeDamage(1.f);

  EXPECT_FALSE(bin.gameObject().activeSelf());
  EXPECT_EQ(level().binEarnedCount, 1);
  EXPECT_FLOAT_EQ(level().CollectedGemCount, 2.f * level().EarnMultiplier());
  EXPECT_EQ(prisoner->status, PlayerStatus::Falling);
  EXPECT_TRUE(prisoner->gameObject().activeInHierarchy());
  // The prisoner must leave the bin's hierarchy, or it would be switched off together with the
  // bin. Its world position has to survive the change of parent, so that it falls from where it
  // stood.
  EXPECT_EQ(prisoner->transform().parent(), crowd().PolicesContainer());
  EXPECT_EQ(prisoner->transform().position(), where);
  EXPECT_EQ(ReleasedEffects(), 1);

  bin.DestroyBin();  // a second break finds no effect and pays nothing
  EXPECT_EQ(level().binEarnedCount, 1);

  Bin& empty = MakeBin(false, {2.f, 0.f, 400.f});
  empty.TakeDamage(empty.point);
  EXPECT_EQ(level().binEarnedCount, 2);
  // The freed prisoner is still falling and no frame has run, so it does not count as a runner
  // yet.
  EXPECT_EQ(crowd().controlledPlayersList.size(), 3u);
}

TEST_F(BinAndBlockTest, EveryShotHurtsABinButOnlyFriendlyShotsHurtABlock) {
  PlayWithCrowd(2, 1);
  Bin& bin = MakeBin(false);
  EnemyBlock& block = MakeBlock(5, {4.f, 0.35f, 400.f});
  app->Frame();
  bin.point = 5.f;
  Bullet* enemyShot = Shot(BulletType::Enemy);
  bin.OnTriggerEnter(ColliderOf(enemyShot->gameObject()));
  EXPECT_EQ(bin.point, 4.f);
  EXPECT_FALSE(enemyShot->gameObject().activeSelf());

  Bullet* passing = Shot(BulletType::Enemy);
  // The block must leave both its points and the shot alone, unlike the bin above, which used an
  // enemy shot up.
  block.OnTriggerEnter(ColliderOf(passing->gameObject()));
  EXPECT_EQ(block.point, 5.f);
  EXPECT_TRUE(passing->gameObject().activeSelf()) << "an enemy shot passes the block";
  Bullet* friendly = Shot(BulletType::Friendly);
  block.OnTriggerEnter(ColliderOf(friendly->gameObject()));
  EXPECT_EQ(block.point, 4.f);
  EXPECT_EQ(block.pointText->text, "4");
  EXPECT_FALSE(friendly->gameObject().activeSelf());
}

TEST_F(BinAndBlockTest, HitFlashLastsFiftyMillisecondsOfRealTime) {
  PlayWithCrowd(2, 1);
  Bin& bin = MakeBin(false);
  EnemyBlock& block = MakeBlock(9, {4.f, 0.35f, 400.f});
  app->Frame();
  bin.point = 9.f;
  // At a tenth of normal speed the 0.07 s run below is only 0.007 s of game time. A flash timed by
  // the game clock would still be showing at the end.
  scene().time().timeScale = 0.1f;  // real time, not game time
  bin.TakeDamage(1.f);
  block.TakeDamage(1.f);
  EXPECT_EQ(bin.renderer->material, bin.dmgMat);
  for (vx::Renderer* r : {block.renderer1, block.renderer2, block.renderer3}) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->material, block.dmgMat);
  }
  app->RunForRealtime(0.04);
  EXPECT_EQ(bin.renderer->material, bin.dmgMat);
  app->RunForRealtime(0.03);
  EXPECT_EQ(bin.renderer->material, bin.normalMat);
  EXPECT_EQ(block.renderer1->material, block.normalMat1);
  EXPECT_EQ(block.renderer2->material, block.normalMat2);
  EXPECT_EQ(block.renderer3->material, block.normalMat3);
}

TEST_F(BinAndBlockTest, RunningRunnersDieCrashingIntoTargetsAndOthersPass) {
  PlayWithCrowd(2, 4);
  Bin& bin = MakeBin(true);
  EnemyBlock& block = MakeBlock(5, {4.f, 0.35f, 400.f});
  app->Frame();
  bin.point = 5.f;

  // The bin's own prisoner, and runners that are not running, change nothing.
  bin.OnTriggerEnter(ColliderOf(bin.trappedPlayer));
  // A dancing runner must pass through both targets unharmed. It is set back to Running afterwards
  // and stays at index 0, so the crashes below take other runners.
  Player* idle = crowd().controlledPlayersList[0];
  idle->status = PlayerStatus::Dancing;
  bin.OnTriggerEnter(ColliderOf(idle));
  block.OnTriggerEnter(ColliderOf(idle));
  EXPECT_EQ(bin.point, 5.f);
  EXPECT_EQ(CrowdSize(), 4u);
  idle->status = PlayerStatus::Running;

  Player* a = crowd().controlledPlayersList[1];
  bin.OnTriggerEnter(ColliderOf(a));
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_EQ(CrowdSize(), 3u);
  EXPECT_EQ(bin.point, 4.f);

  // The first crash removed its runner from the list, so index 1 now holds a different one.
  Player* b = crowd().controlledPlayersList[1];
  block.OnTriggerEnter(ColliderOf(b));
  EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_EQ(CrowdSize(), 2u);
  // A crash costs the bin a point but the block none; the runner dies either way. The two effects
  // counted next are the runners' own, since neither target broke.
  EXPECT_EQ(block.point, 5.f);
  EXPECT_EQ(ReleasedEffects(), 2);
  EXPECT_EQ(gm().status, GameStatus::Playing);
}

TEST_F(BinAndBlockTest, ACrashThatBreaksTheBinFreesItsPrisoner) {
  PlayWithCrowd(2, 2);
  Bin& bin = MakeBin(true);
  app->Frame();
  bin.point = 1.f;
  Player* prisoner = bin.trappedPlayer;
  // The crash takes the last point, 1 - 1 = 0, so the bin breaks just as it would from a shot. The
  // second runner keeps the level from being lost.
  bin.OnTriggerEnter(ColliderOf(crowd().controlledPlayersList[0]));
  EXPECT_FALSE(bin.gameObject().activeSelf());
  EXPECT_EQ(prisoner->status, PlayerStatus::Falling);
}

TEST_F(BinAndBlockTest, LastRunnerCrashingLosesTheLevel) {
  for (const bool intoBin : {true, false}) {
    PlayWithCrowd(2, 1);
    Bin& bin = MakeBin(false);
    EnemyBlock& block = MakeBlock(5, {4.f, 0.35f, 400.f});
    // Five points keep the bin from breaking, so the loss comes from the crowd running out and not
    // from the target. PlayWithCrowd starts a new level on each pass, which clears the Lose status
    // of the pass before.
    bin.point = 5.f;
    Player* last = crowd().controlledPlayersList[0];
    if (intoBin)
      bin.OnTriggerEnter(ColliderOf(last));
    else
      block.OnTriggerEnter(ColliderOf(last));
    EXPECT_EQ(gm().status, GameStatus::Lose) << (intoBin ? "bin" : "block");
  }
}

TEST_F(BinAndBlockTest, BlockCarriesItsShooterAndBreaksOnce) {
  PlayWithCrowd(2, 1);
  EnemyBlock& block = MakeBlock(2);
  app->Frame();
  ASSERT_NE(block.enemy, nullptr);
  EXPECT_TRUE(block.enemy->transform().IsChildOf(block.transform()));
  EXPECT_NEAR(glm::length(block.enemy->transform().localPosition() - vx::Vec3(0.f, 0.f, 0.4f)), 0.f, 1e-5f);
  // Fetched while the shooter still owns it, because the break hands it over to "Stacks".
  vx::GameObject* shooterFx = Effect(block.enemy->gameObject());
  ASSERT_NE(shooterFx, nullptr);

  block.TakeDamage(1.f);
  EXPECT_TRUE(block.gameObject().activeSelf());
  block.TakeDamage(1.f);
  EXPECT_FALSE(block.gameObject().activeSelf());
  // Block and shooter count as one enemy: a single reward of 5 times the multiplier, although both
  // release an effect.
  EXPECT_EQ(level().enemyEarnedCount, 1);
  EXPECT_FLOAT_EQ(level().CollectedGemCount, 5.f * level().EarnMultiplier());
  EXPECT_TRUE(shooterFx->activeSelf());
  EXPECT_EQ(ReleasedEffects(), 2);  // the block's and the shooter's
  block.TakeDamage(1.f);
  // Without that guard the points would drop to -1 and the block would pay a second time.
  EXPECT_EQ(block.point, 0.f) << "a broken block ignores hits";
  EXPECT_EQ(level().enemyEarnedCount, 1);
}

}  // namespace
}  // namespace vexa::testing

// What the collectors put in the draw list: labels that give way or are out of reach, characters
// in the pose their animator reached, and models on screens.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/render/collect/SceneCollector.h"
#include "platform/render/collect/UiCollector.h"
#include "platform/render/components/Animator.h"
#include "platform/render/components/Label3D.h"
#include "platform/render/components/Renderer.h"
#include "platform/render/scene/CharacterRig.h"
#include "platform/render/scene/Mesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ModelView.h"

namespace vx {
namespace {

// The scene is a member, so it outlives the locals of a test body: what its components point to,
// such as a look or a material, must last until the fixture is gone. The camera set here sits at z
// = -10, so a label at z = 10 straight ahead is 20 away from it.
class Collect : public testing::Test {
 protected:
  Scene scene;
  Collect() {
    GameObject& cam = scene.CreateObject("Camera");
    cam.transform().SetPosition({0.f, 2.f, -10.f});
    scene.SetMainCamera(&cam.AddComponent<SceneCamera>());
  }
  // Gives back the component itself, so a test can set rank, reach or outline on it before
  // collecting. The text doubles as the object's name and is what the tests look labels up by.
  Label3D& LabelAt(const char* text, Vec3 at) {
    GameObject& o = scene.CreateObject(text);
    o.transform().SetPosition(at);
    auto& l = o.AddComponent<Label3D>();
    l.text = text;
    return l;
  }
  // Takes a new collector and an empty list on each call, so nothing collected earlier can show up
  // in a later result; what must survive between two calls has to be kept outside both.
  RenderList World() {
    RenderList list;
    SceneCollector().Collect(scene, list);
    return list;
  }
};

TEST_F(Collect, ALabelThatYieldsGivesWayWhereItWouldCoverAnother) {
  LabelAt("+10", {0.f, 2.f, 10.f});                // the gate value, outlined
  // Seen from the camera at height 2, this label is off centre by 0.2 / 22 and 0.1 / 22, about
  // 0.009 and 0.005, so it falls on the first one. The label at x = -6 is off by about 0.27 and
  // overlaps nothing.
  LabelAt("64", {0.2f, 2.1f, 12.f}).yieldRank = 1;  // points right behind it on screen
  LabelAt("18", {-6.f, 2.f, 12.f}).yieldRank = 1;   // points well clear of it
  const RenderList list = World();
  int gate = 0, covered = 0, clear = 0;
  for (const TextLabel3D& l : list.labels) {
    // Adding the comparison counts matching entries, so a label listed twice fails the test just
    // as a lost one does.
    gate += l.text == "+10";
    covered += l.text == "64";
    clear += l.text == "18";
    EXPECT_FALSE(l.text.empty()) << "every kept copy keeps its text";
  }
  EXPECT_EQ(gate, 1);
  EXPECT_EQ(covered, 0);
  EXPECT_EQ(clear, 1);
}

TEST_F(Collect, LabelsGiveWayToLowerRanksOnly) {
  struct Case {
    const char* what;
    // A always stands nearer the camera than B, 20 against about 21. With ranks 2 and 1 the nearer
    // label is the one dropped: rank decides, not depth.
    int front, behind;  // ranks of a label and of one overlapping it on screen
    bool frontKept, behindKept;
  };
  const Case cases[] = {
      {"rank 1 gives way to rank 0", 0, 1, true, false},
      {"rank 2 gives way to rank 1", 1, 2, true, false},
      {"rank 1 stays over rank 2", 2, 1, false, true},
      {"equal ranks both stay", 1, 1, true, true},
      {"rank 0 never gives way", 1, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own scene; labels left from the case before would overlap the new pair
    // and be counted with it.
    Scene local;
    GameObject& cam = local.CreateObject("Camera");
    cam.transform().SetPosition({0.f, 2.f, -10.f});
    local.SetMainCamera(&cam.AddComponent<SceneCamera>());
    auto add = [&](const char* text, Vec3 at, int rank) {
      GameObject& o = local.CreateObject(text);
      o.transform().SetPosition(at);
      auto& l = o.AddComponent<Label3D>();
      l.text = text;
      l.yieldRank = rank;
    };
    add("A", {0.f, 2.f, 10.f}, c.front);
    add("B", {0.1f, 2.1f, 11.f}, c.behind);
    RenderList list;
    SceneCollector().Collect(local, list);
    int a = 0, b = 0;
    for (const TextLabel3D& l : list.labels) a += l.text == "A", b += l.text == "B";
    EXPECT_EQ(a, c.frontKept ? 1 : 0);
    EXPECT_EQ(b, c.behindKept ? 1 : 0);
  }
}

TEST_F(Collect, LabelsOverTheSceneComeLastFarToNear) {
  // Created out of order on purpose of the check: the distances along the view are 30 for mid, 18
  // for near and 50 for far, so neither creation order nor its reverse gives far, mid, near. The
  // plain label is the nearest at 15 and still has to come first.
  LabelAt("mid", {0.f, 2.f, 20.f}).onTop = true;
  LabelAt("plain", {0.f, 4.f, 5.f});
  LabelAt("near", {3.f, 2.f, 8.f}).onTop = true;
  LabelAt("far", {-3.f, 2.f, 40.f}).onTop = true;
  const RenderList list = World();
  // Must stop the test on a mismatch, since the lines below index up to entry 3.
  ASSERT_EQ(list.labels.size(), 4u);
  EXPECT_EQ(list.labels[0].text, "plain");
  EXPECT_TRUE(list.labels[0].depthTest);
  const char* order[] = {"far", "mid", "near"};
  for (std::size_t g = 0; g < 3; ++g) {
    EXPECT_EQ(list.labels[1 + g].text, order[g]) << g;
    EXPECT_FALSE(list.labels[1 + g].depthTest) << "drawn over the meshes";
  }
}

// The ring goes with the label itself, in the label's outline colour; a label on a plate has none.
TEST_F(Collect, ALabelCarriesItsOutlineUnlessItStandsOnAPlate) {
  Label3D& ringed = LabelAt("ringed", {0.f, 2.f, 10.f});
  ringed.outline = {0.1f, 0.2f, 0.3f, 0.6f};
  Label3D& plated = LabelAt("plated", {4.f, 2.f, 10.f});
  plated.plate = {1.f, 1.f, 1.f, 1.f};
  // Clears the outline without adding a plate, so a missing ring is checked for both reasons.
  LabelAt("bare", {-4.f, 2.f, 10.f}).outline = Vec4(0.f);
  const RenderList list = World();
  ASSERT_EQ(list.labels.size(), 3u);
  for (const TextLabel3D& l : list.labels) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(l.color, Vec4(1.f)) << "the letters keep their own colour";
    EXPECT_EQ(l.outline, l.text == "ringed" ? Vec4(0.1f, 0.2f, 0.3f, 0.6f) : Vec4(0.f));
  }
}

TEST_F(Collect, ALabelBeyondItsReachIsLeftOut) {
  LabelAt("near", {0.f, 2.f, 20.f}).maxDistance = 42.f;
  LabelAt("far", {0.f, 2.f, 60.f}).maxDistance = 42.f;
  LabelAt("always", {0.f, 8.f, 60.f});
  int near = 0, far = 0, always = 0;
  // The loop binds to a member of the returned list, which keeps the whole temporary list alive
  // until the loop ends.
  for (const TextLabel3D& l : World().labels) {
    near += l.text == "near";
    far += l.text == "far";
    always += l.text == "always";
  }
  // Asks for at least one entry, not exactly one, so the test does not fix how many entries a
  // label yields. The near label is 30 away, within its 42; the far one is 70 away, and so is the
  // last, which sets no limit.
  EXPECT_GT(near, 0);
  EXPECT_EQ(far, 0);
  EXPECT_GT(always, 0);
}

// The pose comes from the state the animator's graph reached, whatever its parameters are called;
// a state not named after one of the rig's poses stands idle.
TEST_F(Collect, ACharacterTakesThePoseItsAnimatorGraphReached) {
  GameObject& o = scene.CreateObject("Figure");
  o.transform().SetPosition({0.f, 0.f, 5.f});
  auto& anim = o.AddComponent<Animator>();
  anim.transitions = {{"", "cheer", true, "Dance"}, {"", "cheer", false, "Wave"}, {"", "go", true, "Run"}};
  static const CharacterLook look;
  // The renderer sits on a child while the animator is on its parent, so the pose has to be found
  // across the hierarchy. The look is static because the renderer keeps its address.
  scene.CreateObject("Body", &o.transform()).AddComponent<CharacterRenderer>().look = &look;
  // Collects afresh and returns the world matrix of each instance. No frame runs between calls, so
  // equal poses can be compared exactly.
  auto parts = [&] {
    std::vector<glm::mat4> m;
    for (const MeshInstance& i : World().instances) m.push_back(i.world);
    return m;
  };
  const auto idle = parts();
  ASSERT_FALSE(idle.empty());
  anim.SetBool("cheer", true);
  const auto dance = parts();
  EXPECT_EQ(anim.state, "Dance");
  EXPECT_NE(dance, idle);
  anim.SetBool("cheer", false);
  // Read straight after the call, with no frame or collection between: setting the parameter takes
  // the transition at once.
  EXPECT_EQ(anim.state, "Wave");
  EXPECT_EQ(parts(), idle) << "no such pose: idle";
  // cheer is still false here, so the condition that led to Wave holds as well; the pose differs
  // from idle only if go takes the animator on to Run.
  anim.SetBool("go", true);
  EXPECT_NE(parts(), idle);
  EXPECT_NE(parts(), dance);
}

// A mesh made on its first draw is made once, when something is collected, and never before.
int madeCount = 0;
// Counts calls, not meshes: the static cube is built on the first call and its address stays the
// same, which lets the test compare pointers.
const Mesh& MakeCounted() {
  static const Mesh cube = meshes::Box();
  ++madeCount;
  return cube;
}

TEST_F(Collect, AMeshMadeOnItsFirstDrawIsMadeOnceAndOnlyWhenDrawn) {
  static const Material mat{{1.f, 1.f, 1.f, 1.f}};
  // The counter is global to the file, so a repeated run in the same process would otherwise start
  // from the old count.
  madeCount = 0;
  GameObject& o = scene.CreateObject("Street");
  o.transform().SetPosition({0.f, 0.f, 10.f});
  o.AddComponent<MeshRenderer>(nullptr, &mat).makeMesh = &MakeCounted;
  scene.Frame(0.02);
  EXPECT_EQ(madeCount, 0) << "a frame without drawing makes nothing";
  for (int i = 0; i < 2; ++i) {
    const RenderList list = World();
    ASSERT_EQ(list.instances.size(), 1u);
    // This comparison calls the maker too and raises the count by one per round. Two rounds plus
    // the single call while collecting give 3; a maker called at every collection would give 4.
    EXPECT_EQ(list.instances[0].mesh, &MakeCounted());
  }
  EXPECT_EQ(madeCount, 3) << "made once for both collections, and asked twice by this test";
}

TEST_F(Collect, AModelViewBecomesAnOverlayBetweenTheUiItemsAroundIt) {
  static const Mesh cube = meshes::Box();
  static const Material mat{{1.f, 1.f, 1.f, 1.f}};
  GameObject& stage = scene.CreateObject("Stage");
  stage.transform().SetPosition({5000.f, 50.f, 0.f});
  // The material is white, so the grey tint expected further down can come only from the view.
  scene.CreateObject("Part", &stage.transform()).AddComponent<MeshRenderer>(&cube, &mat);
  GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<Panel>().Stretch();
  root.AddComponent<Canvas>();
  auto& under = scene.CreateObject("Under", &root.transform()).AddComponent<Panel>();
  under.color = {0.f, 0.f, 1.f, 1.f};
  auto& view = scene.CreateObject("View", &root.transform()).AddComponent<ModelView>();
  view.stage = &stage;
  view.tint = {0.5f, 0.5f, 0.5f, 1.f};
  view.Place({0.5f, 0.5f}, {0.f, 0.f}, {400.f, 400.f});
  auto& over = scene.CreateObject("Over", &root.transform()).AddComponent<Panel>();
  over.color = {0.f, 1.f, 0.f, 1.f};
  RenderList list;
  UiCollector().Collect(scene, list);
  ASSERT_EQ(list.overlays.size(), 1u);
  const UiOverlay& ov = list.overlays[0];
  EXPECT_EQ(ov.beforeUi, 1u) << "after the panel under it, before the one over it";
  // Just the two coloured panels count: neither the stretched panel on the canvas root nor the
  // view itself adds an item, which is why the overlay's position is 1.
  EXPECT_EQ(list.ui.size(), 2u);
  ASSERT_EQ(ov.instances.size(), 1u);
  EXPECT_EQ(ov.instances[0].tint, glm::vec4(0.5f, 0.5f, 0.5f, 1.f));
  EXPECT_FLOAT_EQ(ov.rect.w, 400.f);
  // The world pass leaves the stage to the screen; it is simply too far away to be in view,
  // and the stage switched off shows nowhere.
  stage.SetActive(false);
  // Needs a new list, as the first one still holds its overlay. With the stage off the overlay
  // itself must be gone, not merely left without instances.
  RenderList again;
  UiCollector().Collect(scene, again);
  EXPECT_TRUE(again.overlays.empty());
}

// Big light text is ringed so it reads over the bright world, once, as one item; other text gets a
// soft drop shadow instead.
TEST_F(Collect, LightScreenTextIsRingedAndTheRestShadowed) {
  struct Case {
    const char* what;
    float size;
    Vec4 color;
    bool ringed;
  };
  // Each later row changes one property of the first, so a failure names the condition at fault:
  // colour, size or opacity.
  const Case cases[] = {
      {"big and light", 80.f, {1.f, 1.f, 1.f, 1.f}, true},
      {"big and dark", 80.f, {0.1f, 0.1f, 0.2f, 1.f}, false},
      {"light but small", 30.f, {1.f, 1.f, 1.f, 1.f}, false},
      {"light, fading out", 80.f, {1.f, 1.f, 1.f, 0.4f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene local;
    GameObject& root = local.CreateObject("Canvas");
    root.AddComponent<Panel>().Stretch();
    root.AddComponent<Canvas>();
    auto& label = local.CreateObject("Text", &root.transform()).AddComponent<Label>();
    label.text = "PLAY";
    label.fontSize = c.size;
    label.color = c.color;
    RenderList list;
    UiCollector().Collect(local, list);
    ASSERT_EQ(list.ui.size(), 1u) << "one item, whatever its outline";
    const UiItem& it = list.ui[0];
    EXPECT_EQ(it.color, c.color);
    EXPECT_EQ(it.outlineColor.w > 0.f, c.ringed);
    EXPECT_EQ(it.shadowColor.w > 0.f, !c.ringed);
    // The ring's opacity follows the text's: the ringed row has alpha 1, giving 0.5 * 1 = 0.5. The
    // row with alpha 0.4 expects 0, not 0.2, because fading text gets the shadow.
    EXPECT_FLOAT_EQ(it.outlineColor.w, c.ringed ? 0.5f * c.color.w : 0.f);
  }
}

}  // namespace
}  // namespace vx

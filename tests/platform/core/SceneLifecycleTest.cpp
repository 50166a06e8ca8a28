// Creation, start, frame order, activation, deferred destroys and lookups.
#include <gtest/gtest.h>

#include <utility>

#include "platform/core/CoreTestSupport.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneCamera.h"

namespace {

using vx::GameObject;
using vx::Scene;
using vxtest::Journal;
using vxtest::MakeProbe;
using vxtest::Probe;

using Lines = std::vector<std::string>;

TEST(SceneLifecycle, InstantiateWakesTheWholeTreeAtOnceParentFirst) {
  Journal j;
  Scene scene;
  // A count the hook cannot produce here, so a hook that never ran is told apart from one that saw
  // no children.
  std::size_t childrenSeenInAwake = 99;
  // Waking is held back until the template returns. That is why onAwake can still be set after
  // MakeProbe has added the component; outside a template Awake would already have run.
  vx::Template t = [&](Scene& s) {
    Probe& root = MakeProbe(s, j, "root");
    root.onAwake = [&] { childrenSeenInAwake = root.transform().childCount(); };
    MakeProbe(s, j, "child", &root.gameObject());
    return &root.gameObject();
  };
  GameObject* obj = scene.Instantiate(t, vx::Vec3(1.f, 2.f, 3.f));
  ASSERT_NE(obj, nullptr);
  // Awake runs inside Instantiate, after the whole tree is built and placed.
  EXPECT_EQ(j.lines, (Lines{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
  EXPECT_EQ(childrenSeenInAwake, 1u);
  vxtest::ExpectNear(obj->transform().position(), {1.f, 2.f, 3.f});

  j.Clear();
  scene.Frame(0.02);  // exactly one fixed step
  // Each Start in the scene comes before the first fixed step, and each stage visits the parent
  // before the child.
  EXPECT_EQ(j.lines, (Lines{"root.Start", "child.Start", "root.FixedUpdate", "child.FixedUpdate",
                            "root.Update", "child.Update"}));
  j.Clear();
  scene.Frame(0.02);
  EXPECT_EQ(j.Count("root.Start"), 0u);
  EXPECT_EQ(j.Count("root.Update"), 1u);
}

TEST(SceneLifecycle, ObjectsBuiltInsideATemplateWakeWithIt) {
  Journal j;
  Scene scene;
  vx::Template inner = [&](Scene& s) { return &MakeProbe(s, j, "inner").gameObject(); };
  vx::Template outer = [&](Scene& s) {
    GameObject& root = MakeProbe(s, j, "outer").gameObject();
    s.Instantiate(inner, vx::Vec3(0.f), vx::Identity(), &root.transform());  // nested, as a child
    // This copy is not below the outer root, so waking only the returned tree would miss it.
    s.Instantiate(inner, vx::Vec3(5.f, 0.f, 0.f));                           // nested, as its own root
    return &root;
  };
  scene.Instantiate(outer);
  EXPECT_EQ(j.Count("outer.Awake"), 1u);
  // Two copies and two calls: neither was woken by its own nested Instantiate and then again with
  // the outer one.
  EXPECT_EQ(j.Count("inner.Awake"), 2u);
  scene.Frame(0.02);
  EXPECT_EQ(j.Count("inner.Start"), 2u);
  EXPECT_EQ(j.Count("inner.Update"), 2u);
}

TEST(SceneLifecycle, InactiveObjectsWakeWhenFirstActivated) {
  Journal j;
  Scene scene;
  vx::Template t = [&](Scene& s) {
    GameObject& root = MakeProbe(s, j, "root").gameObject();
    Probe& hidden = MakeProbe(s, j, "hidden", &root);
    // Switched off while waking is still held back, so it has had no Awake when the template
    // returns.
    hidden.gameObject().SetActive(false);
    MakeProbe(s, j, "below", &hidden.gameObject());  // active itself, but under an inactive parent
    return &root;
  };
  GameObject* root = scene.Instantiate(t);
  EXPECT_EQ(j.Count("hidden.Awake"), 0u);
  EXPECT_EQ(j.Count("below.Awake"), 0u);
  scene.RunFor(0.1);
  EXPECT_TRUE(j.With("hidden.").empty());
  EXPECT_TRUE(j.With("below.").empty());

  GameObject* hidden = &root->transform().GetChild(0)->gameObject();
  j.Clear();
  hidden->SetActive(true);
  // Activation wakes the branch within the call, parent first. The child below is woken too, since
  // it was active itself and only its parent held it back.
  EXPECT_EQ(j.lines, (Lines{"hidden.Awake", "hidden.OnEnable", "below.Awake", "below.OnEnable"}));
  j.Clear();
  scene.Frame(0.02);
  // Start comes before that behaviour's first fixed update and update.
  EXPECT_LT(j.IndexOf("hidden.Start"), j.IndexOf("hidden.FixedUpdate"));
  EXPECT_LT(j.IndexOf("below.Start"), j.IndexOf("below.Update"));
}

TEST(SceneLifecycle, DeactivationStopsCallbacksWithoutWakingAgain) {
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  scene.Frame(0.02);
  j.Clear();
  p.gameObject().SetActive(false);
  // The callback comes from within SetActive, without waiting for a frame.
  EXPECT_EQ(j.lines, Lines{"p.OnDisable"});
  scene.RunFor(0.5);
  EXPECT_EQ(j.lines, Lines{"p.OnDisable"});
  p.gameObject().SetActive(true);
  scene.Frame(0.02);
  // The journal was not cleared, so the earlier OnDisable is still in front. Coming back brings
  // OnEnable but no second Awake or Start.
  EXPECT_EQ(j.lines, (Lines{"p.OnDisable", "p.OnEnable", "p.FixedUpdate", "p.Update"}));
  // A disabled component on an active object is skipped too.
  j.Clear();
  p.SetEnabled(false);
  scene.Frame(0.02);
  EXPECT_EQ(j.lines, Lines{"p.OnDisable"});
}

// The loops visit only live behaviours, yet keep creation order through every switch made
// while they run: one switched back on behind the loop's place waits for the next step and then
// keeps its place, one switched off before its turn is skipped, a new one waits for its Start.
TEST(SceneLifecycle, StepsVisitLiveBehavioursInCreationOrderThroughSwitches) {
  Journal j;
  Scene scene;
  // Equal to the frame length used below, so each Frame runs one fixed step.
  scene.time().fixedDeltaTime = 0.02f;
  MakeProbe(scene, j, "a");
  Probe& b = MakeProbe(scene, j, "b");
  Probe& c = MakeProbe(scene, j, "c");
  Probe& d = MakeProbe(scene, j, "d");
  scene.Frame(0.02);
  b.gameObject().SetActive(false);
  bool once = false;
  c.onFixedUpdate = [&] {
    // Reads the flag and clears it in one go, so the switches happen in a single step. Repeated,
    // they would create another e each time and turn d off again.
    if (!std::exchange(once, false)) return;
    // The loop stands at c here: b lies behind it, d is still ahead, and e is new and has not had
    // its Start.
    b.gameObject().SetActive(true);
    d.SetEnabled(false);
    MakeProbe(scene, j, "e");
  };
  auto fixedLines = [&] {
    j.Clear();
    scene.Frame(0.02);
    Lines got;
    for (const auto& l : j.lines)
      if (l.find("FixedUpdate") != std::string::npos) got.push_back(l);
    return got;
  };
  // The flag is not set yet, so this is the plain case with b inactive.
  EXPECT_EQ(fixedLines(), (Lines{"a.FixedUpdate", "c.FixedUpdate", "d.FixedUpdate"}));
  once = true;
  // In the step that makes the switches, d is dropped before its turn, while b and e do not join
  // in yet.
  EXPECT_EQ(fixedLines(), (Lines{"a.FixedUpdate", "c.FixedUpdate"}));
  // b returns to its place between a and c, not to the end of the list, and e now runs after its
  // Start.
  EXPECT_EQ(fixedLines(), (Lines{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "e.FixedUpdate"}));
  d.SetEnabled(true);
  // d was switched on between frames, so it takes part at once, ahead of the later e.
  EXPECT_EQ(fixedLines(),
            (Lines{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "d.FixedUpdate", "e.FixedUpdate"}));
}

TEST(SceneLifecycle, StartRunsOnlyOnceActiveAtAFrame) {
  // Deactivated between Awake and its first frame: Start waits until it is back.
  Journal j;
  Scene scene;
  Probe& p = MakeProbe(scene, j, "p");
  // Awake has already run inside MakeProbe; only Start is still due.
  p.gameObject().SetActive(false);
  scene.RunFor(0.1);
  EXPECT_EQ(j.Count("p.Start"), 0u);
  p.gameObject().SetActive(true);
  scene.Frame(0.02);
  EXPECT_EQ(j.Count("p.Start"), 1u);
  scene.RunFor(0.1);
  EXPECT_EQ(j.Count("p.Start"), 1u);
}

// Records where the physics module is called and which object a press hits.
class FakePhysics : public vx::PhysicsStepper {
 public:
  // The hit is a reference to the test's pointer, so the target can be chosen after this object
  // has been handed to the scene. That pointer must still exist whenever a frame casts a ray.
  FakePhysics(Journal& j, GameObject*& hit) : journal_(j), hit_(hit) {}
  void Step(float dt) override {
    // Seconds become whole milliseconds. Adding a half rounds to nearest, as a step of 0.02 that
    // came out just below 20 would otherwise be cut to 19.
    journal_.Add("physics " + std::to_string(static_cast<int>(dt * 1000.f + 0.5f)));
  }
  // Ray and distance are ignored, so each cast reports the chosen object, or none while the
  // pointer is null.
  GameObject* Raycast(const vx::Ray&, float) override { return hit_; }

 private:
  Journal& journal_;
  GameObject*& hit_;
};

TEST(SceneLifecycle, FrameRunsItsStagesInOrder) {
  Journal j;
  Scene scene;
  GameObject* hit = nullptr;
  scene.SetPhysics(std::make_unique<FakePhysics>(j, hit));
  auto& camObj = scene.CreateObject("Main Camera");
  scene.SetMainCamera(&camObj.AddComponent<vx::SceneCamera>());

  Probe& target = MakeProbe(scene, j, "target");
  target.logFrames = false;
  // Reaches the physics object through the reference it holds.
  hit = &target.gameObject();
  Probe& doomed = MakeProbe(scene, j, "doomed");
  doomed.logFrames = false;
  Probe& p = MakeProbe(scene, j, "p");
  scene.hooks().render = [&] { j.Add("render"); };
  scene.Frame(0.02);  // everyone started
  j.Clear();

  // An endless routine that waits before it writes, so starting it adds no line and each later
  // frame adds one.
  p.StartCoroutine([](Journal& jj) -> vx::Routine {
    for (;;) {
      co_await vx::NextFrame();
      jj.Add("routine");
    }
  }(j));
  // No delay and a period of one second, so it fires once in the 0.04 second frame below.
  p.InvokeRepeating(
      "tick", [&] { j.Add("invoke"); }, 0.0, 1.0);
  // Asks for a destroy in mid-frame and then logs that the object is still there. The matching
  // callbacks must appear only at the very end of the expected list.
  p.onUpdate = [&] {
    scene.mainThread().Post([&] { j.Add("queue"); });
    scene.Destroy(&doomed.gameObject());
    j.Add(std::string("doomed alive in update: ") + (doomed.gameObject().destroyed() ? "no" : "yes"));
  };
  scene.input().SetPointer({10.f, 10.f}, true);
  scene.Frame(0.04);  // two fixed steps
  // Physics follows the fixed updates in each step, and the press is delivered between the fixed
  // steps and Update. Routines, repeating calls and posted work come next, then rendering, and
  // destroys last.
  EXPECT_EQ(j.lines, (Lines{"p.FixedUpdate", "physics 20", "p.FixedUpdate", "physics 20",
                            "target.OnPointerDown", "p.Update", "doomed alive in update: yes", "routine",
                            "invoke", "queue", "render", "doomed.OnDisable", "doomed.OnDestroy"}));
  // Held on the next frame: the pressed collider hears it.
  j.Clear();
  // Must be dropped before another frame: doomed was freed at the end of the last one, and this
  // callback still refers to it.
  p.onUpdate = nullptr;
  p.CancelInvoke("tick");
  scene.Frame(0.02);
  EXPECT_EQ(j.Count("target.OnPointerHeld"), 1u);
  EXPECT_EQ(j.Count("target.OnPointerDown"), 0u);
}

TEST(SceneLifecycle, PressTakenByTheUiDoesNotReachColliders) {
  Journal j;
  Scene scene;
  GameObject* hit = nullptr;
  scene.SetPhysics(std::make_unique<FakePhysics>(j, hit));
  scene.SetMainCamera(&scene.CreateObject("cam").AddComponent<vx::SceneCamera>());
  hit = &MakeProbe(scene, j, "target").gameObject();
  // Claims each pointer position for the UI, wherever the press is.
  scene.hooks().pointerTakenByUi = [](vx::Vec2) { return true; };
  scene.input().SetPointer({10.f, 10.f}, true);
  scene.Frame(0.02);
  // The second frame covers holding: the button is still down, which would otherwise give
  // OnPointerHeld.
  scene.Frame(0.02);
  EXPECT_EQ(j.Count("target.OnPointerDown"), 0u);
  EXPECT_EQ(j.Count("target.OnPointerHeld"), 0u);
}

// root -> a -> a1, root -> b
struct Tree {
  // The scene owns these probes, so a pointer is no longer valid once its branch has been
  // destroyed.
  Probe *root, *a, *a1, *b;
  Tree(Scene& s, Journal& j) {
    root = &MakeProbe(s, j, "root");
    a = &MakeProbe(s, j, "a", &root->gameObject());
    a1 = &MakeProbe(s, j, "a1", &a->gameObject());
    b = &MakeProbe(s, j, "b", &root->gameObject());
    // Frame lines are turned off, which leaves the journal to the life-cycle callbacks the tests
    // count.
    for (Probe* p : {root, a, a1, b}) p->logFrames = false;
  }
};

TEST(SceneDestroy, IsDeferredToFrameEndAndTakesChildren) {
  Journal j;
  Scene scene;
  Tree t(scene, j);
  Probe& other = MakeProbe(scene, j, "other");
  other.logFrames = false;
  scene.Frame(0.02);
  const std::size_t before = scene.objectCount();
  j.Clear();
  bool stillThere = false;
  other.onUpdate = [&] {
    scene.Destroy(&t.root->gameObject());
    // Checked inside the update, the only place where a deferred destroy differs from an immediate
    // one.
    stillThere = scene.Find("a1") != nullptr && scene.objectCount() == before;
    other.onUpdate = nullptr;
  };
  scene.Frame(0.02);
  EXPECT_TRUE(stillThere);
  // Of the five objects, root, a, a1 and b go and only other stays.
  EXPECT_EQ(scene.objectCount(), before - 4);
  EXPECT_EQ(scene.Find("a1"), nullptr);
  for (const char* n : {"root", "a", "a1", "b"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(j.Count(std::string(n) + ".OnDisable"), 1u);
    EXPECT_EQ(j.Count(std::string(n) + ".OnDestroy"), 1u);
    EXPECT_LT(j.IndexOf(std::string(n) + ".OnDisable"), j.IndexOf(std::string(n) + ".OnDestroy"));
  }
  EXPECT_EQ(scene.roots().size(), 1u);
}

TEST(SceneDestroy, OutsideAFrameIsImmediate) {
  Journal j;
  Scene scene;
  Tree t(scene, j);
  scene.Destroy(&t.a->gameObject());
  // Removing a takes a1 along, which leaves root and b of the four.
  EXPECT_EQ(scene.objectCount(), 2u);
  EXPECT_EQ(t.root->transform().childCount(), 1u);
  EXPECT_EQ(j.Count("a1.OnDestroy"), 1u);
}

TEST(SceneDestroy, ParentAndChildInTheSameFrameInEitherOrder) {
  for (int childFirst = 0; childFirst < 2; ++childFirst) {
    SCOPED_TRACE(childFirst ? "child first" : "parent first");
    Journal j;
    Scene scene;
    Tree t(scene, j);
    Probe& other = MakeProbe(scene, j, "other");
    other.onUpdate = [&] {
      if (childFirst) scene.Destroy(&t.a1->gameObject());
      scene.Destroy(&t.a->gameObject());
      // Here the child already goes with its parent, and asking for it separately must not destroy
      // it twice.
      if (!childFirst) scene.Destroy(&t.a1->gameObject());
      scene.Destroy(&t.a->gameObject());  // twice: no effect
      other.onUpdate = nullptr;
    };
    scene.Frame(0.02);
    EXPECT_EQ(j.Count("a.OnDestroy"), 1u);
    EXPECT_EQ(j.Count("a1.OnDestroy"), 1u);
    EXPECT_EQ(j.Count("b.OnDestroy"), 0u);
    EXPECT_EQ(scene.objectCount(), 3u);
    // The parent's child list has to drop a as well, leaving b alone.
    EXPECT_EQ(t.root->transform().childCount(), 1u);
  }
}

TEST(SceneDestroy, DestroyCallbacksMayDestroyMore) {
  Journal j;
  Scene scene;
  Tree t(scene, j);
  Probe& far = MakeProbe(scene, j, "far");
  // far is outside the destroyed tree and is requested while the frame's destroys are being
  // carried out, so the list of pending destroys grows during its own walk. It must still go in
  // the same frame.
  t.b->onDestroy = [&] { scene.Destroy(&far.gameObject()); };
  Probe& other = MakeProbe(scene, j, "other");
  other.onUpdate = [&] {
    scene.Destroy(&t.root->gameObject());
    other.onUpdate = nullptr;
  };
  scene.Frame(0.02);
  EXPECT_EQ(j.Count("far.OnDestroy"), 1u);
  EXPECT_EQ(scene.objectCount(), 1u);
}

TEST(SceneDestroy, BehavioursCreatedAndDestroyedInOneFrameAreSafe) {
  // Objects made during updates and gone by frame end must not leave dangling entries.
  Journal j;
  Scene scene;
  Probe& spawner = MakeProbe(scene, j, "spawner");
  spawner.logFrames = false;
  spawner.onUpdate = [&] {
    for (int i = 0; i < 50; ++i) {
      Probe& q = MakeProbe(scene, j, "q");
      q.logFrames = false;
      // Half of the new objects are given up before they ever had a Start, while the behaviour
      // lists are still being visited.
      if (i % 2) scene.Destroy(&q.gameObject());
    }
  };
  for (int f = 0; f < 20; ++f) scene.Frame(0.02);
  // Each of 20 frames keeps 25 of its 50 objects; with the spawner that makes 501.
  EXPECT_EQ(scene.objectCount(), 1u + 20u * 25u);
  // Objects from the last frame have not reached another frame, so only 19 batches have started.
  // Those destroyed in the frame they were made never start.
  EXPECT_EQ(j.Count("q.Start"), 19u * 25u);  // the ones still there at the next frame
}

TEST(SceneFind, ActiveOnlyAndRootsFirst) {
  Scene scene;
  auto& holder = scene.CreateObject("holder");
  // Created before the root of the same name, so plain creation order would find this one first.
  // The tags tell the two apart.
  scene.CreateObject("Target", &holder.transform()).tag = "deep";
  auto& rootTarget = scene.CreateObject("Target");
  rootTarget.tag = "root";
  EXPECT_EQ(scene.Find("Target"), &rootTarget);  // a root wins over an earlier child
  rootTarget.SetActive(false);
  ASSERT_NE(scene.Find("Target"), nullptr);
  EXPECT_EQ(scene.Find("Target")->tag, "deep");
  holder.SetActive(false);  // the child is inactive in the hierarchy now
  EXPECT_EQ(scene.Find("Target"), nullptr);
  EXPECT_EQ(scene.Find("nobody"), nullptr);

  holder.SetActive(true);
  EXPECT_EQ(scene.FindWithTag("deep"), scene.Find("Target"));
  // That object still exists but is inactive, and tag lookups skip it just as name lookups do.
  EXPECT_EQ(scene.FindWithTag("root"), nullptr);
  // Shallower first: a grandchild loses to a later root's direct child.
  scene.CreateObject("Stacks", holder.transform().GetChild(0));
  auto& other = scene.CreateObject("other");
  // One level below a later root, against two levels below the earlier holder. A search that
  // finished the holder's branch first would return the older object.
  auto& shallow = scene.CreateObject("Stacks", &other.transform());
  EXPECT_EQ(scene.Find("Stacks"), &shallow);
}

TEST(SceneFind, ChildLookupsOnTransforms) {
  Scene scene;
  auto& root = scene.CreateObject("gate");
  auto& left = scene.CreateObject("PlaneLeft", &root.transform());
  auto& text = scene.CreateObject("PointText", &left.transform());
  EXPECT_EQ(root.transform().Find("PlaneLeft"), &left.transform());
  EXPECT_EQ(root.transform().Find("PointText"), nullptr);  // direct children only
  EXPECT_EQ(root.transform().FindDeep("PointText"), &text.transform());
  // The relation holds over more than one level: text is a grandchild of root.
  EXPECT_TRUE(text.transform().IsChildOf(root.transform()));
}

}  // namespace

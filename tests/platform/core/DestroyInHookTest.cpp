// Callbacks that destroy objects while the engine is still walking them, outside a frame.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"

namespace {

struct SelfDestroying : vx::Behaviour {
  // Called from inside AddComponent or SetActive when the object is live, so the object asks for
  // its own removal before the call that woke it has returned.
  void Awake() override { scene().Destroy(&gameObject()); }
};

struct DestroysSibling : vx::Behaviour {
  vx::GameObject* victim = nullptr;
  void OnEnable() override {
    if (victim) scene().Destroy(victim);
  }
};

TEST(DestroyInHook, AwakeDestroyingItsOwnObjectOutsideAFrameIsSafe) {
  vx::Scene scene;
  vx::GameObject& o = scene.CreateObject("doomed");
  // The object is active, so Awake runs inside this call. Neither o nor the returned component may
  // be used afterwards, as both are gone by then.
  o.AddComponent<SelfDestroying>();
  EXPECT_EQ(scene.Find("doomed"), nullptr);
  EXPECT_EQ(scene.objectCount(), 0u);
}

TEST(DestroyInHook, ActivationThatDestroysTheNextChildFinishesTheWalkFirst) {
  vx::Scene scene;
  vx::GameObject& parent = scene.CreateObject("parent");
  // Switched off first so that adding the component to a does not enable it yet. The victim must
  // be set before OnEnable runs, or its null check would skip the destroy.
  parent.SetActive(false);
  vx::GameObject& a = scene.CreateObject("a", &parent.transform());
  vx::GameObject& b = scene.CreateObject("b", &parent.transform());
  a.AddComponent<DestroysSibling>().victim = &b;
  parent.SetActive(true);  // walks a, then b; b goes only after the walk
  EXPECT_NE(scene.Find("a"), nullptr);
  EXPECT_EQ(scene.Find("b"), nullptr);
  EXPECT_EQ(parent.transform().childCount(), 1u);
}

TEST(DestroyInHook, TemplateWhoseBehaviourDestroysItselfLeavesNothing) {
  vx::Scene scene;
  vx::Template t = [](vx::Scene& s) {
    vx::GameObject& root = s.CreateObject("root");
    s.CreateObject("child", &root.transform()).AddComponent<SelfDestroying>();
    return &root;
  };
  scene.Instantiate(t);
  EXPECT_NE(scene.Find("root"), nullptr);
  EXPECT_EQ(scene.Find("child"), nullptr);
  EXPECT_EQ(scene.objectCount(), 1u);
}

}  // namespace

#pragma once
// A behaviour that writes every engine callback it gets into a shared journal, so tests can
// check what ran and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"

namespace vxtest {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
  std::size_t Count(const std::string& s) const {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), s));
  }
  // Index of the first line equal to s, or npos.
  std::size_t IndexOf(const std::string& s) const {
    const auto it = std::find(lines.begin(), lines.end(), s);
    return it == lines.end() ? std::string::npos : static_cast<std::size_t>(it - lines.begin());
  }
  // The lines that start with prefix, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  void Clear() { lines.clear(); }
};

class Probe : public vx::Behaviour {
 public:
  Probe(Journal& j, std::string label) : journal(j), label(std::move(label)) {}
  Journal& journal;
  std::string label;
  bool logFrames = true;  // Update and FixedUpdate lines
  std::function<void()> onAwake, onStart, onUpdate, onFixedUpdate, onDestroy;

  void Awake() override {
    journal.Add(label + ".Awake");
    if (onAwake) onAwake();
  }
  void Start() override {
    journal.Add(label + ".Start");
    if (onStart) onStart();
  }
  void Update() override {
    if (logFrames) journal.Add(label + ".Update");
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override {
    if (logFrames) journal.Add(label + ".FixedUpdate");
    if (onFixedUpdate) onFixedUpdate();
  }
  void OnPointerDown() override { journal.Add(label + ".OnPointerDown"); }
  void OnPointerHeld() override { journal.Add(label + ".OnPointerHeld"); }
  void OnEnable() override { journal.Add(label + ".OnEnable"); }
  void OnDisable() override { journal.Add(label + ".OnDisable"); }
  void OnDestroy() override {
    journal.Add(label + ".OnDestroy");
    if (onDestroy) onDestroy();
  }
};

// An object with a probe named like it, under an optional parent.
inline Probe& MakeProbe(vx::Scene& s, Journal& j, const std::string& name, vx::GameObject* parent = nullptr) {
  auto& o = s.CreateObject(name, parent ? &parent->transform() : nullptr);
  return o.AddComponent<Probe>(j, name);
}

// Vectors and rotations compared within a tolerance.
inline void ExpectNear(const vx::Vec3& a, const vx::Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
inline void ExpectSameRotation(const vx::Quat& a, const vx::Quat& b, float eps = 1e-4f) {
  // q and -q are the same rotation.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.f, eps);
}

}  // namespace vxtest

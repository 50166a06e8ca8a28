/*
 * Holds one node of the scene: its name, tag, layer and transform, and the components it owns.
 * Active state is kept in two parts, the object's own switch and a cached result that also counts
 * its ancestors. Scene, as a friend, writes the id, table slot and destroy flags directly.
 */
#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/Watched.h"

namespace vx {

class Scene;

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  // A change tells the transform's watcher (physics re-files the object's colliders).
  Watched<int, GameObject> layer{*this, 0};

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool destroyed() const { return destroyed_; }
  // Goes at the end of this frame, by itself or with an ancestor.
  bool destroyPending() const;
  // A number unique within the scene, in creation order.
  std::uint64_t id() const { return id_; }

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    // Taken before the move; it stays valid because only the pointer moves, not the component on
    // the heap.
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    // Matches by dynamic_cast in attach order, so asking for a base type returns the first
    // component derived from it.
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    // Depth first: this object, then each child's whole subtree, inactive objects included.
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (auto* t = c->gameObject().GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  template <class, class>
  friend class Watched;
  void FieldChanged() { transform_.TellWatcher(); }
  void Attach(std::unique_ptr<Component> c);
  void OnParentChanged();
  void RefreshActive();

  Scene& scene_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  // Set only on the object passed to Scene::Destroy; destroyPending() walks up the parents to
  // cover its descendants.
  bool destroyPending_ = false;
  std::uint64_t id_ = 0;
  std::size_t slot_ = 0;  // index in the scene's object table
};

}  // namespace vx

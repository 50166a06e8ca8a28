#pragma once
// Behaviours in creation order, for the frame loop to visit only those that can need it. Entries
// leave as a null in place (so indices held by a running loop stay valid) and the holes go at
// Compact, which the scene calls between loops.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace vx {

class Behaviour;

class BehaviourList {
 public:
  struct Entry {
    std::uint64_t order;
    Behaviour* behaviour;  // null once removed
  };

  bool Contains(std::uint64_t order) const {
    const auto it = Find(order);
    return it != entries_.end() && it->order == order && it->behaviour;
  }

  void Add(Behaviour* b, std::uint64_t order) {
    if (entries_.empty() || entries_.back().order < order) {
      entries_.push_back({order, b});  // the usual case: a behaviour just created
      return;
    }
    auto it = Find(order);
    if (it != entries_.end() && it->order == order) {
      it->behaviour = b;
      return;
    }
    entries_.insert(it, {order, b});
    ++shifts_;
  }

  void Remove(std::uint64_t order) {
    auto it = Find(order);
    if (it == entries_.end() || it->order != order || !it->behaviour) return;
    it->behaviour = nullptr;
    holes_ = true;
  }

  void Compact() {
    if (!holes_) return;
    std::erase_if(entries_, [](const Entry& e) { return e.behaviour == nullptr; });
    holes_ = false;
    ++shifts_;
  }

  // Calls f for each behaviour created before `before`, in order, picking up where it was when
  // an insertion shifted the entries under it.
  template <class F>
  void ForEach(std::uint64_t before, F&& f) {
    std::size_t i = 0;
    std::uint64_t shifts = shifts_;
    while (i < entries_.size()) {
      const Entry e = entries_[i];
      if (e.order >= before) break;
      if (e.behaviour) f(e.behaviour);
      if (shifts_ != shifts) {
        shifts = shifts_;
        i = static_cast<std::size_t>(Find(e.order + 1) - entries_.begin());
      } else {
        ++i;
      }
    }
  }

  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry>::iterator Find(std::uint64_t order) {
    return std::lower_bound(entries_.begin(), entries_.end(), order,
                            [](const Entry& e, std::uint64_t o) { return e.order < o; });
  }
  std::vector<Entry>::const_iterator Find(std::uint64_t order) const {
    return std::lower_bound(entries_.begin(), entries_.end(), order,
                            [](const Entry& e, std::uint64_t o) { return e.order < o; });
  }

  std::vector<Entry> entries_;
  std::uint64_t shifts_ = 0;
  bool holes_ = false;
};

}  // namespace vx

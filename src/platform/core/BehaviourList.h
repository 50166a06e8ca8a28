#pragma once
// Behaviours in creation order, for the frame loop to visit only those that can need it. Entries
// leave as a null in place (so indices held by a running loop stay valid); the holes go at
// Compact, which never runs under a loop.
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
    ++holes_;
    // A scene rebuilt outside any frame removes thousands; close the holes before they dominate.
    if (visiting_ == 0 && holes_ > 64 && holes_ * 2 > entries_.size()) Compact();
  }

  void Compact() {
    if (holes_ == 0 || visiting_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.behaviour == nullptr; });
    holes_ = 0;
    ++shifts_;
  }

  // Calls f for each behaviour created before `before`, in order, picking up where it was when
  // an insertion shifted the entries under it.
  template <class F>
  void ForEach(std::uint64_t before, F&& f) {
    struct Visit {
      int& depth;
      explicit Visit(int& d) : depth(d) { ++depth; }
      ~Visit() { --depth; }
    } visit(visiting_);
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
  std::size_t holes_ = 0;
  int visiting_ = 0;  // loops running over the list: no compaction under them
};

}  // namespace vx

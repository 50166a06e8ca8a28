#pragma once
// A public field that tells its owner when a write changes its value, so what depends on it
// (physics) visits only what was edited instead of comparing every field every step. It reads
// as the value; a write of the value it already holds tells no one. Glm's operators are
// templates and see no conversion: read a vector as `field.get()` there.
namespace vx {

template <class T, class Owner>
class Watched {
 public:
  Watched(Owner& owner, const T& value) : owner_(owner), value_(value) {}
  Watched(const Watched&) = delete;
  Watched& operator=(const T& v) {
    if (!(v == value_)) {
      value_ = v;
      owner_.FieldChanged();
    }
    return *this;
  }
  Watched& operator=(const Watched& other) { return *this = other.value_; }
  operator const T&() const { return value_; }
  const T& get() const { return value_; }

 private:
  Owner& owner_;
  T value_;
};

}  // namespace vx

#pragma once
// Named layers and the symmetric table that says how two layers meet. The game's values live in
// its assets; the engine only provides the table and a permissive default.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

inline constexpr int kLayerCount = 32;
inline constexpr int kDefaultLayer = 0;

// How colliders on two layers meet.
enum class PairMode : std::uint8_t {
  Ignore,      // never touch: no events, no push
  ReportOnly,  // enter events, but neither side pushes the other
  Solid,       // enter events, and dynamic bodies are pushed apart
};

// Layer names and the pair table. Layers outside [0, kLayerCount) count as the default layer.
class LayerMatrix {
 public:
  // Every pair Solid; layer 0 is named "Default", the others are unnamed.
  LayerMatrix();

  void SetName(int layer, std::string name);
  const std::string& Name(int layer) const;

  // Symmetric: Set(a, b) also sets (b, a).
  void Set(int a, int b, PairMode mode);
  PairMode Get(int a, int b) const { return table_[Clamp(a)][Clamp(b)]; }
  // Every pair, including each layer with itself.
  void SetAll(PairMode mode);
  // Every pair involving this layer.
  void SetRow(int layer, PairMode mode);

  // True when no pair with this layer is Solid: bodies on it never push anything, so the
  // physics world marks them as contact-free and they do not wake what they touch.
  bool IsReportOnlyLayer(int layer) const;

  // Changes on every edit and is unique across all tables, so the world notices an edited or
  // replaced table (a copy shares its source's version only while their contents agree).
  std::uint64_t version() const { return version_; }

  static int Clamp(int layer) { return layer >= 0 && layer < kLayerCount ? layer : kDefaultLayer; }

 private:
  std::array<std::array<PairMode, kLayerCount>, kLayerCount> table_{};
  std::array<std::string, kLayerCount> names_{};
  std::uint64_t version_ = 0;
  void Touch();
};

}  // namespace vx

/*
 * Keeps a symmetric table of pair modes beside the layer names, and stamps it with a fresh number
 * from one process-wide counter after an edit.
 */
#include "platform/physics/Layers.h"

#include <atomic>

namespace vx {

void LayerMatrix::Touch() {
  static std::atomic<std::uint64_t> counter{0};
  version_ = ++counter;
}

LayerMatrix::LayerMatrix() {
  SetAll(PairMode::Solid);
  names_[kDefaultLayer] = "Default";
}

void LayerMatrix::SetName(int layer, std::string name) {
  // An index out of range is dropped, where Set and Name fold it onto layer 0: clamping here would
  // rename the default layer.
  if (layer < 0 || layer >= kLayerCount) return;
  names_[layer] = std::move(name);
  Touch();
}

const std::string& LayerMatrix::Name(int layer) const { return names_[Clamp(layer)]; }

void LayerMatrix::Set(int a, int b, PairMode mode) {
  a = Clamp(a);
  b = Clamp(b);
  table_[a][b] = mode;
  table_[b][a] = mode;
  Touch();
}

void LayerMatrix::SetAll(PairMode mode) {
  for (auto& row : table_) row.fill(mode);
  Touch();
}

void LayerMatrix::SetRow(int layer, PairMode mode) {
  for (int i = 0; i < kLayerCount; ++i) Set(layer, i, mode);
}

bool LayerMatrix::IsReportOnlyLayer(int layer) const {
  for (PairMode m : table_[Clamp(layer)])
    if (m == PairMode::Solid) return false;
  return true;
}

}  // namespace vx

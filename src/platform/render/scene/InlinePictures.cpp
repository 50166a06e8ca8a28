/*
 * Keeps one program-wide table of picture slots and a counter of registrations. Registering checks
 * the index and the draw function, fills the slot, then raises the counter. Look-ups hand out
 * pointers into the table, so a later registration in that slot shows through them.
 */
#include "platform/render/scene/InlinePictures.h"

#include <array>
#include <utility>

namespace vx {
namespace {

struct Registry {
  std::array<InlinePicture, kInlinePictureCount> pictures;
  uint64_t version = 0;
};

// Built on first use, so pictures can be registered even during static initialisation.
Registry& Pictures() {
  static Registry r;
  return r;
}

}  // namespace

bool RegisterInlinePicture(int index, InlinePicture picture) {
  if (index < 0 || index >= kInlinePictureCount || !picture.draw) return false;
  Registry& r = Pictures();
  r.pictures[static_cast<std::size_t>(index)] = std::move(picture);
  ++r.version;
  return true;
}

const InlinePicture* FindInlinePicture(int index) {
  if (index < 0 || index >= kInlinePictureCount) return nullptr;
  const InlinePicture& p = Pictures().pictures[static_cast<std::size_t>(index)];
  return p.draw ? &p : nullptr;
}

uint64_t InlinePicturesVersion() { return Pictures().version; }

}  // namespace vx

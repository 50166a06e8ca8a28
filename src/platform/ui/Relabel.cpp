/*
 * Rewrites label texts from their ids through the given Localization. Screen labels pass their
 * stored arguments; 3D labels pass none, so their placeholders stay unfilled. Labels without an id
 * keep their text.
 */
#include "platform/ui/Relabel.h"

#include "platform/render/components/Label3D.h"
#include "platform/ui/Widget.h"

namespace vx {

void Relabel(const Scene& scene, const Localization& texts) {
  scene.ForEachObject([&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (auto* l = dynamic_cast<Label*>(c.get()); l && !l->textId.empty())
        l->text = texts.Text(l->textId, l->textArgs);
      else if (auto* w = dynamic_cast<Label3D*>(c.get()); w && !w->textId.empty())
        w->text = texts.Text(w->textId);
    }
  });
}

}  // namespace vx

#include "assets/screens/SaveNotice.h"

#include "platform/storage/PrefStore.h"
#include "platform/ui/Widget.h"

namespace vexa::assets {

void SaveNotice::Update() {
  const bool show = store && store->failedSavesInARow() >= kFailuresShown;
  if (strip && strip->activeSelf() != show) strip->SetActive(show);
}

SaveNotice& BuildSaveNotice(vx::Scene& scene, vx::GameObject& canvas, vx::PrefStore& store) {
  // A clear panel over the whole canvas holds the strip, so that a banner ad can push it up.
  vx::GameObject& area = scene.CreateObject("SaveNoticeArea", &canvas.transform());
  area.AddComponent<vx::Panel>().Stretch();
  vx::GameObject& strip = scene.CreateObject("SaveNotice", &area.transform());
  auto& back = strip.AddComponent<vx::Panel>();
  back.Place({0.5f, 0.f}, {0.f, 70.f}, {560.f, 64.f});
  back.color = {0.55f, 0.08f, 0.1f, 0.8f};
  back.cornerRadius = 32.f;
  vx::GameObject& text = scene.CreateObject("SaveNoticeText", &strip.transform());
  auto& label = text.AddComponent<vx::Label>();
  label.Stretch();
  label.textId = SaveNotice::kTextId;
  label.fontSize = 36.f;
  label.richText = false;
  strip.SetActive(false);
  // The behaviour sits on the canvas object, which stays active while the strip is hidden.
  auto& notice = canvas.AddComponent<SaveNotice>();
  notice.store = &store;
  notice.strip = &strip;
  notice.area = area.GetComponent<vx::Panel>();
  return notice;
}

}  // namespace vexa::assets

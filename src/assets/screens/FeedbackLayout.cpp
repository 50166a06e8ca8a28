#include "assets/screens/FeedbackLayout.h"

#include <string>

#include "platform/render/components/Label3D.h"
#include "platform/ui/Widget.h"
#include "screens/GatePop.h"
#include "screens/LevelBarClear.h"
#include "screens/PanelManager.h"
#include "screens/PressNotice.h"
#include "screens/Settings.h"
#include "screens/ShopMark.h"

namespace vexa::assets {

namespace {

constexpr vx::Vec4 kNoticeBack{0.06f, 0.08f, 0.2f, 0.92f};
constexpr vx::Vec4 kNoticeInk{1.f, 0.86f, 0.2f, 1.f};
constexpr vx::Vec4 kMarkRed{0.95f, 0.22f, 0.25f, 1.f};

vx::GameObject& Child(vx::Scene& s, vx::GameObject& parent, const char* name) {
  return s.CreateObject(name, &parent.transform());
}

void BuildNotice(vx::Scene& s, vx::GameObject& root, PanelManager& pm) {
  vx::GameObject& o = Child(s, root, "PressNotice");
  auto& back = o.AddComponent<vx::Panel>();
  // Over the middle of the screen, clear of the shop's title and the home screen's cards.
  back.Place({0.5f, 0.5f}, {0.f, 300.f}, {960.f, 230.f});
  back.color = kNoticeBack;
  back.cornerRadius = 48.f;
  auto& text = Child(s, o, "PressNoticeText").AddComponent<vx::Label>();
  text.Stretch(16.f);
  text.wrap = true;
  text.fontSize = 62.f;
  text.color = kNoticeInk;
  auto& notice = o.AddComponent<PressNotice>();
  notice.text = &text;
  o.SetActive(false);

  // The grey buttons say why they do nothing; a costume button's id is its place in the grid, as
  // the shop wires them.
  PressNotice* n = &notice;
  pm.WireCostumeButtons();
  for (std::size_t i = 0; i < pm.charButtonsList.size(); ++i)
    if (vx::Button* b = pm.charButtonsList[i]) {
      const int costume = static_cast<int>(i) + 1;
      b->onRefused = [n, costume] { n->ExplainLockedCostume(costume); };
    }
  if (pm.firerateButton) pm.firerateButton->onRefused = [n] { n->ExplainFireRate(); };
  if (pm.powerButton) pm.powerButton->onRefused = [n] { n->ExplainPower(); };
  if (pm.healthButton) pm.healthButton->onRefused = [n] { n->ExplainHealth(); };
  if (auto* settings = root.GetComponent<Settings>()) {
    settings->notice = n;
    if (vx::Button* save = settings->saveReplayButton) save->onRefused = [settings] { settings->ExplainNoReplay(); };
  }
}

void BuildShopMark(vx::Scene& s, PanelManager& pm) {
  if (!pm.shopButton) return;
  vx::GameObject& shop = pm.shopButton->gameObject();
  vx::GameObject& o = Child(s, shop, "ShopMark");
  auto& disc = o.AddComponent<vx::Image>();
  // On the button's top corner that faces the middle of the screen.
  disc.Place({1.f, 1.f}, {0.5f, 0.5f}, {-10.f, -10.f}, {74.f, 74.f});
  disc.color = kMarkRed;
  disc.cornerRadius = 37.f;
  auto& bang = Child(s, o, "ShopMarkText").AddComponent<vx::Label>();
  bang.Stretch();
  bang.text.assign(1, '!');  // assign, not a literal: GCC 12 warns falsely on short ones
  bang.fontSize = 58.f;
  o.SetActive(false);
  shop.AddComponent<ShopMark>().mark = &o;
}

// The level bar turns faint while the finish sign is behind it.
void KeepSignReadable(PanelManager& pm) {
  if (!pm.levelSlider || !pm.MasterPanel) return;
  auto& clear = pm.levelSlider->gameObject().AddComponent<LevelBarClear>();
  clear.slider = pm.levelSlider;
  if (vx::Transform* rim = pm.MasterPanel->transform().Find("LevelSliderRim"))
    clear.rim = rim->gameObject().GetComponent<vx::Panel>();
}

void BuildGatePop(vx::Scene& s) {
  vx::GameObject& o = s.CreateObject("GatePop");
  auto& label = o.AddComponent<vx::Label3D>();
  label.billboard = true;
  label.onTop = true;
  label.outline = {1.f, 1.f, 1.f, 0.95f};
  o.AddComponent<GatePop>().label = &label;
}

}  // namespace

void BuildFeedbackWidgets(vx::Scene& scene, vx::GameObject& canvasRoot, PanelManager& pm) {
  BuildNotice(scene, canvasRoot, pm);
  BuildShopMark(scene, pm);
  BuildGatePop(scene);
  KeepSignReadable(pm);
}

}  // namespace vexa::assets

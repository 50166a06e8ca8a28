/*
 * Assembles the interface under one root object: the screens are built in drawing order, while
 * Settings, PauseMenu, Feedback and Music are added to the root and linked by pointers. The
 * builders record their widgets in the managers they are passed, and later steps read those
 * pointers, so the order matters beyond drawing: BuildPause needs the master and home panels.
 */
#include "assets/screens/ScreenLayout.h"

#include "assets/look/Pictures.h"
#include "assets/screens/FeedbackLayout.h"
#include "assets/screens/ScreenKit.h"
#include "assets/screens/ScreenParts.h"
#include "assets/sound/MusicTrack.h"
#include "assets/sound/SoundBank.h"
#include "platform/render/collect/PictureSet.h"
#include "platform/ui/Canvas.h"
#include "screens/Feedback.h"
#include "screens/Music.h"
#include "screens/PanelManager.h"
#include "screens/PauseMenu.h"
#include "screens/Settings.h"

namespace vexa::assets {

vx::Canvas& BuildScreens(vx::Scene& scene, PanelManager& pm, GiftManager& gift) {
  using namespace screens;
  Builder b(scene);
  vx::GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<vx::Panel>().Stretch();
  auto& canvas = root.AddComponent<vx::Canvas>();
  look::UsePictures(root.AddComponent<vx::PictureSet>());

  // Children in drawing order: later ones lie on top.
  BuildMasterPanel(b, root, pm);
  BuildHome(b, root, pm);
  vx::Panel& upgrade = b.Panel(root, "UpgradePanel");
  pm.UpgradePanel = &upgrade.gameObject();
  vx::Panel& fade = b.Panel(root, "FadePanel", kShade);
  pm.FadePanel = &fade.gameObject();
  BuildShop(b, root, pm);
  BuildGift(b, root, pm, gift);
  BuildGameOver(b, root, pm);
  // Pause and settings lie over everything, the game-over screen included.
  auto& settings = root.AddComponent<Settings>();
  auto& pause = root.AddComponent<PauseMenu>();
  pause.settings = &settings;
  BuildPause(b, root, pm, pause);
  BuildSettings(b, root, settings);
  BuildFeedbackWidgets(scene, root, pm);
  auto& feedback = root.AddComponent<Feedback>();
  feedback.settings = &settings;
  feedback.canvas = &canvas;
  LoadSounds(feedback);
  auto& music = root.AddComponent<Music>();
  music.settings = &settings;
  music.pause = &pause;
  // Hands over the function, not a clip: the track is synthesised on the first call and kept from
  // then on.
  music.track = &MusicTrack;

  BuildCrowdCounter(scene);

  // This comes after the builders because the pointers are dereferenced unchecked. The pause and
  // settings panels are missing from the list because their own builders hide them.
  for (vx::GameObject* p : {pm.UpgradePanel, pm.FadePanel, pm.ShopPanel, pm.GiftPanel, pm.GameOverPanel})
    p->SetActive(false);
  return canvas;
}

}  // namespace vexa::assets

#include "assets/GameApp.h"

#include "assets/crowd/CrowdAssets.h"
#include "assets/look/Gem.h"
#include "assets/screens/SaveNotice.h"
#include "assets/screens/ScreenLayout.h"
#include "assets/strings/Languages.h"
#include "assets/track/TrackAssets.h"
#include "assets/track/TrackLook.h"
#include "crowd/PlayerManager.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/Texts.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/AdOverlay.h"
#include "platform/services/Services.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Relabel.h"
#include "progression/LevelManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Haptics.h"
#include "platform/core/Log.h"
#include "screens/CostumeManager.h"
#include "screens/Feedback.h"
#include "screens/GiftManager.h"
#include "screens/Music.h"
#include "screens/PanelManager.h"
#include "services/AdManager.h"
#include "services/NotificationManager.h"
#include "services/RateManager.h"
#include "track/GroundManager.h"


namespace vexa {

namespace {
// Looking down the road from behind the crowd, for a portrait screen; z follows the world clock.
constexpr vx::Vec3 kCameraPosition{0.f, assets::look::kCameraHeight, -GameManager::kCameraTrail};
constexpr float kCameraPitch = 30.f;
// The view is at least wide enough for a full-width crowd: its outermost runners (x = +-4.75, a
// metre either side of the crowd's centre) stand whole on the screen with a margin, where the road
// is nearest and widest on the screen. Tall phones (9:16 and narrower) widen the view for it;
// wider screens have room to spare and keep the camera's own field of view.
constexpr float kOutermostRunner = 4.75f;
constexpr float kRunnerHalfWidth = 0.3f;  // to the shoulders
constexpr float kRunnerTop = 1.8f;
constexpr float kEdgeMargin = 0.025f;  // of the screen's width, free on each side
float CrowdHoldingFieldOfView() {
  const float pitch = glm::radians(kCameraPitch);
  // The top of the head is nearer the camera than the feet, so it stands further out.
  const vx::Vec3 toRunner{kOutermostRunner + kRunnerHalfWidth, kRunnerTop - kCameraPosition.y,
                          GameManager::kCameraTrail - 1.f};
  const float depth = -toRunner.y * std::sin(pitch) + toRunner.z * std::cos(pitch);
  return glm::degrees(2.f * std::atan(toRunner.x / depth / (1.f - 2.f * kEdgeMargin)));
}
}  // namespace

GameApp::GameApp(GameOptions options) : options_(std::move(options)) {
  assets::look::RegisterInlinePictures();
  vx::PrefStoreOptions storeOptions;
  storeOptions.fileSystem = options_.fileSystem;
  prefs_ = options_.dataDir ? std::make_unique<vx::PrefStore>(*options_.dataDir, storeOptions)
                            : std::make_unique<vx::PrefStore>();

  vx::Analytics::Settings analytics;
  const auto logs = options_.logDir ? options_.logDir : options_.dataDir;
  analytics.logFolder = logs;
  if (options_.remoteConfig)
    analytics.remoteConfig = options_.remoteConfig;
  else if (options_.dataDir && std::filesystem::exists(*options_.dataDir / "tuning.json"))
    analytics.remoteConfig = *options_.dataDir / "tuning.json";

  clock_ = std::make_shared<vx::VirtualClock>();
  if (options_.deviceCalendar) {
    clock_->SetUtc(vx::SystemClock().UtcNow());
    clock_->FollowSystemTimeZone();
  }
  scene_ = std::make_unique<vx::Scene>(clock_, options_.seed);
  vx::Scene& s = *scene_;
  s.SetScreenSize(options_.screen);
  prefs_->Attach(s);

  texts_ = std::make_unique<vx::Localization>();
  assets::InstallLanguages(*texts_, options_.stringsDir);
  texts_->Use(assets::ChooseLanguage(*texts_, options_.language, prefs_->GetString(kLanguageKey),
                                     options_.deviceLanguages));

  services_ = std::make_unique<vx::Services>();
  analytics.clock = clock_;
  services_->analytics = std::make_unique<vx::Analytics>(s.mainThread(), analytics);
  services_->social = std::make_unique<vx::SocialSdk>(logs, clock_);
  services_->review = std::make_unique<vx::ReviewService>(options_.review, options_.dataDir, options_.fileSystem);
  if (options_.ads) {
    services_->ads = std::make_unique<vx::AdNetwork>(clock_, *options_.ads);
    // What the network did goes to the analytics log, so a run can be audited.
    services_->ads->SetEventLog([a = services_->analytics.get()](const std::string& what,
                                                                 const std::map<std::string, std::string>& fields) {
      auto line = fields;
      line["what"] = what;
      a->LogEvent("ad", line);
    });
  }
  vx::Notifications::Settings reminders;
  reminders.dataFolder = options_.dataDir;
  services_->notifications = std::make_unique<vx::Notifications>(reminders);

  vx::PhysicsWorld::Install(s);
  assets::ConfigurePhysicsLayers(s);

  for (const char* name : {"Stacks", "Polices", "Bullets"}) s.CreateObject(name);

  vx::GameObject& cam = s.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().SetPosition(kCameraPosition);
  cam.transform().SetEulerAngles({kCameraPitch, 0.f, 0.f});
  auto& camera = cam.AddComponent<vx::SceneCamera>();
  camera.minHorizontalFieldOfView = CrowdHoldingFieldOfView();
  s.SetMainCamera(&camera);

  // Everything is built and wired before any manager wakes: the managers' root stays inactive
  // until then, so templates and widgets are in place when Awake runs.
  vx::GameObject& root = s.CreateObject("Managers");
  root.SetActive(false);
  auto add = [&](const char* name) -> vx::GameObject& { return s.CreateObject(name, &root.transform()); };
  auto& ground = add("GroundManager").AddComponent<GroundManager>();
  auto& players = add("PlayerManager").AddComponent<PlayerManager>();
  auto& level = add("LevelManager").AddComponent<LevelManager>();
  auto& data = add("DataManager").AddComponent<DataManager>();
  auto& panels = add("PanelManager").AddComponent<PanelManager>();
  auto& rate = add("RateManager").AddComponent<RateManager>();
  auto& ads = add("AdManager").AddComponent<AdManager>();
  auto& costumes = add("CostumeManager").AddComponent<CostumeManager>();
  auto& gift = add("GiftManager").AddComponent<GiftManager>();
  add("NotificationManager").AddComponent<NotificationManager>();
  auto& gm = add("GameManager").AddComponent<GameManager>();
  gm.groundManager = &ground;
  gm.playerManager = &players;
  gm.levelManager = &level;
  gm.dataManager = &data;
  gm.panelManager = &panels;
  gm.rateManager = &rate;
  gm.adManager = &ads;
  gm.costumeManager = &costumes;
  gm.giftManager = &gift;
  gm.services = services_.get();
  gm.texts = texts_.get();
  data.store = prefs_.get();
  assets::WireTrack(ground);
  assets::WireCrowd(players);
  canvas_ = &assets::BuildScreens(s, panels, gift);
  auto& saveNotice = assets::BuildSaveNotice(s, canvas_->gameObject(), *prefs_);
  std::unique_ptr<vx::AudioOutput> audio;
  if (options_.audio) {
    std::string why;
    audio = vx::OpenDefaultAudio(&why);
    if (!why.empty()) vx::LogWarning("sound: " + why + "; playing without sound");
  }
  SetAudio(std::move(audio));
  // In the background nothing is heard; the music goes on where it was on coming back.
  s.AddLifecycleListener([this](bool paused, bool quitting) {
    if (!quitting) audio_->Hold(paused);
  });
  SetHaptics(nullptr);
  if (services_->ads) {
    adOverlay_ = &vx::AdOverlay::Build(s, canvas_->gameObject(), *services_->ads, *texts_);
    // The home and gift screens move up out of the strip's way; the game-over screen's buttons
    // already stand above it; the shop's grid fills its height, so the strip steps aside there.
    for (vx::GameObject* p : {panels.MasterPanel, panels.HomePanel, panels.GiftPanel})
      if (auto* w = p ? p->GetComponent<vx::Widget>() : nullptr) adOverlay_->KeepClear(*w);
    if (panels.ShopPanel) adOverlay_->HideBannerOver(*panels.ShopPanel);
    adOverlay_->KeepClear(*saveNotice.area);
    if (auto* music = canvas_->gameObject().GetComponent<Music>()) music->ads = services_->ads.get();
  }
  // Every label built with a table's id gets its words.
  vx::Relabel(s, *texts_);
  game_ = &gm;
  root.SetActive(true);

  if (options_.runFirstFrame) {
    Frame();
    GameManager::AfterFirstSceneLoaded();
  }
}

GameApp::~GameApp() {
  // The scene goes first: its behaviours may still touch the store and the services.
  scene_.reset();
  // Feedback holds a bare pointer to the audio output, so the output may go only once the scene is
  // gone. The save comes last to include whatever the scene wrote while it was torn down.
  audio_.reset();
  if (prefs_->folder()) prefs_->Save();
}

GameManager& GameApp::game() { return *game_; }

void GameApp::SetAudio(std::unique_ptr<vx::AudioOutput> audio) {
  if (!audio) audio = std::make_unique<vx::SilentAudio>();
  vx::GameObject& screens = canvas_->gameObject();
  // The behaviours let go of the old output before it goes.
  if (auto* feedback = screens.GetComponent<Feedback>()) feedback->audio = audio.get();
  if (auto* music = screens.GetComponent<Music>()) music->audio = audio.get();
  audio_ = std::move(audio);
}

// Null is turned into the do-nothing version. The assignment destroys the old object, so
// Feedback's bare pointer must be renewed straight afterwards.
void GameApp::SetHaptics(std::unique_ptr<vx::Haptics> haptics) {
  if (!haptics) haptics = std::make_unique<vx::NoHaptics>();
  haptics_ = std::move(haptics);
  if (auto* feedback = canvas_->gameObject().GetComponent<Feedback>()) feedback->haptics = haptics_.get();
}
vx::Analytics& GameApp::analytics() { return *services_->analytics; }

// The scene runs first and moves the clock, so reminders and the save check see the time at the
// end of this frame. The hook comes last and sees the finished frame.
void GameApp::Frame(double realDt) {
  scene_->Frame(realDt);
  services_->notifications->DeliverDue(scene_->clock().UtcNow());
  prefs_->Tick(scene_->clock().RealSeconds());
  if (afterFrame) afterFrame();
}

// Whole frames only, so the end can be overshot: at time scale 1, asking for 0.02 s runs two
// frames, about 0.033 s. The small tolerance stops rounding in the summed time from adding a 61st
// frame to one second.
void GameApp::RunFor(double gameSeconds) {
  const double end = scene_->time().time + gameSeconds;
  while (scene_->time().time + 1e-9 < end) {
    const double before = scene_->time().time;
    Frame();
    if (scene_->time().time <= before) break;  // time scale 0: game time would never get there
  }
}

// Needs no guard against a stopped game, since real time advances even at time scale 0.
void GameApp::RunForRealtime(double realSeconds) {
  const double end = scene_->clock().RealSeconds() + realSeconds;
  while (scene_->clock().RealSeconds() + 1e-9 < end) Frame();
}

// The frame between the two pointer changes lets the scene see the press before the release; a tap
// therefore also costs two frames of game time.
void GameApp::Tap(vx::Vec2 pixel) {
  scene_->input().SetPointer(pixel, true);
  Frame();
  scene_->input().SetPointer(pixel, false);
  Frame();
}

// Converts with the screen size from the options, the same one the constructor gave the scene.
void GameApp::TapCanvas(vx::Vec2 canvasPoint) { Tap(vx::Canvas::CanvasToScreen(canvasPoint, options_.screen)); }

}  // namespace vexa

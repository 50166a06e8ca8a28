// The player is told when progress is not being kept, and the notice goes once saving works again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "assets/GameApp.h"
#include "assets/screens/SaveNotice.h"
#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"
#include "progression/LevelManager.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;

vx::GameObject* Strip(GameApp& app) {
  auto* notice = app.canvas().gameObject().GetComponent<assets::SaveNotice>();
  return notice ? notice->strip : nullptr;
}

TEST(SaveNotice, ShownWhileSavesKeepFailingAndGoneWhenOneWorks) {
  const fs::path root = fs::temp_directory_path() / ("vexa-notice-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // A file where the data folder's parent should be: no save can work, not even as root.
  std::ofstream(root / "blocked") << "x";
  vx::LogSink previous = vx::SetLogSink([](std::string_view) {});
  {
    GameOptions o;
    o.dataDir = root / "blocked" / "vexa";
    GameApp app(o);
    ASSERT_NE(Strip(app), nullptr);
    EXPECT_FALSE(Strip(app)->activeSelf());
    app.game().levelManager->SetGemCount(5);
    app.RunForRealtime(3.0);
    EXPECT_GE(app.prefs().failedSavesInARow(), 2);
    ASSERT_TRUE(Strip(app)->activeSelf());
    auto* text = app.scene().Find("SaveNoticeText")->GetComponent<vx::Label>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Progress can't be saved");
    // The game goes on underneath: the notice takes no presses.
    EXPECT_EQ(Strip(app)->GetComponent<vx::Button>(), nullptr);

    fs::remove(root / "blocked");
    app.RunForRealtime(65.0);  // retries back off up to a minute apart
    EXPECT_EQ(app.prefs().failedSavesInARow(), 0);
    EXPECT_FALSE(Strip(app)->activeSelf());
  }
  vx::SetLogSink(previous);
  fs::remove_all(root);
}

}  // namespace
}  // namespace vexa

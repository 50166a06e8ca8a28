// The settings files of the data folder (ads.json, review.json, notifications.json, tuning.json)
// as a hostile user may leave them: special files, links, huge or odd numbers. None may hang
// start-up, crash, or turn a link into a plain file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/MainThreadQueue.h"
#include "platform/services/AdSettings.h"
#include "platform/services/Analytics.h"
#include "platform/services/Notifications.h"
#include "platform/services/ReviewService.h"
#include "support/Files.h"
#include "support/LogCatcher.h"
#include "support/ScratchFolder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One kind of unusual file and the function that creates it at a given path. The path must still
// be free, as mkfifo and create_symlink fail on an existing name.
struct Special {
  const char* what;
  void (*make)(const fs::path&);
};
// A FIFO opened for reading waits for a writer for ever; /dev/zero reads until memory runs out.
const Special kSpecials[] = {
    {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
    {"too large", [](const fs::path& p) { vxtest::WriteAll(p, "{\"pad\":\"" + std::string(70000, 'x') + "\"}"); }},
};

TEST(SettingsFiles, ReadOnlySettingsRefuseSpecialFilesWithAClearMessage) {
  for (const Special& sp : kSpecials) {
    SCOPED_TRACE(sp.what);
    // A new folder in each round, so that every kind starts with its names unused.
    const vxtest::ScratchFolder dir("vexa-settings");
    sp.make(dir.path() / "ads.json");
    std::string error;
    EXPECT_FALSE(AdSettings::ForRun(dir.path(), "", nullptr, &error));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the file name.
    EXPECT_EQ(error.rfind("ads.json: ", 0), 0u) << error;
    // Each kind may be refused for its own reason. The large file has 8 + 70000 + 2 = 70010 bytes,
    // just over the limit of 65536.
    EXPECT_TRUE(error.find("regular") != std::string::npos || error.find("folder") != std::string::npos ||
                error.find("larger than 65536 bytes") != std::string::npos)
        << error;

    sp.make(dir.path() / "tuning.json");
    MainThreadQueue queue;
    Analytics::Settings settings;
    settings.remoteConfig = dir.path() / "tuning.json";
    Analytics analytics(queue, settings);
    // Catching starts after the constructor, so the "ignored" line has to come from the explicit
    // load below.
    vxtest::LogCatcher log;
    EXPECT_FALSE(analytics.LoadRemoteConfigFile(dir.path() / "tuning.json"));
    EXPECT_TRUE(log.Has("ignored")) << sp.what;
  }
}

TEST(SettingsFiles, ABadNumberInAdsJsonIsNamed) {
  const vxtest::ScratchFolder dir("vexa-settings");
  // 1e400 is beyond the largest double, about 1.8e308, so the parser reports an overflow; the
  // message must quote the number as written.
  vxtest::WriteAll(dir.path() / "ads.json", R"({"fill":1e400})");
  std::string error;
  EXPECT_FALSE(AdSettings::ForRun(dir.path(), "", nullptr, &error));
  EXPECT_EQ(error, "ads.json: not valid JSON: number overflow parsing '1e400'");
  // 201 opening and 201 closing brackets are balanced, valid JSON, so the depth is the only thing
  // to refuse.
  vxtest::WriteAll(dir.path() / "ads.json", "[" + std::string(200, '[') + std::string(201, ']'));
  EXPECT_FALSE(AdSettings::ForRun(dir.path(), "", nullptr, &error));
  EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos) << error;
}

TEST(SettingsFiles, WrittenSettingsSetSpecialFilesAsideAndWriteAPlainOne) {
  for (const Special& sp : kSpecials) {
    SCOPED_TRACE(sp.what);
    const vxtest::ScratchFolder dir("vexa-settings");
    sp.make(dir.path() / ReviewService::kFileName);
    sp.make(dir.path() / Notifications::kFileName);
    // Must exist before the two services, because their constructors already set the files aside
    // and log it, once each.
    vxtest::LogCatcher log;
    ReviewService review(ReviewAnswer::Granted, dir.path());
    Notifications::Settings s;
    s.dataFolder = dir.path();
    Notifications notes(s);
    EXPECT_EQ(log.Count("set aside as"), 2);
    review.RequestReviewFlow();
    // This and the review request above make each service save, which creates the new plain files
    // checked below.
    ASSERT_TRUE(notes.RegisterChannel({"c", "Channel", 3, "about"}));
    for (const char* name : {ReviewService::kFileName, Notifications::kFileName}) {
      // symlink_status looks at the entry itself. Plain status would follow a link and accept one
      // that led to a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / name))) << name;
      EXPECT_TRUE(json::accept(vxtest::ReadAll(dir.path() / name))) << name;
    }
    // Two new files and two set-aside ones make four.
    EXPECT_EQ(dir.Names().size(), 4u) << "both set-aside copies kept";
  }
}

TEST(SettingsFiles, LinkedReviewAndNotificationsStayLinksToTheirRewrittenTargets) {
  const vxtest::ScratchFolder dir("vexa-settings");
  fs::create_directories(dir.path() / "kept");
  vxtest::WriteAll(dir.path() / "kept" / "review.json", R"({"answer": "granted", "requests": 4})");
  // A relative target is resolved from the folder that holds the link, so this leads to
  // kept/review.json inside the scratch folder.
  fs::create_symlink(fs::path("kept") / "review.json", dir.path() / ReviewService::kFileName);
  // Dangling: the first save fills it in.
  fs::create_symlink(fs::path("kept") / "notifications.json", dir.path() / Notifications::kFileName);
  {
    // The count of 4 shows that the file was read through the link; the request then makes it 5,
    // which must arrive in the target.
    ReviewService review(std::nullopt, dir.path());
    EXPECT_EQ(review.requests(), 4);
    review.RequestReviewFlow();
    Notifications::Settings s;
    s.dataFolder = dir.path();
    Notifications notes(s);
    ASSERT_TRUE(notes.RegisterChannel({"c", "Channel", 3, "about"}));
  }
  // A save that renamed a new file over the link's own name would turn it into a plain file and
  // fail here.
  for (const char* name : {ReviewService::kFileName, Notifications::kFileName})
    EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
  EXPECT_EQ(json::parse(vxtest::ReadAll(dir.path() / "kept" / "review.json"))["requests"], 5);
  EXPECT_TRUE(json::parse(vxtest::ReadAll(dir.path() / "kept" / "notifications.json")).contains("channels"));
  // The exact list also shows that no temporary or set-aside file was left beside the links.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"kept", "notifications.json", "review.json"}));
}

TEST(SettingsFiles, ReviewCountsAtTheTopStayThereAndOddOnesStartAtZero) {
  const vxtest::ScratchFolder dir("vexa-settings");
  // All three counts start at INT_MAX, where one more would overflow a signed int, so they must
  // stay put in memory and in the saved file.
  vxtest::WriteAll(dir.path() / ReviewService::kFileName,
                   R"({"answer": "granted", "requests": 2147483647, "launches": 2147483647, "prompts": 2147483647})");
  {
    ReviewService review(std::nullopt, dir.path());
    review.RequestReviewFlow();
    review.LaunchReviewFlow({});
    EXPECT_EQ(review.requests(), INT_MAX);
    EXPECT_EQ(review.launches(), INT_MAX);
    EXPECT_EQ(review.prompts(), INT_MAX);
  }
  const json back = json::parse(vxtest::ReadAll(dir.path() / ReviewService::kFileName));
  for (const char* key : {"requests", "launches", "prompts"}) EXPECT_EQ(back[key], INT_MAX) << key;

  // One value is far too large, one is not whole, and 4294967296 is 2 to the power 32, which would
  // become 0 if cut to 32 bits. A zero alone therefore doesn't prove the value was refused; the
  // three log lines do.
  vxtest::WriteAll(dir.path() / ReviewService::kFileName,
                   R"({"answer": "granted", "requests": 1e30, "launches": 1.5, "prompts": 4294967296})");
  vxtest::LogCatcher log;
  ReviewService odd(std::nullopt, dir.path());
  EXPECT_EQ(odd.requests(), 0);
  EXPECT_EQ(odd.launches(), 0);
  EXPECT_EQ(odd.prompts(), 0);
  EXPECT_EQ(log.Count("is a whole number from 0"), 3);
}

}  // namespace
}  // namespace vx

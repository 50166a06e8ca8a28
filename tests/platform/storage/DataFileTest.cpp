// The one reader and writer of the data folder's small files, and the bounded JSON parser every
// outside JSON goes through.
#include "platform/storage/DataFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "platform/storage/BoundedJson.h"
#include "platform/storage/PrefStore.h"
#include "platform/storage/StorageTestSupport.h"

namespace vx {
namespace {

using nlohmann::json;
using vxtest::ScratchFolder;
namespace fs = std::filesystem;

// Nested(3) gives "[[[]]]": valid JSON of an exact depth at two bytes a level.
std::string Nested(int levels) {
  return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

TEST(BoundedJson, DepthSizeAndTrailingBytesAreErrorsWithTheirReason) {
  struct Case {
    std::string text;
    const char* says;  // empty: parses
  };
  // Nested(100000) is only 200,000 bytes, well under the 1,048,576 limit, so depth alone refuses
  // it. An object counts as a level too, which puts 64 arrays inside one at 65. The NUL case
  // passes its length, 20, because a plain C string would end at the NUL; the JSON before it fills
  // offsets 0 to 14.
  const Case cases[] = {
      {Nested(64), ""},
      {Nested(65), "nested deeper than 64 levels"},
      // Built, copied or freed, this one overflowed the stack.
      {Nested(100000), "nested deeper than 64 levels"},
      {"{\"a\":" + Nested(64) + "}", "nested deeper than 64 levels"},
      {std::string("{\"cmd\":\"state\"}\0junk", 20), "bytes after the JSON (a NUL byte at offset 15)"},
      {"{} {}", "syntax error"},
      {"{\"fill\":1e400}", "number overflow parsing '1e400'"},
      {std::string((1 << 20) + 1, ' '), "longer than 1048576 bytes (1048577)"},
      {"", "unexpected end of input"},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto j = ParseBoundedJson(c.text, 1 << 20, &why);
    if (*c.says == '\0') {
      EXPECT_TRUE(j) << c.text.substr(0, 40) << ": " << why;
    } else {
      EXPECT_FALSE(j) << c.text.substr(0, 40);
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
      // The library opens its exception messages with this tag, which must not reach the reason
      // given to callers.
      EXPECT_EQ(why.find("[json.exception"), std::string::npos) << why;
    }
  }
}

TEST(BoundedJson, WholeNumbersOnlyWhenTheyFit) {
  struct Case {
    const char* text;
    std::optional<int> asInt;
    std::optional<std::int64_t> asInt64;
  };
  // 2147483648 is one past INT_MAX and fits only the 64-bit form, while 18446744073709551615 fits
  // neither. 1.0 is refused although it is whole, because the parser stores it as a floating-point
  // value; strings and booleans are not converted.
  const Case cases[] = {
      {"0", 0, 0},
      {"-2147483648", INT_MIN, INT_MIN},
      {"2147483647", INT_MAX, INT_MAX},
      {"2147483648", std::nullopt, 2147483648LL},
      {"9223372036854775807", std::nullopt, INT64_MAX},
      {"18446744073709551615", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt},
      {"1e30", std::nullopt, std::nullopt},
      {"1e300", std::nullopt, std::nullopt},
      {"\"1\"", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const json v = json::parse(c.text);
    EXPECT_EQ(JsonToInt(v), c.asInt) << c.text;
    EXPECT_EQ(JsonToInt64(v), c.asInt64) << c.text;
  }
}

TEST(DataFile, OnlyRegularFilesWithinTheLimitAreRead) {
  ScratchFolder dir;
  // This local shares its name with the namespace alias. `fs::path` still compiles below because
  // lookup before `::` ignores variables.
  const auto fs = PrefFileSystem::Posix();
  const fs::path f = dir.path() / "settings.json";
  struct Case {
    const char* what;
    // A plain function pointer, so the makers capture nothing and get the path as an argument.
    void (*make)(const fs::path&);
    DataFileRead::Status status;
    const char* says;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, DataFileRead::Status::Missing, ""},
      {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere.json", p); }, DataFileRead::Status::Missing, ""},
      {"at the limit", [](const fs::path& p) { vxtest::WriteAll(p, std::string(100, 'x')); }, DataFileRead::Status::Read, ""},
      {"over the limit", [](const fs::path& p) { vxtest::WriteAll(p, std::string(101, 'x')); },
       DataFileRead::Status::Refused, "larger than 100 bytes"},
      // These once blocked start-up for ever or read until memory ran out.
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, DataFileRead::Status::Refused,
       "not a regular file"},
      {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, DataFileRead::Status::Refused,
       "not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directories(p); }, DataFileRead::Status::Refused, "a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes whatever the last case left, be it file, fifo or folder. Links are not followed, so
    // the device behind one is untouched.
    fs::remove_all(f);
    c.make(f);
    // The limit is inclusive: 100 bytes are read, 101 refused.
    const DataFileRead r = ReadDataFile(*fs, f, 100);
    EXPECT_EQ(r.status, c.status);
    // An empty `says` is found in any string, so the cases without an expected reason pass here
    // whatever the problem text is.
    EXPECT_NE(r.problem.find(c.says), std::string::npos) << r.problem;
    if (r.ok()) {
      EXPECT_EQ(r.text.size(), 100u);
    }
  }
}

TEST(DataFile, ALinkIsReadThroughAndWrittenBesideItsTarget) {
  ScratchFolder dir;
  const auto fs = PrefFileSystem::Posix();
  fs::create_directories(dir.path() / "real");
  vxtest::WriteAll(dir.path() / "real" / "review.json", "{\"requests\": 1}");
  // The relative target is resolved from the link's own folder, not from the working directory.
  fs::create_symlink(fs::path("real") / "review.json", dir.path() / "review.json");
  std::string problem;
  const auto j = ReadDataJson(*fs, dir.path() / "review.json", kSettingsMaxBytes, &problem);
  ASSERT_TRUE(j) << problem;
  EXPECT_EQ((*j)["requests"], 1);
  // The result converts to true on an error, so false means the write went through.
  ASSERT_FALSE(WriteDataFile(*fs, dir.path() / "review.json", "{\"requests\": 2}"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "review.json"));
  EXPECT_EQ(vxtest::ReadAll(dir.path() / "real" / "review.json"), "{\"requests\": 2}");
  // A temporary left beside the link would show up in this list.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"real", "review.json"}));
}

TEST(DataFile, AProfileOverItsLimitIsSetAsideUnread) {
  ScratchFolder dir;
  // Valid JSON, just far too much of it: once loaded in full (34 s and 700 MB for 100 MB).
  std::string big = "{\"format\":1,\"entries\":{\"pad\":{\"kind\":\"string\",\"value\":\"";
  // The padding alone is as long as the limit, so the JSON around it is what takes the file over.
  big += std::string(kProfileMaxBytes, 'x');
  big += "\"}}}";
  vxtest::WriteAll(dir.path() / "prefs.json", big);
  vxtest::LogCatcher log;
  PrefStore s(dir.path());
  // The store still opens, but without any of the refused file's entries.
  EXPECT_FALSE(s.HasKey("pad"));
  EXPECT_EQ(s.damagedReason(), "unreadable: larger than " + std::to_string(kProfileMaxBytes) + " bytes");
  ASSERT_TRUE(s.setAsidePath());
  // Equal sizes show that the file was set aside in full rather than cut at the limit.
  EXPECT_EQ(fs::file_size(*s.setAsidePath()), big.size()) << "kept whole";
}

}  // namespace
}  // namespace vx

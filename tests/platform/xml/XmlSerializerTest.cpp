// Objects that describe their fields, to XML text and back; errors reach the caller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xml/XmlSerializer.h"

namespace vx::xml {
namespace {

// Turns a record holding a flag, numbers, text, an enum, a nested object and lists into XML and
// back, and checks that bad text throws an XmlError that tells the reason. Each described type
// gives its element name in kXmlName and lists its fields in XmlFields, one template that serves
// writing and reading alike. The round trip relies on the defaulted equality operators, while the
// error cases are a table run through one parameterized test.
enum class Kind : int { Box = 3, Bin = 7 };

struct Point {
  static constexpr const char* kXmlName = "Point";
  float x = 0.f;
  float y = 0.f;
  // The visitor gets each name with a reference to the field, so a reader can assign through the
  // same list that a writer reads from.
  template <class F>
  void XmlFields(F& f) {
    f("x", x);
    f("y", y);
  }
  bool operator==(const Point&) const = default;
};

// The initial values matter: a field absent from the XML is expected to keep them.
struct Record {
  static constexpr const char* kXmlName = "Record";
  bool won = false;
  int level = 1;
  std::int64_t gems = 0;
  std::uint8_t costume = 0;
  double ratio = 0.0;
  std::string player = "nobody";
  Kind kind = Kind::Box;
  Point centre;
  std::vector<int> scores;
  std::vector<Point> path;
  template <class F>
  void XmlFields(F& f) {
    f("won", won);
    f("level", level);
    f("gems", gems);
    f("costume", costume);
    f("ratio", ratio);
    f("player", player);
    f("kind", kind);
    f("centre", centre);
    f("scores", scores);
    f("path", path);
  }
  bool operator==(const Record&) const = default;
};

// Each value differs from Record's default, so a field lost on the way shows up in the comparison.
Record Sample() {
  Record r;
  r.won = true;
  r.level = -12;
  // This is 2^53 + 1. A reader that went through a double would bring back 9007199254740992.
  r.gems = 9007199254740993;  // not a double
  r.costume = 255;
  r.ratio = 0.1;
  r.player = "A <b> & \"c\" 'd' ünï";
  r.kind = Kind::Bin;
  r.centre = {1.5f, -0.25f};
  r.scores = {3, 1, 4};
  r.path = {{1.f, 2.f}, {0.1f, 1e-7f}};
  return r;
}

TEST(XmlSerializer, EveryKindOfFieldComesBackAsItWent) {
  const Record r = Sample();
  const std::string text = Serialize(r);
  EXPECT_NE(text.find("<Record>"), std::string::npos) << text;
  EXPECT_NE(text.find("<level>-12</level>"), std::string::npos) << text;
  const auto back = Deserialize<Record>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, r) << text;
  EXPECT_EQ(Serialize(*back), text);
}

TEST(XmlSerializer, NonFiniteNumbersSurvive) {
  Record r;
  r.ratio = std::nan("");
  r.centre.x = -INFINITY;
  // NaN is not equal to itself, so comparing whole records would fail here and the two fields are
  // checked one by one.
  const auto back = Deserialize<Record>(Serialize(r));
  EXPECT_TRUE(std::isnan(back->ratio));
  EXPECT_EQ(back->centre.x, -INFINITY);
}

TEST(XmlSerializer, MissingFieldsKeepTheirDefaultsAndANilRootIsNoObject) {
  // Spaces around a number and an element that Record does not list must both be accepted.
  const auto partial = Deserialize<Record>("<Record><level> 5 </level><unknown>x</unknown></Record>");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->level, 5);
  EXPECT_EQ(partial->player, "nobody");
  EXPECT_TRUE(partial->scores.empty());
  EXPECT_EQ(Deserialize<Record>(R"(<?xml version="1.0"?>
      <Record xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true" />)"),
            nullptr);
}

struct BadText {
  const char* name;
  const char* xml;
  const char* message;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const BadText& b, std::ostream* os) { *os << b.name; }

class XmlSerializerError : public ::testing::TestWithParam<BadText> {};

TEST_P(XmlSerializerError, IsThrownWithItsReason) {
  try {
    Deserialize<Record>(GetParam().xml);
    FAIL() << "no error for " << GetParam().xml;
  } catch (const XmlError& e) {
    // The message is matched as a fragment, so the rest of the wording may change.
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// The names become part of the test names, where GoogleTest allows no spaces. In the last case the
// path counts list items from 0.
INSTANTIATE_TEST_SUITE_P(
    Each, XmlSerializerError,
    ::testing::Values(BadText{"Empty", "", "no root element"},
                      BadText{"Malformed", "<Record><level>1</Record>", "not well-formed"},
                      BadText{"AnotherObject", "<Point><x>1</x></Point>", "<Point> was not expected"},
                      BadText{"NotANumber", "<Record><level>ten</level></Record>", "Record/level"},
                      BadText{"TooBig", "<Record><costume>256</costume></Record>", "range"},
                      BadText{"Negative", "<Record><costume>-1</costume></Record>", "0 or more"},
                      BadText{"NotABoolean", "<Record><won>yes</won></Record>", "a boolean"},
                      BadText{"Overflow", "<Record><ratio>1e999</ratio></Record>", "a number"},
                      BadText{"DeepField", "<Record><path><Point><x>?</x></Point></path></Record>",
                              "Record/path/Point[0]/x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx::xml

// The toolbox's rules as a caller meets them: which bytes the swap keeps, colours and angles in
// the units the game uses, and what reading XML text back gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>

#include "services/Helpers.h"

namespace vexa {
namespace {

// The argument is 64 bits wide and the result 32: the low bytes 55 66 77 88 of the first case come
// back as 88 77 66 55, and 11 22 33 44 play no part.
TEST(Helpers, SwapEndiannessReversesTheLowFourBytesAndDropsTheHighOnes) {
  struct Case {
    std::uint64_t in;
    std::uint32_t out;
  } cases[] = {
      {0x1122334455667788ull, 0x88776655u},  // a 64-bit swap would give 0x44332211
      {0x00000000A1B2C3D4ull, 0xD4C3B2A1u},
      {0xFFFFFFFF00000001ull, 0x01000000u},
      {0xFFFFFFFF00000000ull, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.in);
    EXPECT_EQ(Helpers::SwapEndianness(c.in), c.out);
    // The first result widens to 64 bits with a zero upper half, so swapping again gives the low
    // half of the input: 0x88776655 becomes 0x55667788.
    EXPECT_EQ(Helpers::SwapEndianness(Helpers::SwapEndianness(c.in)), static_cast<std::uint32_t>(c.in));
  }
}

TEST(Helpers, ColoursAndAnglesComeOutInTheGamesUnits) {
  const vx::Vec4 orange = Helpers::hexColor(255, 128, 0);
  EXPECT_EQ(orange, vx::Vec4(1.f, 128.f / 255.f, 0.f, 1.f)) << "opaque unless told";
  // The fourth argument is alpha on the same 0 to 255 scale, so 51 / 255 gives 0.2 in w.
  EXPECT_FLOAT_EQ(Helpers::hexColor(0, 0, 0, 51).w, 0.2f);
  EXPECT_NEAR(Helpers::ToRadians(90.f), std::numbers::pi_v<float> / 2.f, 1e-6f);
  EXPECT_NEAR(Helpers::ConvertToRadians(-180.f), -std::numbers::pi_v<float>, 1e-6f);
  // 720 must come back as 720: neither conversion may wrap an angle into one turn.
  for (float deg : {-45.f, 33.f, 720.f}) EXPECT_NEAR(Helpers::ToDegree(Helpers::ToRadians(deg)), deg, 1e-4f);
}

struct Progress {
  static constexpr const char* kXmlName = "Progress";
  int level = 1;
  std::string costume;
  template <class F>
  void XmlFields(F& f) {
    // Members are passed as lvalues, so a visitor can read them or assign to them.
    f("level", level);
    f("costume", costume);
  }
};

struct Other {
  static constexpr const char* kXmlName = "Other";
  int n = 0;
  template <class F>
  void XmlFields(F& f) {
    f("n", n);
  }
};

TEST(Helpers, XmlTextReadsBackAsTheObjectNothingOrAnError) {
  const auto back = Helpers::DeSerializeObject<Progress>(Helpers::SerializeObject(Progress{14, "Tourist"}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->level, 14);
  EXPECT_EQ(back->costume, "Tourist");
  EXPECT_EQ(Helpers::DeSerializeObject<Progress>(
                R"(<Progress xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true" />)"),
            nullptr)
      << "a nil object reads as nothing";
  // The text is well formed but its root is a Progress, so asking for an Other must throw and not
  // return null as the nil case does.
  EXPECT_THROW(Helpers::DeSerializeObject<Other>(Helpers::SerializeObject(Progress{})), vx::xml::XmlError)
      << "another kind of object fails the call";
  // The element is never closed, so this fails as XML before any field matters.
  EXPECT_THROW(Helpers::DeSerializeObject<Progress>("<Progress>"), vx::xml::XmlError);
}

}  // namespace
}  // namespace vexa

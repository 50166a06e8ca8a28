// The toolbox: byte order, angles, colours and XML text through Helpers.
#include <gtest/gtest.h>

#include <string>

#include "services/Helpers.h"

namespace vexa {
namespace {

// Feeds fixed inputs to the Helpers conversions for bytes, angles and colours, then sends an
// object to XML text and back. The two structs give the serializer an element name and an
// XmlFields template that passes their fields to a visitor.
TEST(Helpers, SwapEndiannessReversesTheLowFourBytesAndDropsTheRest) {
  EXPECT_EQ(Helpers::SwapEndianness(0x1122334455667788ull), 0x88776655u);
  EXPECT_EQ(Helpers::SwapEndianness(0x00000000A1B2C3D4ull), 0xD4C3B2A1u);
  // The low half, 00 00 00 01, turns round to 01 00 00 00.
  EXPECT_EQ(Helpers::SwapEndianness(0xFFFFFFFF00000001ull), 0x01000000u);
}

TEST(Helpers, AnglesConvertWithTheSinglePrecisionFactor) {
  EXPECT_FLOAT_EQ(Helpers::ToRadians(180.f), 3.1415925f);
  // Exact equality, so the two functions must agree to the last bit.
  EXPECT_EQ(Helpers::ConvertToRadians(-45.f), Helpers::ToRadians(-45.f));
  EXPECT_FLOAT_EQ(Helpers::ToDegree(3.1415925f), 180.f);
  EXPECT_FLOAT_EQ(Helpers::ToDegree(Helpers::ToRadians(33.f)), 33.f);
}

TEST(Helpers, HexColorScalesChannelsToOneWithOpaqueByDefault) {
  const vx::Vec4 c = Helpers::hexColor(255, 128, 0);
  EXPECT_FLOAT_EQ(c.x, 1.f);
  // 128 / 255 is about 0.50196.
  EXPECT_NEAR(c.y, 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(c.z, 0.f);
  EXPECT_FLOAT_EQ(c.w, 1.f);
  // 51 / 255 is 0.2, so alpha scales like the colours.
  EXPECT_FLOAT_EQ(Helpers::hexColor(0, 0, 0, 51).w, 0.2f);
}

struct Progress {
  static constexpr const char* kXmlName = "Progress";
  int level = 1;
  std::string costume;
  template <class F>
  void XmlFields(F& f) {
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

TEST(Helpers, ObjectsGoToXmlAndBackAndSerializerErrorsPassThrough) {
  const std::string text = Helpers::SerializeObject(Progress{14, "Tourist"});
  const auto back = Helpers::DeSerializeObject<Progress>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->level, 14);
  EXPECT_EQ(back->costume, "Tourist");
  // The text's root is Progress; asking for Other must throw, not return a default n.
  EXPECT_THROW(Helpers::DeSerializeObject<Other>(text), vx::xml::XmlError);
  EXPECT_THROW(Helpers::DeSerializeObject<Progress>("<Progress>"), vx::xml::XmlError);
}

}  // namespace
}  // namespace vexa

// Big numbers on labels and buttons stay short.
#include <gtest/gtest.h>

#include <limits>

#include "shared/ShortNumber.h"
#include "track_objects/TargetEffects.h"

namespace vexa {
namespace {

// Runs a table of integers through ShortNumber, with cases on both sides of 10'000 and 1'000'000,
// and then checks that PointLabel shortens float points the same way.
TEST(ShortNumber, FullUpToTenThousandThenOneDecimalAtMostNeverRoundedUp) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0"},           {9'999, "9999"},          {10'000, "10K"},         {12'500, "12.5K"},
      {12'599, "12.5K"},  {999'999, "999K"},        {1'000'000, "1M"},       {500'050'001, "500M"},
      {2'147'483'647, "2.1B"}, {-12'500, "-12.5K"}, {-9'999, "-9999"},
      {std::numeric_limits<long long>::min(), "-9223Q"},
  };
  for (auto [n, text] : cases) EXPECT_EQ(ShortNumber(n), text) << n;
}

TEST(ShortNumber, TargetPointsUseIt) {
  // The half point rounds up to 500050001 first and is then shortened to 500M.
  EXPECT_EQ(PointLabel(500050000.5f), "500M");
  EXPECT_EQ(PointLabel(7.2f), "8") << "points round up, as before";
}

}  // namespace
}  // namespace vexa

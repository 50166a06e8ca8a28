// Libraries opened at run time: a missing one says why, a present one gives its calls.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/SharedLibrary.h"

namespace vx {
namespace {

TEST(SharedLibrary, AMissingLibraryIsNamedInTheReason) {
  std::string why;
  EXPECT_EQ(OpenSharedLibrary("libvexa-nowhere.so.1", &why), nullptr);
  EXPECT_NE(why.find("libvexa-nowhere.so.1"), std::string::npos) << why;
  EXPECT_EQ(SharedSymbol(nullptr, "cos"), nullptr);
}

TEST(SharedLibrary, APresentLibraryGivesItsCallsAndNothingElse) {
  void* libm = OpenSharedLibrary("libm.so.6");
  ASSERT_NE(libm, nullptr);
  EXPECT_EQ(OpenSharedLibrary("libm.so.6"), libm);  // opened once, counted again
  const auto hypot = SharedFunction<double (*)(double, double)>(libm, "hypot");
  ASSERT_NE(hypot, nullptr);
  EXPECT_DOUBLE_EQ(hypot(3.0, 4.0), 5.0);
  EXPECT_EQ(SharedSymbol(libm, "vexa_no_such_call"), nullptr);
}

}  // namespace
}  // namespace vx

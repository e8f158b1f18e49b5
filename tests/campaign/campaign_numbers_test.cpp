// The campaign's numbers: a half goes down, anything beyond the i32
// range stops at its end, and NaN is nothing.

#include "campaign/campaign_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zyn::campaign {
namespace {

TEST(CampaignNumbersTest, RoundingTakesAHalfDownAndEveryValueStaysInTheI32Range)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        double value;
        int32_t truncated;
        int32_t rounded;
    };
    const Case cases[] = {
        {296.296, 296, 296}, {1937.5, 1937, 1937}, {1937.51, 1937, 1938}, {-2.5, -2, -3},
        {-2.7, -2, -3},      {1e12, kMax, kMax},   {-1e12, kMin, kMin},   {std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturate_to_i32(c.value), c.truncated) << c.value;
        EXPECT_EQ(round_to_i32(c.value), c.rounded) << c.value;
    }
}

}  // namespace
}  // namespace zyn::campaign

// Whole numbers as the game reads them from flags, page addresses and files: decimal digits,
// a range, and an error that says the range.
#include "engine/WholeNumber.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

TEST(WholeNumber, DecimalDigitsWithinTheRangeAndNothingElse) {
    struct Case {
        const char* text;
        long long min, max;
        std::optional<long long> expected;
    };
    const Case cases[] = {
        {"0", 0, 4294967295LL, 0},
        {"4294967295", 0, 4294967295LL, 4294967295LL},
        {"4294967296", 0, 4294967295LL, std::nullopt},  // one past the top
        {"-1", 0, 4294967295LL, std::nullopt},          // no wrapping round
        {"-1", -5, 5, -1},
        {"-6", -5, 5, std::nullopt},
        {"999999", 1, 999999, 999999},
        {"9999999", 1, 999999, std::nullopt},
        {"0", 1, 999999, std::nullopt},
        {"007", 0, 10, 7},
        {"0x10", 0, 100, std::nullopt},
        {"1e3", 0, 10000, std::nullopt},
        {"+5", 0, 10, std::nullopt},
        {" 5", 0, 10, std::nullopt},
        {"5 ", 0, 10, std::nullopt},
        {"5abc", 0, 10, std::nullopt},
        {"abc", 0, 10, std::nullopt},
        {"", 0, 10, std::nullopt},
        {"-", -10, 10, std::nullopt},
        {"1.0", 0, 10, std::nullopt},
        {"99999999999999999999", 0, 9223372036854775807LL, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseWholeNumber(c.text, c.min, c.max), c.expected);
    }
    EXPECT_EQ(wholeNumberError("--frames", "9999999", 1, 999999),
              "--frames wants a whole number from 1 to 999999, not '9999999'");
}

}  // namespace
}  // namespace bw::test

// The run-time pieces the rules stand on: rounding, decimal text, random draws.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <stdexcept>

#include "platform/runtime.h"

namespace {

struct RoundingCase {
    double value;
    int expected;
};

TEST(Rounding, GoesToTheNearestIntegerAndHalvesToTheEvenOne)
{
    // Ties show the rule: 14.5 goes down to 14 and 15.5 up to 16, so neither truncating nor adding
    // a half and flooring passes. 16.5000001 and 14.4999999 lie just off a tie and must go to the
    // nearer integer.
    const RoundingCase cases[] = {
        {14.5, 14}, {15.5, 16}, {16.5, 16}, {15.0, 15}, {16.5000001, 17}, {14.4999999, 14},
        {0.5, 0},   {1.5, 2},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},       {15.333333, 15},
        {14.666666, 15},
    };
    for (const RoundingCase& c : cases)
        EXPECT_EQ(platform::RoundHalfEven(c.value), c.expected) << "rounding " << c.value;
}

TEST(DecimalText, RoundTripsPlainDigits)
{
    for (const int value : {0, 10, 700, 2147483647, -10})
        EXPECT_EQ(platform::StrToInt(platform::IntToStr(value)), value);
    EXPECT_EQ(platform::IntToStr(110), "110");
}

TEST(DecimalText, RejectsWhatIsNotAnInteger)
{
    // The second text ends in a letter O, not a zero. Malformed text must throw invalid_argument,
    // while well-formed digits one past the 32-bit maximum throw out_of_range below.
    for (const char* text : {"", "1O", " 10", "10 ", "+-1", "ten"})
        EXPECT_THROW(platform::StrToInt(text), std::invalid_argument) << '"' << text << '"';
    EXPECT_THROW(platform::StrToInt("2147483648"), std::out_of_range);
}

TEST(RandomDraws, StayInTheirRangesAndReachEveryInteger)
{
    platform::ClockSeededRandom random;
    std::set<int> seen;
    // With even draws, the chance that 2000 of them miss a given one of the 14 values is
    // (13/14)^2000, far too small to make the size check flaky.
    for (int i = 0; i < 2000; ++i) {
        const int a = random.NextInt(14);
        ASSERT_GE(a, 0);
        ASSERT_LT(a, 14);
        seen.insert(a);
        const double r = random.NextReal();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
    EXPECT_EQ(seen.size(), 14u);
}

TEST(RandomDraws, ReseedingFromAStoppedClockStillGivesNewDraws)
{
    // A clock that reads the same twice (a coarse one, read twice within a
    // tick) must not make two reseeds repeat the same draws.
    platform::ClockSeededRandom random([] { return std::uint64_t{42}; });
    // A set drops repeats, so its size reaches 100 only if the first draw after each reseed is
    // new.
    std::set<double> first_draws;
    for (int i = 0; i < 100; ++i) {
        random.Reseed();
        first_draws.insert(random.NextReal());
    }
    EXPECT_EQ(first_draws.size(), 100u);
}

TEST(RandomDraws, ReseedingMixesInTheClock)
{
    // Both sources are built while the clock reads 1 and hold it by reference, so their reseeds at
    // 2 and 3 are the only difference the test makes between them.
    std::uint64_t now = 1;
    platform::ClockSeededRandom a([&now] { return now; });
    platform::ClockSeededRandom b([&now] { return now; });
    now = 2;
    a.Reseed();
    now = 3;
    b.Reseed();
    EXPECT_NE(a.NextReal(), b.NextReal());
}

} // namespace

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A source of uniform pseudo-random draws.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Reseeds the generator.
    virtual void Reseed() = 0;
    // A uniform integer from 0 to n - 1; n > 0.
    virtual int NextInt(int n) = 0;
    // A uniform real from [0, 1).
    virtual double NextReal() = 0;
};

// Nanoseconds on a monotonic high-resolution clock.
std::uint64_t MonotonicNanoseconds();

// The process's own generator. A reseed mixes the clock's reading into the
// current state, so two reseeds within one clock tick still differ.
class ClockSeededRandom final : public RandomSource {
public:
    explicit ClockSeededRandom(std::function<std::uint64_t()> clock = MonotonicNanoseconds);

    void Reseed() override;
    int NextInt(int n) override;
    double NextReal() override;

private:
    std::uint64_t Next();

    std::function<std::uint64_t()> clock_;
    std::uint64_t state_;
};

// The draws the rules use, from the process's current random source.
void Randomize();
int RandomInt(int n);
double RandomReal();

// Puts another random source in place of the current one and returns the one
// it replaces. The source must outlive its use.
RandomSource& UseRandomSource(RandomSource& source);

// Rounds to the nearest integer; a value halfway between two goes to the even one.
std::int32_t RoundHalfEven(double value);

// Decimal text of an integer: plain digits, a minus sign where negative.
std::string IntToStr(std::int32_t value);

// The integer that decimal text stands for; std::invalid_argument for
// anything else, std::out_of_range where it does not fit.
std::int32_t StrToInt(std::string_view text);

} // namespace platform

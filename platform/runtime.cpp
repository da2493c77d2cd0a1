/*
 * Supplies the process's random draws, a monotonic clock reading and conversions between numbers
 * and text. The free random functions all go through one current source, a clock-seeded generator
 * until another is put in its place. That pointer and the generator's state are shared without
 * locking.
 */
#include "platform/runtime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

// splitmix64's finaliser: spreads every input bit over the whole word.
std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Being odd, this step takes the state through all 2^64 values before one repeats.
constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

RandomSource* current_source = nullptr;

// The default generator is built, and its clock read, on the first call.
RandomSource& CurrentSource()
{
    static ClockSeededRandom process_generator;
    if (current_source == nullptr)
        current_source = &process_generator;
    return *current_source;
}

} // namespace

std::uint64_t MonotonicNanoseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

// clock_ must stay declared before state_, whose initialiser already calls it.
ClockSeededRandom::ClockSeededRandom(std::function<std::uint64_t()> clock)
    : clock_(std::move(clock)), state_(Mix(clock_()))
{
}

void ClockSeededRandom::Reseed()
{
    // The old state stays in the mix; the added constant matters at a clock reading of 0, since
    // Mix(0) is 0.
    state_ = Mix(state_ ^ Mix(clock_() + kGolden));
}

std::uint64_t ClockSeededRandom::Next()
{
    state_ += kGolden;
    return Mix(state_);
}

int ClockSeededRandom::NextInt(int n)
{
    // Rejecting the top sliver of the range keeps every value equally likely.
    const auto range = static_cast<std::uint64_t>(n);
    // A multiple of n: for n = 10 the remainder is 5, so the six highest draws are rejected.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % range;
    std::uint64_t draw = Next();
    while (draw >= limit)
        draw = Next();
    return static_cast<int>(draw % range);
}

double ClockSeededRandom::NextReal()
{
    // The top 53 bits fill a double's mantissa exactly.
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

void Randomize() { CurrentSource().Reseed(); }
int RandomInt(int n) { return CurrentSource().NextInt(n); }
double RandomReal() { return CurrentSource().NextReal(); }

RandomSource& UseRandomSource(RandomSource& source)
{
    // Read before the switch and never null, so a caller can pass the result back to restore it.
    RandomSource& previous = CurrentSource();
    current_source = &source;
    return previous;
}

std::int32_t RoundHalfEven(double value)
{
    double rounded = std::round(value);  // halves away from zero
    // Half of a tie is never itself a tie: 2.5 gives 1.25, then 1, then 2; 3.5 gives 1.75, then 2,
    // then 4.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        rounded = 2.0 * std::round(value / 2.0);
    return static_cast<std::int32_t>(rounded);
}

std::string IntToStr(std::int32_t value) { return std::to_string(value); }

std::int32_t StrToInt(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("'" + std::string(text) + "' is out of range");
    // Comparing end refuses trailing characters, as in "12x"; from_chars itself takes no leading
    // space or plus sign.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw std::invalid_argument("'" + std::string(text) + "' is not an integer");
    return value;
}

} // namespace platform

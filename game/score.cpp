// The score, and the speed it sets. The score lives only in its label.

#include <array>
#include <cstdint>
#include <limits>

#include "app/tela.h"
#include "platform/runtime.h"

namespace game {

namespace {

constexpr std::int32_t kPointsPerTick = 10;

// The most the score's 32 bits hold: reached after some 6.8 years of play.
constexpr std::int32_t kTopScore = std::numeric_limits<std::int32_t>::max();

struct SpeedStage {
    int score;              // the score read at the start of the tick
    unsigned reduction_ms;  // taken off the game tick's interval
};

// From 150 ms down to 10 ms: 100, 80, 60, 40, 30, 20, 10.
constexpr std::array<SpeedStage, 7> kSpeedSchedule{{
    {100, 50},
    {200, 20},
    {300, 20},
    {400, 20},
    {500, 10},
    {600, 10},
    {700, 10},
}};

} // namespace

void Ttela::timer_scoreTimer(platform::Component* /*Sender*/)
{
    const std::int32_t old_score = platform::StrToInt(lbl_score.Caption());
    // At the top the score stays where it is rather than wrap round.
    const std::int32_t new_score = old_score > kTopScore - kPointsPerTick ? kTopScore : old_score + kPointsPerTick;
    lbl_score.SetCaption(platform::IntToStr(new_score));

    // The stage is read from the score as it was, so the tick that shows 110
    // is the one that first speeds the game up.
    for (const SpeedStage& stage : kSpeedSchedule) {
        if (old_score == stage.score)
            Timer.SetInterval(Timer.Interval() - stage.reduction_ms);
    }
}

} // namespace game

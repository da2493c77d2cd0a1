// Whole games through the real event loop: real timers, typed characters,
// the program's own end.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/tela.h"
#include "game/board.h"
#include "tests/support.h"
#include "tests/toolkit.h"

namespace {

using Picture = std::vector<std::string>;

TEST(Game, PlayedToTheEndThroughTheEventLoop)
{
    game::num_cols = 0;
    game::num_rows = 0;
    tests::ScriptedRandom random;
    random.QueueInt(0);  // tick 1: an obstacle car above the car's start
    random.QueueReals({0.999});
    random.QueueInt(8);  // tick 2: one at column 19, where the player goes
    random.QueueReals({0.999});

    auto& window = tests::application->CreateForm<game::Ttela>();
    Picture at_the_end;
    std::string score_at_the_end;
    bool timers_on_at_the_end = true;
    const auto real_box = tests::application->SetMessageBoxHandler([&](auto text, auto caption, unsigned) {
        EXPECT_EQ(text, "Game Over");
        EXPECT_EQ(caption, ":/");
        at_the_end = tests::BoardPicture(window.mat, 12, 58, 11, 7);
        score_at_the_end = window.lbl_score.Caption();
        timers_on_at_the_end = window.Timer.Enabled() || window.timer_score.Enabled();
        return platform::IDOK;
    });
    // Out of the first car's way, into the second's, 300 ms after the start.
    platform::Form player_window(*tests::application, "player");
    platform::IntervalTimer player(player_window, "player's timer");
    player.SetInterval(300);
    player.SetOnTimer([&](platform::Component*) {
        player.SetEnabled(false);
        tests::Type(window.mat, u"ddDd");
    });

    EXPECT_EQ(tests::application->Run(), 0);
    tests::application->SetMessageBoxHandler(real_box);

    // Tick 60: the second car lands on the player's; the first has passed by.
    EXPECT_EQ(at_the_end, (Picture{
                              "...........",
                              ".......X...",
                              "...X..XXX..",
                              "..XXX..X...",
                              "...X..XCX..",
                              "..X.X..C...",
                              "......C.C..",
                          }));
    EXPECT_FALSE(timers_on_at_the_end);
    // Sixty ticks of 150 ms: about nine seconds, ten points each.
    const int score = std::stoi(score_at_the_end);
    EXPECT_EQ(score % 10, 0);
    EXPECT_GE(score, 80);
    EXPECT_EQ(game::tela, nullptr);
}

TEST(Game, NothingIsHandledOnceTheProgramIsQuitting)
{
    game::num_cols = 0;
    game::num_rows = 0;
    auto& window = tests::application->CreateForm<game::Ttela>();
    window.Show();
    int ticks = 0;
    window.Timer.SetInterval(1);
    window.Timer.SetOnTimer([&](platform::Component*) { ++ticks; });

    tests::application->Terminate();
    tests::Type(window.mat, u"ddd");
    EXPECT_EQ(tests::PlayerCarColumn(window.mat), 15);

    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // ticks fall due; the quit request is ahead of them
    EXPECT_EQ(tests::application->Run(), 0);
    EXPECT_EQ(ticks, 0);
}

} // namespace

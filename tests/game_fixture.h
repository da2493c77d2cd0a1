#pragma once

// A game in its window, shown and ready, whose handlers a test calls one by
// one. The timers stay on but call nothing, so the game moves only when the
// test says so; message boxes are recorded rather than shown; every obstacle
// comes from draws the test lines up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/tela.h"
#include "game/board.h"
#include "tests/support.h"

namespace tests {

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned flags;
    bool game_timer_on;
    bool score_timer_on;
    int reseeds_before;  // spawner calls made on this tick before the box
};

class GameTest : public ::testing::Test {
protected:
    GameTest()
    {
        game::num_cols = 0;
        game::num_rows = 0;
        window = std::make_unique<game::Ttela>(*application);
        window->Show();
        window->Timer.SetOnTimer(nullptr);
        window->timer_score.SetOnTimer(nullptr);
        real_box = application->SetMessageBoxHandler(
            [this](std::string_view text, std::string_view caption, unsigned flags) {
                boxes.push_back({std::string(text), std::string(caption), flags, window->Timer.Enabled(),
                                 window->timer_score.Enabled(), random.reseeds});
                return platform::IDOK;
            });
    }

    ~GameTest() override { application->SetMessageBoxHandler(real_box); }

    platform::StringGrid& Board() { return window->mat; }

    void Type(char16_t key) { window->matKeyPress(&window->mat, key); }
    void Tick() { window->TimerTimer(&window->Timer); }

    // Empties the board and puts the player's car at anchor column x.
    void PlaceCarAt(int x)
    {
        for (int row = 0; row < 65; ++row) {
            for (int column = 0; column < 30; ++column)
                Board().Cells(column, row) = "";
        }
        game::write_car(Board(), x, 61, game::kCar);
    }

    ScriptedRandom random;
    std::unique_ptr<game::Ttela> window;
    std::vector<ShownBox> boxes;
    platform::Application::MessageBoxHandler real_box;
};

} // namespace tests

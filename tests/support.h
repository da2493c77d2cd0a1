#pragma once

// What the tests share: the application, the event loop run for a while,
// pictures of the board, and a random source whose draws a test chooses.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/tela.h"
#include "platform/application.h"
#include "platform/runtime.h"

namespace tests {

extern platform::Application* application;

// Gives every test of the run a time limit of its own: one still running
// past it is named as failed and the run ends there, rather than at the
// runner's limit for the whole process. The page's runner has a limit of
// its own and no threads, so there this does nothing.
void LimitEachTestsTime();
// This test may run for `seconds` from now (the limit is three minutes).
void AllowSeconds(int seconds);

// Lets the event loop run until `done` holds or `timeout_ms` has passed;
// says whether it holds.
bool RunUntil(const std::function<bool()>& done, int timeout_ms = 5000);

// Lets the event loop run for `ms` milliseconds.
void RunFor(int ms);

// The board as a picture: one string a row, 'C', 'X' or '.' a cell, or '?'
// for any other text. The second form pictures only `width` x `height` cells
// from (column, row).
std::vector<std::string> BoardPicture(const platform::StringGrid& board);
std::vector<std::string> BoardPicture(const platform::StringGrid& board, int column, int row, int width,
                                      int height);

// The anchor column of the player's car when its seven cells stand whole in
// the sprite's shape in the four bottom rows, and -1 otherwise.
int PlayerCarColumn(const platform::StringGrid& board);

// Writes a picture into the board with its top left cell at (column, row).
void DrawOnBoard(platform::StringGrid& board, int column, int row, const std::vector<std::string>& picture);

// The cells of the board that hold `text`, as (column, row) pairs in row order.
std::vector<std::pair<int, int>> CellsHolding(const platform::StringGrid& board, std::string_view text);

// A random source that gives the draws a test lines up, and counts reseeds.
// Once those run out, it draws 0 every time: no obstacle car ever comes.
class ScriptedRandom final : public platform::RandomSource {
public:
    ScriptedRandom();
    ~ScriptedRandom() override;

    void QueueInt(int value) { ints_.push_back(value); }
    void QueueReals(std::initializer_list<double> values) { reals_.insert(reals_.end(), values); }

    void Reseed() override { ++reseeds; }
    int NextInt(int n) override;
    double NextReal() override;

    int reseeds = 0;
    std::vector<int> int_ranges;  // the n of every integer draw
    int real_draws = 0;

private:
    platform::RandomSource& previous_;
    std::deque<int> ints_;
    std::deque<double> reals_;
};

} // namespace tests

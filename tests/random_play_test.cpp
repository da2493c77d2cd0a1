// Games played by chance: random interleavings of typed characters (any
// UTF-16 unit, alone or in bursts of a thousand, as a held key repeats), game
// ticks and score ticks, handed to the real handlers, with the board, the
// score and the speed checked after every one against what the rules allow.
// The games are the same for the same seed: each test prints its seed and
// the command that plays its games again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/tela.h"
#include "game/board.h"
#include "platform/runtime.h"
#include "tests/support.h"

namespace {

constexpr int kColumns = 30;
constexpr int kRows = 65;

// The board as letters: 'C' the car, 'X' an obstacle, '.' an empty cell.
class Picture {
public:
    Picture() { cells_.fill('.'); }

    char& At(int column, int row) { return cells_[static_cast<std::size_t>(row * kColumns + column)]; }
    char At(int column, int row) const { return cells_[static_cast<std::size_t>(row * kColumns + column)]; }
    bool operator==(const Picture&) const = default;

    std::string Rows(int first, int last) const
    {
        std::string rows;
        for (int row = first; row <= last; ++row)
            rows.append(&cells_[static_cast<std::size_t>(row * kColumns)], kColumns).push_back('\n');
        return rows;
    }
    std::string Text() const { return Rows(0, kRows - 1); }

private:
    std::array<char, kColumns * kRows> cells_;
};

char Letter(const std::string& text)
{
    if (text.empty())
        return '.';
    return text == "C" || text == "X" ? text[0] : '?';
}

// Rows `first` to `last` of the board; a cell holding anything but "C", "X"
// or nothing reads '?'.
Picture Read(const platform::StringGrid& board, int first = 0, int last = kRows - 1)
{
    Picture picture;
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < kColumns; ++column)
            picture.At(column, row) = Letter(board.Cells(column, row));
    }
    return picture;
}

// The player's car anchored at column x: its seven cells, top to bottom.
std::array<std::pair<int, int>, 7> CarAt(int x)
{
    return {{{x, 61}, {x - 1, 62}, {x, 62}, {x + 1, 62}, {x, 63}, {x - 1, 64}, {x + 1, 64}}};
}

// The game tick's interval once the score tick that read `old_score` is done.
unsigned IntervalAfterScoreTick(int old_score)
{
    constexpr std::array<unsigned, 8> kByStage = {150, 100, 80, 60, 40, 30, 20, 10};
    return kByStage[static_cast<std::size_t>(std::min(old_score / 100, 7))];
}

std::uint64_t SeedToPlay()
{
    if (const char* given = std::getenv("TELA_RANDOM_PLAY_SEED"))
        return std::strtoull(given, nullptr, 10);
    return std::random_device{}() * 0x100000000ull + std::random_device{}();
}

int GamesToPlay()
{
    const char* given = std::getenv("TELA_RANDOM_PLAY_GAMES");
    return given != nullptr ? std::atoi(given) : 500;
}

// One game in its own window, moved only by the events the test hands it,
// beside the board the rules allow after each of them.
class ChanceGame {
public:
    explicit ChanceGame(std::mt19937_64& chance)
        : chance_(chance), window_(std::make_unique<game::Ttela>(*tests::application))
    {
        window_->Show();
        window_->Timer.SetOnTimer(nullptr);
        window_->timer_score.SetOnTimer(nullptr);
        real_box_ = tests::application->SetMessageBoxHandler([this](std::string_view text, std::string_view caption,
                                                                    unsigned) {
            boxes_.push_back(std::string(text) + " | " + std::string(caption));
            return platform::IDOK;
        });
        for (const auto& [column, row] : CarAt(anchor_))
            expected_.At(column, row) = 'C';
        CheckWholeBoard();
        // How this game mixes its events: some are mostly ticks, some mostly
        // typing, some reach the last stage of the speed schedule; one game
        // in two has a burst now and then.
        weights_ = {10 + Draw(200), 10 + Draw(100), 10 + Draw(200), Draw(2)};
    }

    ~ChanceGame() { tests::application->SetMessageBoxHandler(real_box_); }

    bool Over() const { return over_; }
    bool AtTheLastStage() const { return window_->Timer.Interval() == 10; }

    void PlayOneEvent()
    {
        std::discrete_distribution<int> kind(weights_.begin(), weights_.end());
        switch (kind(chance_)) {
        case 0:
            GameTick();
            break;
        case 1:
            ScoreTick();
            break;
        case 2:
            Type(RandomCharacter());
            CheckWholeBoard();
            break;
        default:
            TypeBurst();
            break;
        }
    }

private:
    platform::StringGrid& Board() { return window_->mat; }

    int Draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(chance_); }

    char16_t RandomCharacter()
    {
        static constexpr char16_t kSteering[] = {u'a', u'A', u'd', u'D'};
        switch (Draw(4)) {
        case 0:
            return kSteering[Draw(4)];
        case 1:
            return static_cast<char16_t>(0x20 + Draw(0x5F));  // printable ASCII
        case 2:
            return Draw(33) == 32 ? u'\x7F' : static_cast<char16_t>(Draw(32));  // control characters
        default:
            return static_cast<char16_t>(0x80 + Draw(0x10000 - 0x80));  // beyond ASCII, surrogate halves too
        }
    }

    // A held key repeats, or a paste of a thousand characters.
    void TypeBurst()
    {
        const bool held = Draw(2) == 0;
        const char16_t key = RandomCharacter();
        for (int i = 0; i < 1000 && !::testing::Test::HasFatalFailure(); ++i)
            Type(held ? key : RandomCharacter());
        CheckWholeBoard();
    }

    // "d"/"D" moves the car a column right, "a"/"A" a column left, unless it
    // stands at that side; the car takes whatever obstacle cell it moves
    // onto. Every other character changes nothing.
    void Type(char16_t key)
    {
        const char16_t typed = key;
        window_->matKeyPress(&Board(), key);

        int anchor = anchor_;
        if (typed == u'd' || typed == u'D')
            anchor = std::min(anchor_ + 1, 28);
        else if (typed == u'a' || typed == u'A')
            anchor = std::max(anchor_ - 1, 1);
        for (const auto& [column, row] : CarAt(anchor_))
            expected_.At(column, row) = '.';
        for (const auto& [column, row] : CarAt(anchor))
            expected_.At(column, row) = 'C';
        anchor_ = anchor;

        // Steering reaches the car's rows and the one above them, no further.
        ASSERT_EQ(Read(Board(), 60, kRows - 1).Rows(60, kRows - 1), expected_.Rows(60, kRows - 1))
            << "after typing U+" << std::hex << int(typed);
        ASSERT_TRUE(boxes_.empty());
    }

    void CheckWholeBoard() { ASSERT_EQ(Read(Board()).Text(), expected_.Text()); }

    // Every obstacle cell falls one row, the bottom row's off the board; new
    // ones enter only in rows 1 to 4; a car cell goes only under a falling
    // obstacle, and the game ends on exactly the tick that takes one.
    void GameTick()
    {
        const Picture before = expected_;
        window_->TimerTimer(&window_->Timer);
        const Picture after = Read(Board());

        bool hit = false;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const bool falls_here = row > 0 && before.At(column, row - 1) == 'X';
                const char now = after.At(column, row);
                if (falls_here)
                    ASSERT_EQ(now, 'X') << "an obstacle cell did not fall one row\n" << after.Text();
                else if (now == 'X')
                    ASSERT_TRUE(row >= 1 && row <= 4) << "an obstacle came at row " << row << "\n" << after.Text();
                else if (before.At(column, row) == 'C')
                    ASSERT_EQ(now, 'C') << "a car cell went with nothing falling on it\n" << after.Text();
                else
                    ASSERT_EQ(now, '.') << "(" << column << ", " << row << ")\n" << after.Text();
                hit = hit || (falls_here && before.At(column, row) == 'C');
            }
        }
        expected_ = after;

        if (!hit) {
            ASSERT_TRUE(boxes_.empty()) << "the game ended on a tick that hit nothing\n" << after.Text();
            return;
        }
        ASSERT_EQ(boxes_.size(), 1u) << "the hit did not end the game\n" << after.Text();
        EXPECT_EQ(boxes_.front(), "Game Over | :/");
        EXPECT_FALSE(window_->Timer.Enabled());
        EXPECT_FALSE(window_->timer_score.Enabled());
        over_ = true;
    }

    void ScoreTick()
    {
        const int old_score = platform::StrToInt(window_->lbl_score.Caption());
        window_->timer_scoreTimer(&window_->timer_score);
        ASSERT_EQ(window_->lbl_score.Caption(), std::to_string(old_score + 10));
        ASSERT_EQ(window_->Timer.Interval(), IntervalAfterScoreTick(old_score)) << "after score " << old_score;
        ASSERT_TRUE(boxes_.empty());
    }

    std::mt19937_64& chance_;
    std::unique_ptr<game::Ttela> window_;
    platform::Application::MessageBoxHandler real_box_;
    std::vector<std::string> boxes_;
    std::array<int, 4> weights_{};
    int anchor_ = 15;
    Picture expected_;
    bool over_ = false;
};

// Four shards of games, so that they play side by side. A shard's games
// follow from its seed alone.
class RandomPlay : public ::testing::TestWithParam<int> {
protected:
    static std::string Name()
    {
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        return std::string(test.test_suite_name()) + "." + test.name();
    }
};

TEST_P(RandomPlay, EveryEventKeepsTheBoardScoreAndSpeedWithinTheRules)
{
    const std::uint64_t seed = SeedToPlay();
    const int games = GamesToPlay();
    std::cout << "random play: seed " << seed << ", " << games << " games; to play them again:\n"
              << "  TELA_RANDOM_PLAY_SEED=" << seed << " TELA_RANDOM_PLAY_GAMES=" << games
              << " tela_tests --gtest_filter='" << Name() << "'" << std::endl;
    RecordProperty("seed", std::to_string(seed));

    std::mt19937_64 chance(seed);
    // The spawner's draws come from the game's own generator, its clock
    // replaced by the seeded sequence.
    platform::ClockSeededRandom generator([&chance] { return chance(); });
    platform::RandomSource& previous = platform::UseRandomSource(generator);

    int ended = 0;
    int at_the_last_stage = 0;
    long events = 0;
    for (int number = 1; number <= games && !HasFailure(); ++number) {
        SCOPED_TRACE("game " + std::to_string(number) + " of seed " + std::to_string(seed));
        ChanceGame game(chance);
        for (int event = 0; event < 5000 && !game.Over() && !HasFailure(); ++event, ++events)
            game.PlayOneEvent();
        ended += game.Over() ? 1 : 0;
        at_the_last_stage += game.AtTheLastStage() ? 1 : 0;
    }
    platform::UseRandomSource(previous);
    std::cout << "random play: " << events << " events, " << ended << " games ended by a hit, "
              << at_the_last_stage << " reached the 10 ms stage" << std::endl;
    // Most games must reach their end, or the hit and the box go untested;
    // some must pass the whole speed schedule.
    EXPECT_GT(ended, games / 2);
    EXPECT_GT(at_the_last_stage, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomPlay, ::testing::Range(0, 4));

} // namespace

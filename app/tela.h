#pragma once

// The game's one window: the score beside the board, and the two timers that
// drive the game. Its handlers are defined beside the rules they carry out:
// painting in ui/, steering, the tick and the score in game/.

#include "platform/application.h"
#include "platform/form.h"
#include "platform/interval_timer.h"
#include "platform/label.h"
#include "platform/string_grid.h"

namespace game {

class Ttela : public platform::Form {
public:
    explicit Ttela(platform::Application& application);
    ~Ttela() override;

    platform::StringGrid mat;            // the board
    platform::IntervalTimer Timer;       // the game tick
    platform::Label lbl_score;           // the score, and the only record of it
    platform::Label Label2;              // "Score"
    platform::IntervalTimer timer_score; // adds to the score once a second

    void FormShow(platform::Component* Sender);
    void matDrawCell(platform::Component* Sender, int ACol, int ARow, platform::Rect Rect,
                     platform::CellState State);
    void TimerTimer(platform::Component* Sender);
    void matKeyPress(platform::Component* Sender, char16_t& Key);
    void timer_scoreTimer(platform::Component* Sender);
};

// The main window, for the rules that are not its methods. It names the
// window from the start of the window's construction to its end.
extern Ttela* tela;

} // namespace game

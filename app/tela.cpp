#include "app/tela.h"

#include <functional>

#include "game/board.h"

namespace game {

Ttela* tela = nullptr;

namespace {

// The rules reach the board through `tela`, so it names this window before
// any of the window's components exists.
platform::Application& registered_as_tela(Ttela* window, platform::Application& application)
{
    tela = window;
    return application;
}

} // namespace

Ttela::Ttela(platform::Application& application)
    : Form(registered_as_tela(this, application), "tela"),
      mat(*this, "mat"),
      Timer(*this, "Timer"),
      lbl_score(*this, "lbl_score"),
      Label2(*this, "Label2"),
      timer_score(*this, "timer_score")
{
    SetCaption("tela");
    SetClientSize(378, 560);
    SetBorderIcons({.SystemMenu = true, .Minimize = true, .Maximize = false});
    SetColor(platform::clBtnFace);
    SetFont({.Name = "MS Sans Serif", .Height = 11, .Bold = false});
    OnShow = std::bind_front(&Ttela::FormShow, this);

    Label2.SetBounds(8, 24, 44, 21);
    Label2.SetFont({.Name = "Yu Gothic", .Height = 16, .Bold = true});
    Label2.SetCaption("Score");

    lbl_score.SetBounds(8, 48, 8, 20);
    lbl_score.SetFont({.Name = "Yu Gothic", .Height = 15, .Bold = false});
    lbl_score.SetCaption("0");

    // 30 x 65 cells of 8 x 8 pixels, touching, inside a 2-pixel border.
    mat.SetBounds(58, 17, 263, 535);
    mat.SetColCount(30);
    mat.SetRowCount(65);
    mat.SetDefaultColWidth(8);
    mat.SetDefaultRowHeight(8);
    mat.SetColor(platform::clSilver);
    mat.OnDrawCell = std::bind_front(&Ttela::matDrawCell, this);
    mat.OnKeyPress = std::bind_front(&Ttela::matKeyPress, this);

    // Both timers start counting here, while the window is still hidden.
    Timer.SetInterval(150);
    Timer.SetOnTimer(std::bind_front(&Ttela::TimerTimer, this));
    timer_score.SetOnTimer(std::bind_front(&Ttela::timer_scoreTimer, this));
}

Ttela::~Ttela()
{
    if (tela == this)
        tela = nullptr;
}

void Ttela::FormShow(platform::Component* /*Sender*/)
{
    tela->SetDoubleBuffered(true);
    num_cols = mat.ColCount();
    num_rows = mat.RowCount();
    place_player_car(mat);
}

} // namespace game

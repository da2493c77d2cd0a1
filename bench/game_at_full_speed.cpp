// The game as the player runs it, brought to its last stage, for measuring a
// whole program: not the shipped executable, which has no such hooks.
//
// It differs from `tela` in three ways only: the score handler runs 71 times
// before the window shows, which takes the game to its 10 ms tick as 71
// seconds of play would; obstacle cars come only where they miss the car, so
// the game lasts; and the end of its first full paint is printed, in
// nanoseconds of the monotonic clock, on standard output. From then on the
// board is painted by the game's own handler alone.

#include <chrono>
#include <cstdio>

#include "app/tela.h"
#include "bench/traffic.h"
#include "platform/application.h"

int main(int /*argc*/, char** argv)
{
    platform::Application application(argv[0]);
    TrafficBesideTheCar traffic;
    platform::UseRandomSource(traffic);

    auto& window = application.CreateForm<game::Ttela>();
    for (int tick = 0; tick < 71; ++tick)
        window.timer_scoreTimer(&window.timer_score);

    int painted = 0;
    window.mat.OnDrawCell = [&, draw = window.mat.OnDrawCell](platform::Component* sender, int column, int row,
                                                              platform::Rect rect, platform::CellState state) {
        draw(sender, column, row, rect, state);
        if (++painted == 30 * 65) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("painted %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            window.mat.OnDrawCell = draw;
        }
    };
    return application.Run();
}

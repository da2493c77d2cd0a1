// The README's picture of a game: the game's window, drawn offscreen, four
// seconds into a game whose obstacle cars come from a fixed seed, so that it
// comes out the same every time.
//
//   tela_readme_picture FILE.png          writes the picture
//   tela_readme_picture --check FILE.png  says whether FILE.png is it

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/tela.h"
#include "platform/application.h"
#include "platform/runtime.h"

namespace {

// A seed that brings four cars, spread out, well on their way within the
// four seconds.
constexpr std::uint64_t kSeed = 2;
constexpr int kTickMs = 150;
constexpr int kSeconds = 4;

QImage Picture(const char* program)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::Application application(program);
    platform::ClockSeededRandom random([] { return kSeed; });
    platform::UseRandomSource(random);
    auto& window = application.CreateForm<game::Ttela>();
    // The game moves only as the picture's own clock says.
    window.Timer.SetOnTimer(nullptr);
    window.timer_score.SetOnTimer(nullptr);
    window.Show();
    for (int ms = 1; ms <= kSeconds * 1000; ++ms) {
        if (ms % kTickMs == 0)
            window.TimerTimer(&window.Timer);
        if (ms % 1000 == 0)
            window.timer_scoreTimer(&window.timer_score);
    }
    application.ProcessMessages();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "tela")
            return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    return {};
}

// How many pixels differ; every one where the sizes differ.
qsizetype Differences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    qsizetype differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return differ;
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: %s [--check] FILE.png\n", argv[0]);
        return 2;
    }
    const char* file = argv[argc - 1];
    const QImage made = Picture(argv[0]);
    if (made.isNull()) {
        std::fprintf(stderr, "no window named tela to draw\n");
        return 1;
    }
    if (!check) {
        if (!made.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", file);
            return 1;
        }
        return 0;
    }
    const QImage committed = QImage(file).convertToFormat(QImage::Format_RGB32);
    const qsizetype differ = Differences(made, committed);
    if (differ == 0)
        return 0;
    std::fprintf(stderr, "%s is not the picture the game makes today: %lld pixels differ; scripts/screenshot makes it\n",
                 file, static_cast<long long>(differ));
    return 1;
}

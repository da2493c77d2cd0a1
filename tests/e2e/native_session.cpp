// The Linux program, started as a player starts it. A denser screen is Qt's
// scale factor.

#include "tests/e2e/session.h"

namespace e2e {

Session::Session(const Desktop& desktop, double scale) : desktop_(desktop), scale_(scale) {}

Session::~Session() = default;

bool Session::BoxIsTheLayers() { return true; }

Launch Session::GameLaunch() const
{
    Launch launch{QStringLiteral(TELA_EXECUTABLE)};
    if (scale_ != 1)
        launch.environment << QString("QT_SCALE_FACTOR=%1").arg(scale_);
    return launch;
}

} // namespace e2e

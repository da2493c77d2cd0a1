#pragma once

// The game under test and how it is started: the Linux program as it is, or
// the Windows program under Wine. Each end-to-end test program links one of
// the two implementations, and runs the same scenarios.

#include "tests/e2e/desktop.h"

namespace e2e {

class Session {
public:
    // Makes the system ready to run the game on this desktop, whose screen
    // has `scale` times 96 dots per inch; undoes it at the end.
    explicit Session(const Desktop& desktop, double scale = 1);
    ~Session();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Launch GameLaunch() const;

    // Whether the "Game Over" box is the layer's own, laid out to its
    // contract (text and OK centred, room for the caption beside a window
    // manager's buttons), or the desktop's (Windows' message box), which
    // lays itself out.
    static bool BoxIsTheLayers();

private:
    // The Linux program needs nothing of the desktop; Wine's server does.
    [[maybe_unused]] const Desktop& desktop_;
    double scale_;
};

} // namespace e2e

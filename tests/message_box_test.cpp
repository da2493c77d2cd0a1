// The layer's message box, as the player meets it: what it shows and how it
// is dismissed.

#include <gtest/gtest.h>

#include "platform/application.h"
#include "tests/support.h"
#include "tests/toolkit.h"

namespace {

using tests::Dismissal;

TEST(MessageBox, OkReturnSpaceEscapeAndTheCloseButtonEachDismissItWithOk)
{
    for (const Dismissal how :
         {Dismissal::Ok, Dismissal::Return, Dismissal::Space, Dismissal::Escape, Dismissal::CloseButton}) {
        SCOPED_TRACE(static_cast<int>(how));
        bool seen = false;
        // Arranged before the call, since MessageBox gives its answer only once the box has been
        // dismissed.
        tests::WhenBoxOpens([&](const tests::BoxSeen&) { seen = true; }, how);
        EXPECT_EQ(tests::application->MessageBox("Game Over", ":/", platform::MB_OK), platform::IDOK);
        // Without this check, a MessageBox that returned IDOK and opened nothing would pass.
        EXPECT_TRUE(seen);
        EXPECT_FALSE(tests::BoxOpen()) << "the box is still open";
    }
}

TEST(MessageBox, ErrorBoxShowsTheDesktopsErrorSignAPlainOneNone)
{
    for (const unsigned flags : {platform::MB_OK, platform::MB_OK | platform::MB_ICONERROR}) {
        // Fresh for each pass, so the second cannot succeed on what the first box showed.
        tests::BoxSeen seen;
        tests::WhenBoxOpens([&](const tests::BoxSeen& box) { seen = box; });
        tests::application->MessageBox("something went wrong", "tela", flags);
        EXPECT_EQ(seen.text, "something went wrong");
        EXPECT_EQ(seen.title, "tela");
        // One comparison covers both passes: false is expected for MB_OK alone, true once
        // MB_ICONERROR is added.
        EXPECT_EQ(seen.any_picture, flags == (platform::MB_OK | platform::MB_ICONERROR));
    }
}

} // namespace

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/application.h"
#include "tests/support.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application application(argv[0]);
    tests::application = &application;
    return RUN_ALL_TESTS();
}

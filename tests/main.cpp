/*
 * Keeps the one Application on main's stack, so it outlives the tests that reach it through
 * tests::application.
 */
#include <gtest/gtest.h>

#include "platform/application.h"
#include "tests/support.h"
#include "tests/toolkit.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    tests::LimitEachTestsTime();
    tests::PrepareToolkit();
    platform::Application application(argv[0]);
    tests::application = &application;
    return RUN_ALL_TESTS();
}

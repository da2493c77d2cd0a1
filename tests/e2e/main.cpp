/*
 * Runs the linked GoogleTest tests while one QCoreApplication lives, and returns their result.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);  // for QProcess
    return RUN_ALL_TESTS();
}

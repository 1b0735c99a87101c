#include "core/Startup.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test program starts like the program itself: an application object and the Russian locale.
int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    InitializeHelpers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "core/Startup.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

// The windows' tests start like the program's window: an application with widgets and the Russian locale.
int main(int argc, char **argv)
{
    // Test discovery runs the program without the tests' environment: never on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication Application(argc, argv);
    InitializeHelpers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

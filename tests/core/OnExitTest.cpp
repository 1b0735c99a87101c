#include "core/OnExit.h"

#include "core/Exception.h"

#include <gtest/gtest.h>
#include <stdexcept>

// A cleanup action that fails is logged and ignored: neither the scope's result nor an exception already
// on its way is lost, and the program is not ended.
TEST(OnExitTest, AFailingCleanupNeitherEndsTheProgramNorHidesTheScopesOutcome)
{
    int Ran = 0;
    const auto Scope = [&Ran]() -> int {
        const TOnExit Cleanup([&Ran] {
            ++Ran;
            throw Exception(QStringLiteral("Таблица заблокирована"));
        });
        return 42;
    };
    EXPECT_EQ(Scope(), 42);

    const auto Failing = [&Ran] {
        const TOnExit Cleanup([&Ran] {
            ++Ran;
            throw std::runtime_error("cleanup");
        });
        throw std::logic_error("the scope's own error");
    };
    try {
        Failing();
        ADD_FAILURE() << "the scope's error was lost";
    } catch (const std::logic_error &Error) {
        EXPECT_STREQ(Error.what(), "the scope's own error");
    }
    EXPECT_EQ(Ran, 2);
}

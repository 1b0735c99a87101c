#pragma once

#include <QDebug>

#include <exception>
#include <utility>

// Runs an action when the scope is left in any way (return, exception): the closing steps of the runs,
// lock releases, restored states. The action runs in a destructor, where an escaping exception would end
// the program, so a failing action is logged and otherwise ignored: the scope's own outcome (its result or
// the exception already on its way) stands.
template <typename TAction>
class TOnExit
{
public:
    explicit TOnExit(TAction Action)
        : FAction(std::move(Action))
    {
    }
    ~TOnExit()
    {
        try {
            FAction();
        } catch (const std::exception &Error) {
            qWarning("Cleanup failed: %s", Error.what());
        } catch (...) {
            qWarning("Cleanup failed with an unknown error");
        }
    }
    TOnExit(const TOnExit &) = delete;
    TOnExit &operator=(const TOnExit &) = delete;

private:
    TAction FAction;
};

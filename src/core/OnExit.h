#pragma once

#include <utility>

// Runs an action when the scope is left in any way (return, exception): the closing steps of the runs,
// lock releases, restored states.
template <typename TAction>
class TOnExit
{
public:
    explicit TOnExit(TAction Action)
        : FAction(std::move(Action))
    {
    }
    ~TOnExit() { FAction(); }
    TOnExit(const TOnExit &) = delete;
    TOnExit &operator=(const TOnExit &) = delete;

private:
    TAction FAction;
};

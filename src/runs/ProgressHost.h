#pragma once

#include "core/Progress.h"

#include <QString>

#include <functional>
#include <optional>

// What a progress window shows after a report: both lines, the bar (shown while Min < Max) and the title.
struct TProgressState
{
    QString Msg1;
    QString Msg2;
    QString Title;
    int Pos = 0;
    int Max = 0;
    int Min = 0;
};

// A long work (a mailing, a status update, the scheduled wait) and the stop action of its window.
using TProgressWork = std::function<void(TProgressReporter *Progress)>;
using TAbortAction = std::function<void()>;

// Creates the progress windows of the long works. The window runs the work on a worker thread, stays
// invisible until the work reports, offers a stop button when there is a stop action, and closes when the
// work ends.
// Threads: Run is called on the user-interface thread and keeps it serving events (no blocking join); the
// work runs on the worker and reports through TProgressReporter; Abort is called on the user-interface
// thread and must only set flags that the work polls.
class TProgressHost
{
public:
    enum class TResult
    {
        Ok,       // the work ended by itself
        Cancelled // the stop button was pressed
    };

    virtual ~TProgressHost() = default;

    // Runs Work to its end, also after the stop button (the work stops through its own flag, which Abort
    // sets), so that nothing the work uses is released under it. AbortCaption names the stop button
    // ("Остановить" when empty). nullopt when no window could be created: the caller runs the work itself.
    virtual std::optional<TResult> Run(const TProgressWork &Work, const TAbortAction &Abort,
                                       const QString &AbortCaption = QString()) = 0;
};

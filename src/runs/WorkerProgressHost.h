#pragma once

#include "runs/ProgressHost.h"

#include <QList>

#include <mutex>

// Runs each work on a worker thread of its own and waits for it, keeping every report: the progress
// window of headless runs and of tests. An observer sees each report as it is made and may press the stop
// button from there.
class TWorkerProgressHost : public TProgressHost
{
public:
    struct TReport : TProgressState
    {
        enum class TKind
        {
            Show,
            Step,
            Hide
        };
        TKind Kind = TKind::Show;
    };
    // Called on the worker thread; PressStop does what the stop button does.
    using TObserver = std::function<void(const TReport &Report, const std::function<void()> &PressStop)>;

    void SetObserver(TObserver Observer) { FObserver = std::move(Observer); }
    // False makes Run fail as when no window can be created.
    void SetAvailable(bool Available) { FAvailable = Available; }

    std::optional<TResult> Run(const TProgressWork &Work, const TAbortAction &Abort,
                               const QString &AbortCaption = QString()) override;

    QList<TReport> Reports() const;
    QString LastAbortCaption() const;
    int RunCount() const;

private:
    class TReporter;

    TObserver FObserver;
    bool FAvailable = true;
    mutable std::mutex FMutex;
    QList<TReport> FReports;
    QString FLastAbortCaption;
    int FRunCount = 0;
};

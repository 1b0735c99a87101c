/*
 * Runs a progress work on a separate std::thread and joins it, so Run blocks its caller until the
 * work ends. Every report from the work is appended to a list under the mutex and passed to an
 * optional observer. The observer also receives a stop callback that calls the abort action and
 * marks the run as cancelled. An exception from the work is carried to the calling thread and
 * rethrown there. Reports, LastAbortCaption and RunCount are read under the same mutex.
 */
#include "runs/WorkerProgressHost.h"

#include <atomic>
#include <exception>
#include <thread>

class TWorkerProgressHost::TReporter : public TProgressReporter
{
public:
    TReporter(TWorkerProgressHost &Host, std::function<void()> PressStop)
        : FHost(Host)
        , FPressStop(std::move(PressStop))
    {
    }

    void ShowProgress(const QString &Msg1, const QString &Msg2, int Pos, int Max, int Min,
                      const QString &Title) override
    {
        FPosition = Pos;
        Report({{Msg1, Msg2, Title, Pos, Max, Min}, TReport::TKind::Show});
    }
    void StepProgress(const QString &Msg, int Pos) override
    {
        FPosition = Pos;
        Report({{QString(), Msg, QString(), Pos, 0, 0}, TReport::TKind::Step});
    }
    int Position() const override { return FPosition; }
    void HideProgress() override { Report({{{}, {}, {}, FPosition, 0, 0}, TReport::TKind::Hide}); }

private:
    void Report(const TReport &Report)
    {
        {
            std::lock_guard Guard(FHost.FMutex);
            FHost.FReports.append(Report);
        }
        // The observer is called after the lock is released.
        if (FHost.FObserver)
            FHost.FObserver(Report, FPressStop);
    }

    TWorkerProgressHost &FHost;
    std::function<void()> FPressStop;
    int FPosition = 0;
};

std::optional<TProgressHost::TResult> TWorkerProgressHost::Run(const TProgressWork &Work, const TAbortAction &Abort,
                                                               const QString &AbortCaption)
{
    // An unavailable host returns nullopt, so the caller runs the work itself.
    if (!FAvailable)
        return std::nullopt;
    {
        std::lock_guard Guard(FMutex);
        FLastAbortCaption = AbortCaption;
        ++FRunCount;
    }
    std::atomic<bool> Stopped = false;
    const auto PressStop = [&] {
        if (Abort)
            Abort();
        Stopped = true;
    };
    TReporter Reporter(*this, PressStop);
    std::exception_ptr Failure;
    std::thread Worker([&] {
        try {
            Work(&Reporter);
        } catch (...) {
            // The exception is stored here and read only after join, which orders that read after
            // this write.
            Failure = std::current_exception();
        }
    });
    Worker.join();
    if (Failure)
        std::rethrow_exception(Failure);
    // Cancelled whenever stop was pressed, even if the work then ran to its end.
    return Stopped ? TResult::Cancelled : TResult::Ok;
}

QList<TWorkerProgressHost::TReport> TWorkerProgressHost::Reports() const
{
    std::lock_guard Guard(FMutex);
    return FReports;
}

QString TWorkerProgressHost::LastAbortCaption() const
{
    std::lock_guard Guard(FMutex);
    return FLastAbortCaption;
}

int TWorkerProgressHost::RunCount() const
{
    std::lock_guard Guard(FMutex);
    return FRunCount;
}

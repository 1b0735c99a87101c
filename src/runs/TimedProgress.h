#pragma once

#include "core/Progress.h"
#include "sending/Sender.h"

#include <QElapsedTimer>
#include <QString>

// The progress of a long step with the time it still needs: the bar's maximum and the start are remembered
// when the step begins, and every report shows "До конца осталось hh:mm:ss" and moves the bar. Nothing is
// shown without a window.
class TTimedProgress
{
public:
    explicit TTimedProgress(TProgressReporter *Progress)
        : FProgress(Progress)
    {
    }

    // Shows Msg + "..." under Title with a bar of Max steps and starts the clock.
    void Start(const QString &Msg, const QString &Title, qsizetype Max);
    // Done of the steps are done: the remaining time and the bar.
    void Step(qsizetype Done);

    // The callbacks of a transfer: its start with the maximum, then positions (0 is not reported).
    TStartProgressEvent OnStart(const QString &Msg, const QString &Title);
    TProgressEvent OnProgress();

private:
    TProgressReporter *FProgress;
    QElapsedTimer FClock;
    qsizetype FMax = 0;
};

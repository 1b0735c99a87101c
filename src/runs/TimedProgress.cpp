/*
 * Start remembers the maximum and starts the clock; Step estimates the remaining time from the
 * elapsed time. OnStart and OnProgress wrap these as transfer callbacks that capture this, so the
 * object must outlive the transfer. With no reporter, every call does nothing.
 */
#include "runs/TimedProgress.h"

#include "runs/RunTexts.h"

using namespace Qt::Literals::StringLiterals;

void TTimedProgress::Start(const QString &Msg, const QString &Title, qsizetype Max)
{
    if (FProgress == nullptr)
        return;
    FMax = Max;
    FClock.start();
    FProgress->ShowProgress(Msg + u"..."_s, Title, int(Max));
}

void TTimedProgress::Step(qsizetype Done)
{
    // Position 0 is not reported.
    if (FProgress == nullptr || Done == 0)
        return;
    FProgress->StepProgress(RemainingTimeText(FClock.elapsed(), Done, FMax), int(Done));
}

TStartProgressEvent TTimedProgress::OnStart(const QString &Msg, const QString &Title)
{
    return [this, Msg, Title](int Max) { Start(Msg, Title, Max); };
}

TProgressEvent TTimedProgress::OnProgress()
{
    return [this](int Pos) { Step(Pos); };
}

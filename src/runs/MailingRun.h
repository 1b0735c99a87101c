#pragma once

#include "runs/ProgressHost.h"
#include "runs/RunSupport.h"
#include "store/BlackListSet.h"

#include <QDateTime>
#include <QString>

#include <atomic>

// The mass send run of the current group, started by "Разослать" (or by the scheduler): the checks and the
// confirmation, the lock against other program instances, the reset of the status columns, the packet run
// or the one-by-one loop with its retries, stopping, and the summary.
//
// The works run on the progress window's worker thread; the only value the user side writes while they run
// is the stop flag (StopMailing).
class TMailingRun
{
public:
    // The run constants: retries of a message after a service failure, the estimated gateway throughput.
    static constexpr int ServiceRetries = 3;

    explicit TMailingRun(TRunContext &Context);
    TMailingRun(const TMailingRun &) = delete;
    TMailingRun &operator=(const TMailingRun &) = delete;

    // What "Разослать" does: with a run in progress it stops it; otherwise checks, confirms and runs.
    void StartMailing();
    // The scheduled start: the mailing as above, which waits until At (local time) before running.
    // The caller has shown the schedule dialog; use CheckBeforeSending first, as the button does.
    void ScheduleMailing(const QDateTime &At);
    // The update check and the account check before a mailing, a schedule or a single SMS: false when the
    // caller must stop (the program is closing, or the account wizard was cancelled).
    bool CheckBeforeSending();

    // The run proper, the work of the progress window.
    void RunMailing(TProgressReporter *Progress);
    // The stop action of the progress window.
    void StopMailing();
    // The summary shown after a run.
    void ShowRunSummary();

    // The scheduled wait, the work of its progress window, and its stop action.
    void WaitForScheduledStart(TProgressReporter *Progress);
    void StopWaiting() { FStopSending = true; }

    bool ProcessingMessages() const { return FProcessingMessages; }
    // The flags the status update shares: "Разослать" during an update stops it, and the other way round.
    std::atomic<bool> &ProcessingMessagesFlag() { return FProcessingMessages; }
    std::atomic<bool> &StopSendingFlag() { return FStopSending; }
    bool StopSending() const { return FStopSending; }
    bool SendMessagesPacket() const { return FSendMessagesPacket; }
    int PacketMessagesCount() const { return FPacketMessagesCount; }
    int PacketSegmentsCount() const { return FPacketSegmentsCount; }
    const QDateTime &ScheduledMoment() const { return FScheduledMoment; }

    // The texts of the scheduled wait for the time left until At from Now.
    static QString ScheduledForText(const QDateTime &At);
    static QString TimeToStartText(const QDateTime &Now, const QDateTime &At);

private:
    enum class TPacketOutcome
    {
        Finished,
        FallBack
    };

    bool ConfirmMailing();
    // The scheduled path before the wait: initialise, check the balance, finalise. False: do not run.
    bool CheckBeforeWaiting();
    TPacketOutcome SendPacketRun(TProgressReporter *Progress);
    void SendOneByOne(TProgressReporter *Progress);
    // One message with the retry policy; false when the run must end (a final error, or Cancel).
    bool SendWithRetries(const QString &Text, const QString &Phone, int &SentCount, QString &MessageIds,
                         QString &ErrorMessage, TProgressReporter *Progress);
    void RunWork(const TProgressWork &Work, const TAbortAction &Abort, const QString &AbortCaption = QString());

    TRunContext &FContext;
    TBlackListSet FBlackList;
    std::atomic<bool> FProcessingMessages = false;
    std::atomic<bool> FStopSending = false;
    bool FScheduleSend = false;
    bool FSendMessagesPacket = false;
    int FPacketMessagesCount = 0;
    int FPacketSegmentsCount = 0;
    QDateTime FScheduledMoment;
};

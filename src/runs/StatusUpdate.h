#pragma once

#include "runs/RunSupport.h"

#include <QString>
#include <QStringList>

#include <atomic>

class TMailingRun;

// "Обновить статус": the delivery results of the current group's last mailing written into its status
// columns, from one statistics file after a packet run, or by asking for every stored message identifier
// after a one-by-one run.
class TStatusUpdate
{
public:
    // Mailing: a run in progress is stopped by the same button.
    TStatusUpdate(TRunContext &Context, TMailingRun &Mailing);
    TStatusUpdate(const TStatusUpdate &) = delete;
    TStatusUpdate &operator=(const TStatusUpdate &) = delete;

    // What the button does: stops a run or an update in progress, otherwise checks and runs the update.
    // Called on the user-interface thread; once the work has ended, it refreshes the grid's view and shows
    // the status columns there.
    void StartStatusUpdate();
    // The work of the progress window (on its worker thread), and its stop action. The work never touches
    // the grid's view or columns: it leaves the columns to show in StatusColumnsToShow().
    void UpdateDeliveryStatus(TProgressReporter *Progress);
    void StopStatusUpdate();

    bool ProcessingMessages() const { return FProcessingMessages; }

    // Writes the lines of a statistics file ("ID;code;parts;identifier;state") into the group table, in large
    // transactions. Malformed lines are skipped; a blank line ends the work. Returns the rows written.
    qint64 ApplyStatistics(const QStringList &Lines);

    // The status columns the last update asked to show ("DeliveredString", or with "SendError" after a
    // packet); empty when it wrote nothing. ShowStatusColumnsInGrid shows them on the calling thread.
    const QString &StatusColumnsToShow() const { return FStatusColumnsToShow; }
    void ShowStatusColumnsInGrid();

private:
    void QueryEachMessage(TProgressReporter *Progress);
    void NoteStatusColumnsAndRefreshBalance(const QString &PacketId);

    TRunContext &FContext;
    TMailingRun &FMailing;
    // Shared with the mailing run: one flag says that either is in progress, one stops whichever it is.
    std::atomic<bool> &FProcessingMessages;
    std::atomic<bool> &FStopSending;
    // Set when the update was ended by a final error, so that the closing steps still run.
    bool FEnded = false;
    QString FStatusColumnsToShow;
};

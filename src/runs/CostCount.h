#pragma once

#include "runs/MailingOutcome.h"
#include "store/Database.h"
#include "store/GridColumns.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

class TMessageComposer;

// What a count of the current group reads: the database file with its key, the processing view's table and
// filter, the grid's columns and the template with its flag. Taken from the views on their own thread, so
// that the count can read the group on another thread through a connection of its own.
struct TCostCountRequest
{
    QString FileName;
    QString Password;
    QString TableName; // empty: no group is open, nothing to count
    bool DeliveredString = false;
    QString FilterCondition;
    TDbParams FilterParams;
    TGridColumns Columns;
    QString Template;
    bool TransliterateMessage = false;
    QString CountryCode;

    // The composer's current group (its processing view), template and flag.
    static TCostCountRequest Of(TMessageComposer &Composer);
    // The same group with the same filter: its mailing outcome is the same while the data is.
    bool SameRows(const TCostCountRequest &Other) const;
    bool operator==(const TCostCountRequest &) const = default;
};

// What the cost line and the outcome picture of the Mailing page show.
struct TCostCountResult
{
    qint64 Rows = 0;         // passing the filter
    qint64 Parts = 0;        // as TMessageComposer::GetSMSPartsCount counts them
    TMailingOutcome Outcome; // as CountMailingOutcome counts it
    bool operator==(const TCostCountResult &) const = default;
};

// The SMS parts of a mailing of the group and its outcome so far, counted in one walk over the rows. The
// walk reads the rows by windows of identifiers and looks at its cancel flag between them, so a count
// stops within a window's time (a few milliseconds) however many rows are left.
//
// An object of this class counts on a worker thread of its own with its own connections to the database
// (opened with the same key as the program's; a large group is read in two halves by two threads at once);
// its result goes to a callback on that thread.
class TCostCount
{
public:
    // Identifiers per window of the walk.
    static constexpr qint64 WindowIds = 8192;

    // Counts on the calling thread over Database, an open connection to the request's file. nullopt once
    // Cancelled is set. An error of the engine raises EDatabaseError.
    static std::optional<TCostCountResult> Count(TDatabase &Database, const TCostCountRequest &Request,
                                                 const std::atomic<bool> &Cancelled);

    // Count on connections of its own, two at once (two threads) for a group of more than two windows;
    // what the worker does.
    static std::optional<TCostCountResult> CountInHalves(const TCostCountRequest &Request,
                                                         const std::atomic<bool> &Cancelled);

    // Called once on the worker thread as its last action: the result, or nullopt with the error's text, or
    // nullopt with no text when the count was cancelled.
    using TDone = std::function<void(const std::optional<TCostCountResult> &Result, const QString &Error)>;

    // Starts the count on a worker thread.
    TCostCount(TCostCountRequest Request, TDone Done);
    // Cancels the count and waits for the worker: it stops at its next window of rows (or once the
    // connection it is opening is open).
    ~TCostCount();
    TCostCount(const TCostCount &) = delete;
    TCostCount &operator=(const TCostCount &) = delete;

    // Any thread; the worker reports nullopt without an error then.
    void Cancel() { FCancelled = true; }

private:
    void Work(const TCostCountRequest &Request, const TDone &Done);

    std::atomic<bool> FCancelled{false};
    std::thread FWorker; // last: started once the flag exists
};

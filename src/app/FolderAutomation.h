#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class TAppState;
class TSender;

// The "Автоматизация" page of the main window without its widgets: every tick (a 1000 ms window timer
// while it runs) hands the watched folder to the file-driven sending of the sender, which stays connected
// for the whole run; processed files are deleted or moved. What happens goes to a list of the last 500
// events and, when a log folder is set, to a log file opened and closed for every event.
//
// A tick is three steps so that the window can send on a worker thread and keep answering: BeginTick and
// EndTick on the user-interface thread, Scan in between on the worker (TAutomationTicker does this); Tick
// does all three on the calling thread. "Стоп" during a scan takes effect after the message in flight: the
// scan ends there and EndTick completes the stop.
//
// The automation has a gateway connection of its own (from "Старт" to the end of the run), so that a scan on
// the worker never shares one with what the window does meanwhile on the user-interface thread.
//
// Threads: user-interface thread, except Scan and Now (the worker of a scan). The event observer is called on
// the user-interface thread.
class TFolderAutomation
{
public:
    static constexpr int TimerIntervalMs = 1000;
    static constexpr int MaxLogLines = 500;

    // What one scan works on, taken from the page when it begins.
    struct TScan
    {
        QString Folder;
        QString CopyTo; // the move-to folder for "Переместить", empty for "Удалить"
    };
    using TEventObserver = std::function<void(const QString &Line)>;

    explicit TFolderAutomation(TAppState &State);
    ~TFolderAutomation();
    TFolderAutomation(const TFolderAutomation &) = delete;
    TFolderAutomation &operator=(const TFolderAutomation &) = delete;

    // The page shown, or the watched folder edited: "Старт" is enabled exactly when that folder exists.
    void PageShown();
    void FolderToMonitorChanged();
    // The file action chosen (0 delete, 1 move); the move-to folder is enabled for 1 only.
    void FileActionChanged(int FileAction);

    // "Старт": the update check, a login, the log file name, the connection and the balance (a zero balance
    // does not start). The timer runs afterwards.
    void Start();
    // One tick of the timer: one scan of the watched folder. An error other than a failed file action
    // reaches the caller (the application's error dialog) with the watching going on.
    void Tick();
    // The tick in its three steps. BeginTick: nothing (nullopt) while the timer is off or a scan runs;
    // otherwise the timer is off until EndTick. Scan sends, Log receiving every event of the sending; it
    // throws what the sending throws. EndTick takes what Scan threw (null for nothing), then goes on as
    // Tick does, or completes a stop asked for meanwhile.
    std::optional<TScan> BeginTick();
    void Scan(const TScan &Scan, const std::function<void(const QString &Text)> &Log);
    void EndTick(const std::exception_ptr &Error);
    // "Стоп". During a scan it is asked for (the button is disabled) and done by EndTick.
    void Stop();

    // One event: into the list (the oldest line goes beyond MaxLogLines) and into the log file of the run.
    // Errors of the log file are ignored. At is the moment of the event (now when not given).
    void WriteAutomationEvent(const QString &Text, bool ToList, bool ToFile);
    void WriteAutomationEvent(const QString &Text, bool ToList, bool ToFile, const QDateTime &At);
    // Told of every line added to the list, with its time stamp.
    void SetEventObserver(TEventObserver Observer) { FEventObserver = std::move(Observer); }
    QDateTime Now() const;

    // State of the page.
    bool TimerEnabled() const { return FTimerEnabled; }
    bool SwitchTabsEnabled() const { return FSwitchTabsEnabled; }
    bool InputsEnabled() const { return FInputsEnabled; } // folder fields, their buttons, the file action
    bool MoveToFolderEnabled() const { return FMoveToFolderEnabled; }
    bool StartEnabled() const { return FStartEnabled; }
    bool StopEnabled() const { return FStopEnabled; }
    const QString &StatusText() const { return FStatusText; } // the status bar's third panel
    const QStringList &LogLines() const { return FLogLines; }
    const QString &AutomatizationLogFileName() const { return FAutomatizationLogFileName; }
    // From a successful start until the run has ended (the page is locked meanwhile).
    bool Running() const { return !FSwitchTabsEnabled; }
    bool Scanning() const { return FScanning; }
    bool StopRequested() const { return FStopRequested.load(); }
    // The connection of the runs.
    TSender &Sender() { return *FSender; }

    // Texts of the page.
    static QString StepTitle(); // "Автоматизация"
    static QString StepDescription(); // "Сделайте необходимые настройки и нажмите кнопку "Старт"...."
    static QString LogListTitle(); // "Что сейчас происходит (последние 500 событий):"

private:
    void Lock();
    void Unlock();
    // Balance and tariff of the header read again at the end of a run.
    void RefreshBalance();
    void FinalizeSender();
    void LogError(const QString &Message);
    void CompleteStop();
    void EndWithFileActionError(const QString &Message);

    TAppState &FState;
    std::unique_ptr<TSender> FSender;
    bool FTimerEnabled = false;
    bool FSwitchTabsEnabled = true;
    bool FInputsEnabled = true;
    bool FMoveToFolderEnabled = false;
    bool FStartEnabled = false;
    bool FStopEnabled = false;
    QString FStatusText;
    QStringList FLogLines;
    QString FAutomatizationLogFileName;
    bool FScanning = false;
    // Set on the user-interface thread, read by the sending on the worker between two messages.
    std::atomic<bool> FStopRequested = false;
    TEventObserver FEventObserver;
};

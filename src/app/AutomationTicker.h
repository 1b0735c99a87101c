#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>

class QThread;
class TFolderAutomation;

// Runs the folder automation for the window: "Старт" and "Стоп", and the 1000 ms timer whose ticks each send
// the watched folder on a worker thread, so that the window keeps answering while files are sent. The events
// of a scan reach the automation's list and log file on the user-interface thread, through queued calls, in
// the order they happened; the scan's end comes after its last event. A tick never starts while a scan runs;
// the timer waits TimerIntervalMs from the end of one scan to the next. "Стоп" during a scan takes effect
// after the message in flight.
//
// Threads: created and called on the user-interface thread; the handlers are called there too. Only
// TFolderAutomation::Scan runs on the worker.
class TAutomationTicker : public QObject
{
public:
    explicit TAutomationTicker(TFolderAutomation &Automation, QObject *Parent = nullptr);
    // A scan still in flight is asked to stop and waited for, and its events and end are delivered: nothing
    // may use the sender after this. The window never gets here with a scan running (its closing waits for
    // the end of the run through the changed handler).
    ~TAutomationTicker() override;
    TAutomationTicker(const TAutomationTicker &) = delete;
    TAutomationTicker &operator=(const TAutomationTicker &) = delete;

    // The state of the automation changed (start, stop, the beginning and the end of a scan).
    void SetChangedHandler(std::function<void()> Handler) { FChanged = std::move(Handler); }
    // An error of a scan that is not a failed file action, for the application's error dialog (the watching
    // goes on).
    void SetErrorHandler(std::function<void(const std::exception_ptr &Error)> Handler) { FError = std::move(Handler); }

    // "Старт": TFolderAutomation::Start, then the timer when it started.
    void Start();
    // "Стоп": at once between scans; during a scan after its message in flight.
    void Stop();
    // One tick of the timer: a scan begins on a worker unless one is running or the automation is not.
    void Tick();

    bool Running() const;
    bool Scanning() const;
    // The timer (tests): active while the automation waits for its next tick.
    const QTimer &Timer() const { return FTimer; }

private:
    void ScanEnded(const std::exception_ptr &Error);
    void Changed();

    TFolderAutomation &FAutomation;
    QTimer FTimer;
    QPointer<QThread> FWorker;
    // Set by the worker when it has queued its last call.
    std::atomic<bool> FWorkerDone = false;
    std::function<void()> FChanged;
    std::function<void(const std::exception_ptr &Error)> FError;
};

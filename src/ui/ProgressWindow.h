#pragma once

#include "runs/ProgressHost.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of the long works: one or two centred lines, a bar shown while Min < Max, and a
// stop button when the work has a stop action. It has no close button in its title bar; Escape and closing
// stop the work only when there is a stop action. It keeps its centre when its texts change its size.
//
// Threads: user-interface thread only; TWindowProgressHost hands the worker's reports over to it.
class TfrmProgress : public QDialog
{
public:
    explicit TfrmProgress(QWidget *Parent = nullptr);

    // Shows the stop button with Caption ("Остановить" when empty); Stop is called when it is pressed, on
    // Escape and on closing the window. Without an action there is no stop button.
    void SetStopAction(std::function<void()> Stop, const QString &Caption = QString());
    bool HasStopAction() const { return static_cast<bool>(FStop); }
    // After the stop: the button stays, disabled, until the work has ended.
    void ShowStopping();

    // Applies a report: texts, bar, size; shows the window (centred on its parent) when it is hidden.
    void Apply(const TProgressState &State);
    // Hides the window before a question; the next report shows it again.
    void HideProgress();

    // Tests and screenshots.
    QString Message1() const;
    QString Message2() const;
    bool BarVisible() const;
    bool StopButtonVisible() const;
    QPushButton *StopButton() const { return btnAbort; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void PressStop();
    void FitKeepingCentre();

    QLabel *lblProgress1 = nullptr;
    QProgressBar *pbProgress = nullptr;
    QLabel *lblProgress2 = nullptr;
    QPushButton *btnAbort = nullptr;
    std::function<void()> FStop;
};

// Runs each long work on a worker thread inside a progress window: the window stays invisible (the rest of
// the program ignoring the mouse and the keyboard meanwhile, with a busy cursor) until the work first
// reports, applies at most one report each MinReportIntervalMs (the latest values win, the last one is
// always applied; hiding is never dropped), and closes when the work ends. Run returns only after the work
// has ended, also after the stop button: the stop action asks the work to stop, and the window waits for
// the worker's end without blocking the user-interface thread.
//
// Threads: Run is called on the user-interface thread; the work's reports come from its worker thread.
class TWindowProgressHost : public TProgressHost
{
public:
    static constexpr int MinReportIntervalMs = 40;

    explicit TWindowProgressHost(QWidget *MainWindow = nullptr);
    // The window the progress windows centre on.
    void SetMainWindow(QWidget *MainWindow) { FMainWindow = MainWindow; }

    std::optional<TResult> Run(const TProgressWork &Work, const TAbortAction &Abort,
                               const QString &AbortCaption = QString()) override;

    // Told (on the user-interface thread) when a work starts and when it has ended; nested works count once.
    void SetWorkObserver(std::function<void(bool Running)> Observer) { FWorkObserver = std::move(Observer); }

    // The window of the work running now; null between works.
    TfrmProgress *CurrentWindow() const { return FCurrent; }
    // Reports applied by the window in the last run, and the last one (tests).
    int AppliedReports() const { return FAppliedReports; }
    const TProgressState &LastApplied() const { return FLastApplied; }

private:
    class TReporter;

    QWidget *FMainWindow;
    TfrmProgress *FCurrent = nullptr;
    std::function<void(bool Running)> FWorkObserver;
    int FDepth = 0;
    int FAppliedReports = 0;
    TProgressState FLastApplied;
};

#pragma once

#include <QString>
#include <QStringList>

class TAppState;

// The "Автоматизация" page of the main window without its widgets: every tick (a 1000 ms window timer
// while it runs) hands the watched folder to the file-driven sending of the sender, which stays connected
// for the whole run; processed files are deleted or moved. What happens goes to a list of the last 500
// events and, when a log folder is set, to a log file opened and closed for every event.
class TFolderAutomation
{
public:
    static constexpr int TimerIntervalMs = 1000;
    static constexpr int MaxLogLines = 500;

    explicit TFolderAutomation(TAppState &State);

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
    // "Стоп".
    void Stop();

    // One event: into the list (the oldest line goes beyond MaxLogLines) and into the log file of the run.
    // Errors of the log file are ignored.
    void WriteAutomationEvent(const QString &Text, bool ToList, bool ToFile);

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

    TAppState &FState;
    bool FTimerEnabled = false;
    bool FSwitchTabsEnabled = true;
    bool FInputsEnabled = true;
    bool FMoveToFolderEnabled = false;
    bool FStartEnabled = false;
    bool FStopEnabled = false;
    QString FStatusText;
    QStringList FLogLines;
    QString FAutomatizationLogFileName;
};

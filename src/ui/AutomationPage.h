#pragma once

#include "ui/StepPage.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TAppSession;
class TAutomationTicker;
class TFolderAutomation;

// The page "Автоматизация": the folder to watch, what becomes of a sent file (deleted or moved to another
// folder), the folder of the log file, "Старт" and "Стоп", and the list of the last 500 events. Each second
// of a run sends the files of the watched folder on a worker thread (TAutomationTicker), so the window keeps
// answering meanwhile; the events come into the list as they happen. While the automation runs, the inputs
// are locked and the window locks its step menu (through the run-state handler).
//
// Threads: user-interface thread only.
class TAutomationPage : public TStepPage
{
public:
    explicit TAutomationPage(TAppSession &Session, QWidget *Parent = nullptr);
    ~TAutomationPage() override;

    // The session has started: the fields show the settings.
    void SessionStarted();
    // "Старт" enabled when the watched folder exists; the status panel is cleared.
    void PageShown() override;
    // Told whenever the run's state or the status text changes (also when the run has ended).
    void SetRunStateHandler(std::function<void()> Handler) { FRunStateChanged = std::move(Handler); }

    // The run: from a successful start until it has ended; the status bar's third panel.
    bool Running() const;
    bool Scanning() const;
    QString StatusText() const;
    // "Стоп" for the closing window: the run ends after the message in flight, and the run-state handler is
    // told then.
    void StopForClosing();

    // The buttons.
    void StartClick();
    void StopClick();

    // Tests and screenshots.
    TAutomationTicker &Ticker() const { return *FTicker; }
    QLineEdit *FolderToMonitorEdit() const { return edAutomatizationFolderToMonitor; }
    QToolButton *FolderToMonitorButton() const { return btnAutomatizationFolderToMonitor; }
    QComboBox *FileActionBox() const { return cmbAutomatizationFileAction; }
    QLineEdit *MoveToFolderEdit() const { return edAutomatizationMoveToFolder; }
    QToolButton *MoveToFolderButton() const { return btnAutomatizationMoveToFolder; }
    QLineEdit *LogFolderEdit() const { return edAutomatizationLogFolder; }
    QToolButton *LogFolderButton() const { return btnAutomatizationLogFolder; }
    QPushButton *StartButton() const { return btnAutomatizationStart; }
    QPushButton *StopButton() const { return btnAutomatizationStop; }
    QListWidget *LogList() const { return lbAutomatizationLog; }

private:
    TFolderAutomation &Automation() const;
    void ChooseFolder(QLabel *Label, QLineEdit *Edit);
    void AddEvent(const QString &Line);
    // The widgets as the automation's state says, then the handler.
    void ShowState();

    TAppSession &FSession;
    TAutomationTicker *FTicker = nullptr;
    std::function<void()> FRunStateChanged;
    bool FLoading = false;
    bool FFollowLog = true;

    QLabel *lblAutomatizationFolderToMonitor = nullptr;
    QLineEdit *edAutomatizationFolderToMonitor = nullptr;
    QToolButton *btnAutomatizationFolderToMonitor = nullptr;
    QLabel *lblAutomatizationFileAction = nullptr;
    QComboBox *cmbAutomatizationFileAction = nullptr;
    QLabel *lblAutomatizationMoveToFolder = nullptr;
    QLineEdit *edAutomatizationMoveToFolder = nullptr;
    QToolButton *btnAutomatizationMoveToFolder = nullptr;
    QLabel *lblAutomatizationLogFolder = nullptr;
    QLineEdit *edAutomatizationLogFolder = nullptr;
    QToolButton *btnAutomatizationLogFolder = nullptr;
    QPushButton *btnAutomatizationStart = nullptr;
    QPushButton *btnAutomatizationStop = nullptr;
    QLabel *lblAutomatizationLog = nullptr;
    QListWidget *lbAutomatizationLog = nullptr;
};

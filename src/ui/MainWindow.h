#pragma once

#include "app/AppSession.h"
#include "app/StepNavigator.h"
#include "store/Database.h"
#include "ui/HelpWindow.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class QStackedWidget;
class THeaderBand;

class TAutomationPage;
class TLoginPanelView;
class TContactsPage;
class TMailingPage;
class TMessagePage;
class TStatusPanels;
class TStepMenu;
class TStepPage;
class TWindowInteraction;
class TWindowProgressHost;

// The program's main window: the step menu on the left, the header band with the page's title, the
// login panel and the sandbox notice, the pages, and the status bar. It lays these out and forwards the
// person's actions; what the program holds and decides lives in the session.
//
// Threads: user-interface thread only. The engine's view hooks reach it through blocking queued calls
// when they come from a worker.
class TfrmMain : public QMainWindow
{
public:
    // What the window is started with. Sandbox: the embedded sandbox serves as the operator.
    struct TOptions
    {
        bool Sandbox = false;
        QString Language = QStringLiteral("ru");
        // The confirmation code the sandbox "sent by SMS" to a new login (its SMS goes nowhere); empty
        // without a sandbox.
        std::function<QString(const QString &Login)> SandboxCode;
        // Opens an exported workbook (default: the desktop's program for it).
        std::function<void(const QString &FileName)> OpenFile;
        // Asks for an export file's name (default: the save dialog).
        std::function<QString(const QString &Filter, const QString &DefaultName)> AskSaveFileName;
    };

    TfrmMain(TAppSession &Session, TWindowInteraction &Interaction, TWindowProgressHost &ProgressHost, TOptions Options,
             QWidget *Parent = nullptr);
    ~TfrmMain() override;

    // The start-up after the window's own set-up: settings, update check, database (the password dialog
    // answers, unless Callback is given), start-up login, contact store. False: the program ends without
    // showing the window.
    bool Start(const TPasswordCallback &Callback = {});

    // The step of a page, -1 for none.
    int StepOfPage(int Page) const;
    // What a click on a step's label, a picture or Alt + a character does.
    void Act(const TStepNavigator::TDecision &Decision);
    // Runs an action that may wait for the network on a worker: the window keeps painting, ignores the
    // mouse and keyboard meanwhile and shows a busy cursor. Questions and dialogs of the action appear as
    // usual.
    void RunBusy(const std::function<void()> &Action);

    // The window title and the contacts step's caption as they were when first asked for (the group name
    // and the contact count are added to them later).
    QString OriginalTitle();
    QString OriginalMenu0LabelCaption();

    TAppSession &Session() { return FSession; }
    TStepNavigator &Navigator() { return FNavigator; }
    TStepMenu *StepMenu() const { return FStepMenu; }
    THeaderBand *Header() const { return FHeader; }
    TLoginPanelView *LoginPanel() const { return FLoginPanel; }
    TStatusPanels *StatusPanels() const { return FStatus; }
    TStepPage *CurrentPageWidget() const;
    TStepPage *PageWidget(int Page) const;
    TContactsPage *ContactsPage() const { return FContacts; }
    TMessagePage *MessagePage() const { return FMessage; }
    TMailingPage *MailingPage() const { return FMailing; }
    TAutomationPage *AutomationPage() const { return FAutomation; }
    THelpWindow *HelpWindow() const { return FHelp; }
    // The first-start wizard has been queued (it runs once the window is up).
    bool FirstStartWizardQueued() const { return FFirstStartWizardQueued; }

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ConnectEngine();
    void BuildPages();
    void ShowPage(int Step, int Page);
    void UpdateHeaderAndStatus();
    // The group, its contact count, its filter and the steps the black list disables.
    void ContactsStateChanged();
    // The automation started or ended a run, or changed its status text.
    void AutomationStateChanged();
    void OpenHelp();
    void EditProxy();
    bool HandleAltKey(class QKeyEvent *Key);

    TAppSession &FSession;
    TWindowInteraction &FInteraction;
    TWindowProgressHost &FProgressHost;
    TOptions FOptions;
    TStepNavigator FNavigator;
    TStepMenu *FStepMenu = nullptr;
    THeaderBand *FHeader = nullptr;
    TLoginPanelView *FLoginPanel = nullptr;
    QStackedWidget *FPages = nullptr;
    TContactsPage *FContacts = nullptr;
    TMessagePage *FMessage = nullptr;
    TMailingPage *FMailing = nullptr;
    TAutomationPage *FAutomation = nullptr;
    TStatusPanels *FStatus = nullptr;
    QPointer<THelpWindow> FHelp;
    bool FShownOnce = false;
    bool FFirstStartWizardQueued = false;
    int FBusyDepth = 0;
    bool FCloseRequested = false;
    // Closing waits for the automation to end after its message in flight.
    bool FCloseAfterAutomation = false;
    std::optional<QString> FOriginalTitle;
    std::optional<QString> FOriginalMenu0LabelCaption;
};

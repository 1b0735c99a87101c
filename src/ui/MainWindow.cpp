/*
 * Builds the main window: a step menu on the left, a header band with the login panel and a stack
 * of step pages on the right, and status panels below. The constructor creates the pages and hooks
 * the session's view callbacks and account wizard to this window. It also has the progress host
 * report work starting and ending, so the contacts grid freezes and the mailing page defers its
 * count. The step menu, F1 and Alt accelerators all produce navigator decisions, which Act carries
 * out through ShowPage or OpenHelp. Closing waits for busy actions and a running automation, and
 * stores the grid's edit, before the session is closed.
 */
#include "ui/MainWindow.h"

#include "app/AboutInfo.h"
#include "core/OnExit.h"
#include "core/Platform.h"
#include "store/GridEditing.h"
#include "ui/AboutPage.h"
#include "ui/AccountWizardDialog.h"
#include "ui/AutomationPage.h"
#include "ui/ContactsPage.h"
#include "ui/DbPasswordDialog.h"
#include "ui/HeaderBand.h"
#include "ui/HelpWindow.h"
#include "ui/LoginPanel.h"
#include "ui/MailingPage.h"
#include "ui/MessagePage.h"
#include "ui/ProgressWindow.h"
#include "ui/ProxySettingsDialog.h"
#include "ui/StatusPanels.h"
#include "ui/StepMenu.h"
#include "ui/StepPage.h"
#include "ui/UiThread.h"
#include "ui/UnexpectedError.h"
#include "ui/WindowInteraction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TfrmMain::TfrmMain(TAppSession &Session, TWindowInteraction &Interaction, TWindowProgressHost &ProgressHost,
                   TOptions Options, QWidget *Parent)
    : QMainWindow(Parent)
    , FSession(Session)
    , FInteraction(Interaction)
    , FProgressHost(ProgressHost)
    , FOptions(std::move(Options))
{
    // The window's own set-up: title, step menu with the two steps that never show hidden, pages.
    QString Title = TAboutInfo::ProgramTitle();
    // In sandbox mode the title gets a suffix. OriginalTitle later caches whatever title is set
    // here.
    if (FOptions.Sandbox)
        Title = Translate("%1 — песочница").arg(Title);
    setWindowTitle(Title);

    auto *Central = new QWidget(this);
    auto *Columns = new QHBoxLayout(Central);
    Columns->setContentsMargins(0, 0, 0, 0);
    Columns->setSpacing(0);
    // The menu reads its steps from FNavigator, and each click comes back as a decision that Act
    // handles.
    FStepMenu = new TStepMenu(FNavigator, Central);
    FStepMenu->SetHandler([this](const TStepNavigator::TDecision &Decision) { Act(Decision); });
    Columns->addWidget(FStepMenu);
    auto *Line = new QFrame(Central);
    Line->setFrameShape(QFrame::VLine);
    Line->setFrameShadow(QFrame::Sunken);
    Columns->addWidget(Line);

    auto *Right = new QVBoxLayout;
    Right->setSpacing(0);
    FHeader = new THeaderBand(Central);
    // The login panel runs its actions through RunBusy, so the window defers closing while one of
    // them is waiting.
    FLoginPanel = new TLoginPanelView(
        FSession.State(), [this](const std::function<void()> &Action) { RunBusy(Action); }, FHeader);
    FHeader->SetRightPanel(FLoginPanel);
    FHeader->ShowSandboxNotice(FOptions.Sandbox);
    Right->addWidget(FHeader);
    auto *Rule = new QFrame(Central);
    Rule->setFrameShape(QFrame::HLine);
    Rule->setFrameShadow(QFrame::Sunken);
    Right->addWidget(Rule);
    FPages = new QStackedWidget(Central);
    Right->addWidget(FPages, 1);
    Columns->addLayout(Right, 1);
    setCentralWidget(Central);

    FStatus = new TStatusPanels(this);
    setStatusBar(FStatus);

    // Pages are built before ConnectEngine and before the work observer, because their callbacks
    // use FLoginPanel, FMessage, FContacts and FMailing.
    BuildPages();
    ConnectEngine();
    FProgressHost.SetMainWindow(this);
    // While a work runs in the progress window, the observer freezes the contacts grid and tells
    // the mailing page.
    FProgressHost.SetWorkObserver([this](bool Running) {
        FContacts->FreezeGrid(Running);
        FMailing->SetWorkRunning(Running);
    });
    FInteraction.SetParentWindow(this);
    // The application-wide filter lets F1 and Alt letters reach the window whichever child has
    // focus. eventFilter acts on them only while this window is active.
    qApp->installEventFilter(this);
    resize(980, 680);
    setMinimumSize(760, 520);
    // The contacts page is shown first; its step is looked up among the visible steps.
    ShowPage(StepOfPage(TStepNavigator::ContactsPage), TStepNavigator::ContactsPage);
}

TfrmMain::~TfrmMain()
{
    // The filter is removed first, so no key is routed to a window that is being destroyed.
    qApp->removeEventFilter(this);
    // The engine outlives the window in tests: nothing of it may call back into a window that is gone.
    FSession.State().SetView({});
    FSession.State().SetAccountWizard({});
    FInteraction.SetWizardRunner({});
    FInteraction.SetParentWindow(nullptr);
    FProgressHost.SetMainWindow(nullptr);
    FProgressHost.SetWorkObserver({});
}

void TfrmMain::BuildPages()
{
    const auto Add = [this](TStepPage *Page) { FPages->addWidget(Page); };
    FContacts = new TContactsPage(FSession, {FOptions.OpenFile, FOptions.AskSaveFileName}, FPages);
    FContacts->SetStateChangedHandler([this] { ContactsStateChanged(); });
    Add(FContacts);
    FMessage = new TMessagePage(FSession, FPages);
    Add(FMessage);
    FMailing = new TMailingPage(FSession, FPages);
    // A run changes the rows the grid shows.
    FMailing->SetRunEndedHandler([this] { FContacts->Refresh(); });
    Add(FMailing);
    FAutomation = new TAutomationPage(FSession, FPages);
    FAutomation->SetRunStateHandler([this] { AutomationStateChanged(); });
    Add(FAutomation);
    // No pointer to the about page is kept; PageWidget finds it by its page number.
    Add(new TAboutPage(
        TAboutInfo::Of(FSession.Deployment()), FInteraction, [this] { EditProxy(); }, FPages));
}

void TfrmMain::ConnectEngine()
{
    // The hooks may come from a worker (a mailing refreshing the balance): they run on this thread.
    TAppView View;
    View.LoginPanelChanged = [this] { RunOnUiThread([this] { FLoginPanel->Refresh(); }); };
    View.BalanceDisplayChanged = [this] { RunOnUiThread([this] { FLoginPanel->Refresh(); }); };
    View.SenderAddressesChanged = [this] { RunOnUiThread([this] { FMessage->ShowSenderAddresses(); }); };
    // Closing is always queued, even when called on this thread, so close() never runs inside the
    // engine's call.
    View.CloseMainWindow = [this] {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    };
    View.Repaint = [this] { RunOnUiThread([this] { FLoginPanel->repaint(); }); };
    FSession.State().SetView(std::move(View));

    FSession.State().SetAccountWizard([this](TWizardPage StartPage) {
        TWizardOutcome Outcome;
        // The wizard opens on the window's thread, and Outcome is filled there and returned to the
        // session.
        RunOnUiThread([&] {
            Outcome =
                TfrmAccountWizard::Open(this, FSession.Deployment(), FInteraction, StartPage, FOptions.SandboxCode);
        });
        return Outcome;
    });
    // The interaction's wizard runner reports only whether the login's wizard ended with OK.
    FInteraction.SetWizardRunner([this] { return FSession.Login().RunAccountWizard() == WizardResult::OK; });
}

bool TfrmMain::Start(const TPasswordCallback &Callback)
{
    // When the caller gives no callback, the database password is asked through the window's own
    // dialog.
    const TAppSession::TStartupEnd End = FSession.Startup(Callback ? Callback : TfrmDbPassword::Callback(this));
    // Any startup end other than Ready returns false without calling SessionStarted on any page.
    if (End != TAppSession::TStartupEnd::Ready)
        return false;
    FLoginPanel->Refresh();
    FContacts->SessionStarted();
    FMessage->SessionStarted();
    FMailing->SessionStarted();
    FAutomation->SessionStarted();
    UpdateHeaderAndStatus();
    return true;
}

QString TfrmMain::OriginalTitle()
{
    // The title is cached on its first read, which ContactsStateChanged makes before it sets a new
    // title. Later titles are therefore built from the constructor's title rather than stacked on
    // each other.
    if (!FOriginalTitle)
        FOriginalTitle = windowTitle();
    return *FOriginalTitle;
}

QString TfrmMain::OriginalMenu0LabelCaption()
{
    // The contacts step's caption is cached the same way, so the contact count is appended to the
    // first caption each time and not to the previous result.
    if (!FOriginalMenu0LabelCaption)
        FOriginalMenu0LabelCaption = FNavigator.Steps().value(StepOfPage(TStepNavigator::ContactsPage)).Caption;
    return *FOriginalMenu0LabelCaption;
}

int TfrmMain::StepOfPage(int Page) const
{
    const QList<TStepNavigator::TStep> &Steps = FNavigator.Steps();
    // Only visible steps count, so a page with no visible step gives -1.
    for (int Step = 0; Step < Steps.size(); ++Step)
        if (Steps[Step].Visible && Steps[Step].Page == Page)
            return Step;
    return -1;
}

TStepPage *TfrmMain::PageWidget(int Page) const
{
    // Every widget in the stack is a TStepPage, because BuildPages adds only those. The method
    // returns null when no page has that number.
    for (int I = 0; I < FPages->count(); ++I)
        if (auto *Widget = static_cast<TStepPage *>(FPages->widget(I)); Widget->Page() == Page)
            return Widget;
    return nullptr;
}

TStepPage *TfrmMain::CurrentPageWidget() const
{
    return static_cast<TStepPage *>(FPages->currentWidget());
}

void TfrmMain::Act(const TStepNavigator::TDecision &Decision)
{
    switch (Decision.Action) {
    case TStepNavigator::TAction::ShowPage:
        ShowPage(Decision.Step, Decision.Page);
        break;
    case TStepNavigator::TAction::OpenHelp:
        OpenHelp();
        break;
    case TStepNavigator::TAction::None:
        break;
    }
}

void TfrmMain::ShowPage(int Step, int Page)
{
    TStepPage *Widget = PageWidget(Page);
    if (Widget == nullptr)
        return;
    // Leaving a page: the contacts store a pending edit of the grid first; when it cannot be, the page
    // stays.
    if (TStepPage *Current = CurrentPageWidget(); Current != nullptr && Current != Widget && !Current->PageLeaving())
        return;
    // The menu, navigator and page are updated only after the current page has agreed to leave.
    // PageShown runs before the stack switches, so the page is already filled when it appears.
    FStepMenu->ShowCurrent(Step);
    FNavigator.SetCurrentPage(Page);
    Widget->PageShown();
    FPages->setCurrentWidget(Widget);
    UpdateHeaderAndStatus();
}

void TfrmMain::UpdateHeaderAndStatus()
{
    const TStepPage *Widget = CurrentPageWidget();
    FHeader->SetTexts(Widget->HeaderTitle(), Widget->HeaderDescription());
    FStatus->SetPanel3Width(Widget->StatusPanel3Width());
    // The filter's status text needs the groups, which exist only once the session has started.
    if (FSession.Started())
        FStatus->SetPanel2Text(FSession.Groups().Filter().StatusText());
}

void TfrmMain::ContactsStateChanged()
{
    if (!FSession.Started())
        return;
    TContactGroups &Groups = FSession.Groups();
    setWindowTitle(FContacts->Actions().WindowTitle(OriginalTitle()));
    const int Contacts = StepOfPage(TStepNavigator::ContactsPage);
    // The current contact count is appended to the cached base caption each time the state
    // changes.
    FStepMenu->SetCaption(Contacts, OriginalMenu0LabelCaption() + ContactCountText(Groups.tblCustomersGrid()));
    // The black list is not mailed: the message and mailing steps wait for a group.
    const bool BlackList = Groups.IsBlackListCurrent();
    // Each step that shows the message, preview or mailing page is enabled or disabled, whether or
    // not the step is visible.
    for (const int Page : {TStepNavigator::MessagePage, TStepNavigator::PreviewPage, TStepNavigator::MailingPage})
        for (int Step = 0; Step < FNavigator.Steps().size(); ++Step)
            if (FNavigator.Steps()[Step].Page == Page)
                FStepMenu->SetStepEnabled(Step, !BlackList);
    UpdateHeaderAndStatus();
}

void TfrmMain::AutomationStateChanged()
{
    // While it runs, no step switches the page, and the header's account actions, which would use the sender
    // the automation holds, wait.
    const bool Running = FAutomation->Running();
    FNavigator.SetSwitchTabsEnabled(!Running);
    FLoginPanel->setEnabled(!Running);
    FStatus->SetPanel3Text(FAutomation->StatusText());
    // A close deferred by closeEvent is carried out on the next event-loop turn once the
    // automation has stopped.
    if (FCloseAfterAutomation && !Running) {
        FCloseAfterAutomation = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TfrmMain::OpenHelp()
{
    // The help window is created on first use; later calls bring the same window forward.
    if (FHelp == nullptr) {
        FHelp = new THelpWindow(FOptions.Language, this);
        FHelp->setAttribute(Qt::WA_DeleteOnClose);
    }
    FHelp->show();
    FHelp->raise();
    FHelp->activateWindow();
}

void TfrmMain::EditProxy()
{
    TfrmProxySettings::Edit(this);
}

void TfrmMain::RunBusy(const std::function<void()> &Action)
{
    // FBusyDepth counts nested busy actions, and TOnExit lowers it even when the action raises.
    ++FBusyDepth;
    const TOnExit Leave([this] { --FBusyDepth; });
    const std::optional<TProgressHost::TResult> Result =
        FProgressHost.Run([&Action](TProgressReporter *) { Action(); }, {});
    if (!Result)
        Action();
    // Only the outermost action carries out a close requested in the meantime. The close is
    // queued, so closeEvent sees FBusyDepth back at 0 by the time it runs.
    if (FBusyDepth == 1 && FCloseRequested)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TfrmMain::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // Only the first showing selects the contacts step and focuses the current page.
    if (FShownOnce)
        return;
    FShownOnce = true;
    const int Contacts = StepOfPage(TStepNavigator::ContactsPage);
    FStepMenu->ShowCurrent(Contacts);
    FPages->currentWidget()->setFocus();
    if (FSession.Started() && !FSession.DoesSettingsExists()) {
        // The first start: the account wizard once the window is up; its result is not used further.
        FFirstStartWizardQueued = true;
        QTimer::singleShot(0, this, [this] { RunBusy([this] { FSession.Login().RunAccountWizard(); }); });
    }
}

void TfrmMain::closeEvent(QCloseEvent *Event)
{
    if (FBusyDepth > 0) {
        // An action is waiting for the network: the window closes when it is done.
        FCloseRequested = true;
        Event->ignore();
        return;
    }
    // A running automation stops first, after the message in flight: the window closes when it has ended.
    if (FAutomation->Running()) {
        FAutomation->StopForClosing();
        // StopForClosing may end the automation at once. The close is deferred to
        // AutomationStateChanged only if the automation is still running.
        if (FAutomation->Running()) {
            FCloseAfterAutomation = true;
            Event->ignore();
            return;
        }
    }
    // The grid's edit in progress is stored through the page, which says what is wrong with it.
    if (FSession.Started() && !FContacts->PageLeaving()) {
        Event->ignore();
        return;
    }
    // If closing the session fails, the window stays open and the error is shown.
    try {
        if (FSession.Started())
            FSession.Close();
    } catch (...) {
        Event->ignore();
        ShowUnexpectedError(std::current_exception(), this);
        return;
    }
    if (FHelp != nullptr)
        FHelp->close();
    Event->accept();
}

bool TfrmMain::eventFilter(QObject *Watched, QEvent *Event)
{
    // Keys are handled only while this window is the active one, so dialogs and the help window
    // keep their own keys.
    if (Event->type() == QEvent::KeyPress && QApplication::activeWindow() == this) {
        auto *Key = static_cast<QKeyEvent *>(Event);
        if (HandleAltKey(Key))
            return true;
        // F1 does what the help step does (nothing while the automation runs).
        if (Key->key() == Qt::Key_F1 && Key->modifiers() == Qt::NoModifier) {
            Act(FNavigator.ClickPicture(TStepNavigator::HelpPage));
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

bool TfrmMain::HandleAltKey(QKeyEvent *Key)
{
    // Shift and keypad are masked out, so Alt+Shift+letter also counts, while any other modifier
    // held with Alt does not.
    const Qt::KeyboardModifiers Modifiers = Key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (Modifiers != Qt::AltModifier)
        return false;
    // With Alt held the system often gives no text: the key of the active layout names the character
    // (Qt gives a Cyrillic key its Unicode letter as key code).
    QChar Typed;
    // The typed text takes precedence. Otherwise a key code below 0x10000 is taken as a character
    // when it is a letter; if neither holds, Typed stays a null character and is passed to
    // Accelerator as such.
    if (!Key->text().isEmpty() && Key->text().at(0).isLetter())
        Typed = Key->text().at(0);
    else if (Key->key() > 0 && Key->key() < 0x10000 && QChar(Key->key()).isLetter())
        Typed = QChar(Key->key());
    const std::optional<TStepNavigator::TDecision> Decision = FNavigator.Accelerator(Typed);
    if (!Decision)
        return false;
    Act(*Decision);
    return true;
}

/*
 * Tests the main window TfrmMain on a session against the sandbox operator, inside the temporary
 * home the base fixture provides. Each test builds the session and window through OpenWindow, or
 * OpenWindowAfterFirstStart when the store must already exist. It then drives the window as a user
 * would: clicking step labels, sending key events to the step menu, and answering dialogs
 * registered ahead with WhenModal or boxes queued with TMessageBoxes::QueueAnswer. Checks read the
 * navigator's current page, the header, the panels, the sandbox's recorded traffic and the
 * settings file.
 */
#include "ui/MainWindow.h"

#include "app/AccountWizard.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/Platform.h"
#include "core/ProxySettings.h"
#include "core/SettingsKeys.h"
#include "store/GridEditing.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/SandboxFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowSandboxTest.h"
#include "ui/AboutPage.h"
#include "ui/AccountWizardDialog.h"
#include "ui/HeaderBand.h"
#include "ui/LoginPanel.h"
#include "ui/MailingPage.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePage.h"
#include "ui/ProgressWindow.h"
#include "ui/SenderAddressCombo.h"
#include "ui/StatusPanels.h"
#include "ui/StepMenu.h"
#include "ui/StepPage.h"
#include "ui/Translations.h"
#include "ui/UiThread.h"
#include "ui/UnexpectedError.h"
#include "ui/WindowInteraction.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

// The main window on a session of the sandbox operator, in a temporary home.
class MainWindowTest : public WindowSandboxTest
{
protected:
    // Only the base set-up runs here, so a test can adjust the sandbox or the translations before
    // OpenWindow builds anything.
    void SetUp() override { WindowSandboxTest::SetUp(); }
    void TearDown() override
    {
        // The window goes first because TfrmMain is built on a reference to *Session, and
        // destroying the session first would leave that reference dangling.
        Window.reset();
        Session.reset();
        WindowSandboxTest::TearDown();
    }

    // A session and its window; the start-up has run when Started is true.
    void OpenWindow(bool Show = true)
    {
        // Interaction and Progress belong to the base fixture and are shared by the session and
        // the window built next.
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
        TfrmMain::TOptions Options;
        // Sandbox mode is what makes the title marker and the header notice appear, as the sandbox
        // test below checks.
        Options.Sandbox = true;
        Options.SandboxCode = TfrmAccountWizard::SandboxCodes(Sandbox.get());
        Window = std::make_unique<TfrmMain>(*Session, Interaction, Progress, Options);
        // Start must succeed before the window is shown; on a first start it only queues the
        // wizard, so it returns before any dialog opens.
        ASSERT_TRUE(Window->Start());
        if (Show) {
            Window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
            // Activating the window gives it keyboard focus, which the About page test relies on
            // when it sends Down to the language box.
            Window->activateWindow();
        }
    }
    // A start that is not the first: the store exists already.
    void OpenWindowAfterFirstStart()
    {
        StartOnceBefore();
        OpenWindow();
    }

    void ClickStep(int Page)
    {
        // Steps in the menu and pages in the navigator are numbered apart, so the page is mapped
        // to its step before that step's label is clicked.
        const int Step = Window->StepOfPage(Page);
        QTest::mouseClick(Window->StepMenu()->Label(Step), Qt::LeftButton);
    }
    // Page() is the navigator's current page, compared below with the TStepNavigator constants.
    int Page() const { return Window->Navigator().CurrentPage(); }

    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TfrmMain> Window;
};

// The first start opens the wizard once the window is up; cancelling it leaves a usable, logged-out window.
TEST_F(MainWindowTest, FirstStartOpensTheWizardAndCancellingLeavesAUsableWindow)
{
    bool WizardOpened = false;
    // The handler is registered before OpenWindow because the wizard opens from the event loop
    // after Start, not inside it; rejecting it stands for the user cancelling.
    WhenModal<TfrmAccountWizard>([&](TfrmAccountWizard &Wizard) {
        WizardOpened = true;
        Wizard.reject();
    });
    OpenWindow();
    EXPECT_TRUE(Window->FirstStartWizardQueued());
    ASSERT_TRUE(WaitUntil([&] { return WizardOpened; }));
    // Waiting for no modal widget ensures the wizard's loop has fully ended before the panels are
    // inspected.
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(Window->LoginPanel()->LoggedOutPanel()->isVisible());
    EXPECT_FALSE(Window->LoginPanel()->LoggedInPanel()->isVisible());
    // A step click after the cancel proves the window still navigates while logged out.
    ClickStep(TStepNavigator::MessagePage);
    EXPECT_EQ(Page(), TStepNavigator::MessagePage);
    EXPECT_EQ(Window->Header()->Title(), u"Ввод сообщения"_s);
}

TEST_F(MainWindowTest, TheSandboxIsNeverMistakenForARealOperator)
{
    OpenWindowAfterFirstStart();
    EXPECT_TRUE(Window->windowTitle().startsWith(u"Pelicast 2013"_s));
    EXPECT_TRUE(Window->windowTitle().contains(u" — песочница"_s));
    EXPECT_TRUE(Window->Header()->SandboxNotice()->isVisible());
    EXPECT_EQ(Window->Header()->SandboxNotice()->text(), u"Песочница: настоящие СМС не отправляются"_s);
}

TEST_F(MainWindowTest, StepClicksShowTheirPagesWithTheirHeaders)
{
    OpenWindowAfterFirstStart();
    // With the store present from an earlier start, no wizard is queued and the contacts page is
    // the first one shown.
    EXPECT_FALSE(Window->FirstStartWizardQueued());
    EXPECT_EQ(Page(), TStepNavigator::ContactsPage);
    EXPECT_EQ(Window->Header()->Title(), u"Список контактов"_s);
    const struct
    {
        int Page;
        QString Title;
    } Cases[] = {
        {TStepNavigator::MessagePage, u"Ввод сообщения"_s},
        {TStepNavigator::MailingPage, u"Проверка и рассылка сообщений"_s},
        {TStepNavigator::AutomationPage, u"Автоматизация"_s},
        {TStepNavigator::AboutPage, u"О программе"_s},
        {TStepNavigator::ContactsPage, u"Список контактов"_s},
    };
    // Each click must agree in four places: the navigator, the current page widget's own page, the
    // header title and the bold label of the active step.
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Title.toStdString());
        ClickStep(Case.Page);
        EXPECT_EQ(Page(), Case.Page);
        EXPECT_EQ(Window->CurrentPageWidget()->Page(), Case.Page);
        EXPECT_EQ(Window->Header()->Title(), Case.Title);
        const QString Label = Window->StepMenu()->Label(Window->StepOfPage(Case.Page))->text();
        EXPECT_TRUE(Label.startsWith(u"<b>"_s)) << Label.toStdString();
    }
    // The page already shown: nothing, not even the header is written again.
    Window->Header()->SetTexts(u"x"_s, u"y"_s);
    ClickStep(TStepNavigator::ContactsPage);
    EXPECT_EQ(Window->Header()->Title(), u"x"_s);
}

TEST_F(MainWindowTest, AltLettersInBothLayouts)
{
    OpenWindowAfterFirstStart();
    const struct
    {
        const char *Name;
        int Key;
        QString Text;
        int Page; // -1: help opens
    } Cases[] = {
        {"Alt+С, Russian layout without text", 0x421, QString(), TStepNavigator::MessagePage},
        {"Alt+Р, Russian layout with text", 0x420, u"р"_s, TStepNavigator::MailingPage},
        {"Alt+А", 0x410, QString(), TStepNavigator::AutomationPage},
        {"Alt+О", 0x41E, u"о"_s, TStepNavigator::AboutPage},
        {"Alt+К", 0x41A, QString(), TStepNavigator::ContactsPage},
        {"Alt+В opens help", 0x412, QString(), -1},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The key goes straight to the step menu, so the result does not depend on which widget
        // has focus; cases with and without event text cover both layouts as their names say.
        QKeyEvent Press(QEvent::KeyPress, Case.Key, Qt::AltModifier, Case.Text);
        QApplication::sendEvent(Window->StepMenu(), &Press);
        if (Case.Page >= 0) {
            EXPECT_EQ(Page(), Case.Page);
        } else {
            // The case with page -1 expects the help window instead of a page switch.
            EXPECT_TRUE(Window->HelpWindow() != nullptr && Window->HelpWindow()->isVisible());
        }
    }
    // Hidden steps, and the Latin letters of the same keys, do nothing.
    for (const auto &[Key, Text] : {std::pair{0x41F, QString()}, std::pair{0x41D, u"н"_s},
                                    std::pair{int(Qt::Key_R), u"r"_s}, std::pair{int(Qt::Key_C), QString()}}) {
        // Each key is tried from the About page, so any switch it caused would show as a changed
        // page.
        ClickStep(TStepNavigator::AboutPage);
        QKeyEvent Press(QEvent::KeyPress, Key, Qt::AltModifier, Text);
        QApplication::sendEvent(Window->StepMenu(), &Press);
        EXPECT_EQ(Page(), TStepNavigator::AboutPage) << Key;
    }
}

TEST_F(MainWindowTest, NothingReactsWhileTheAutomationRuns)
{
    OpenWindowAfterFirstStart();
    // Disabling tab switching stands for a running automation: a page step click, the help step
    // and an Alt key all leave the contacts page and open no help.
    Window->Navigator().SetSwitchTabsEnabled(false);
    ClickStep(TStepNavigator::MessagePage);
    ClickStep(TStepNavigator::HelpPage);
    QKeyEvent Press(QEvent::KeyPress, 0x41E, Qt::AltModifier, QString());
    QApplication::sendEvent(Window->StepMenu(), &Press);
    EXPECT_EQ(Page(), TStepNavigator::ContactsPage);
    EXPECT_EQ(Window->HelpWindow(), nullptr);
}

TEST_F(MainWindowTest, F1OpensTheHelpFromAnyPageButNotWhileTheAutomationRuns)
{
    OpenWindowAfterFirstStart();
    ClickStep(TStepNavigator::MessagePage);
    // F1 is ignored while switching is disabled; Shift+F1 is ignored even when it is enabled;
    // plain F1 then opens help without leaving the Message page.
    Window->Navigator().SetSwitchTabsEnabled(false);
    QTest::keyClick(Window->StepMenu(), Qt::Key_F1);
    EXPECT_EQ(Window->HelpWindow(), nullptr);

    Window->Navigator().SetSwitchTabsEnabled(true);
    QTest::keyClick(Window->StepMenu(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(Window->HelpWindow(), nullptr);
    QTest::keyClick(Window->StepMenu(), Qt::Key_F1);
    ASSERT_NE(Window->HelpWindow(), nullptr);
    EXPECT_TRUE(Window->HelpWindow()->isVisible());
    EXPECT_EQ(Page(), TStepNavigator::MessagePage);
}

TEST_F(MainWindowTest, StatusPanelsFollowThePageAndTheWidth)
{
    OpenWindowAfterFirstStart();
    TStatusPanels *Bar = Window->StatusPanels();
    // Widths grow and then shrink, so the panels are checked both ways; on the Automation page
    // panel 3 keeps 400 pixels and panel 2 takes the rest, and on About panel 3 collapses to 0.
    for (const int Width : {900, 1200, 800}) {
        Window->resize(Width, 640);
        ClickStep(TStepNavigator::AutomationPage);
        // Processing events lets the resize and the page change reach the status bar's layout
        // before its widths are read.
        QApplication::processEvents();
        EXPECT_EQ(Bar->Panel3Width(), 400);
        EXPECT_EQ(Bar->Panel2Width() + Bar->Panel3Width(), Bar->width());
        ClickStep(TStepNavigator::AboutPage);
        QApplication::processEvents();
        EXPECT_EQ(Bar->Panel3Width(), 0);
        EXPECT_EQ(Bar->Panel2Width(), Bar->width());
    }
}

// A grid edit that cannot be stored keeps the contacts page, and the window.
TEST_F(MainWindowTest, AFailingPostKeepsThePageAndTheWindow)
{
    OpenWindowAfterFirstStart();
    TTableView &Grid = Session->Groups().tblCustomersGrid();
    Grid.Append();
    Grid.SetValue(u"Phone"_s, u"+79001234567"_s);
    Grid.Post();
    // The second appended row repeats the first row's phone and is left unposted; leaving the page
    // has to post it, the post fails, and the queued Ok answers the error box.
    Grid.Append();
    Grid.SetValue(u"Phone"_s, u"+79001234567"_s);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    ClickStep(TStepNavigator::MessagePage);
    EXPECT_EQ(Page(), TStepNavigator::ContactsPage);
    ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxes::Shown().front().Title, u"Ошибка"_s);

    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    // Closing tries the same post, fails again and answers the second queued box, so the window
    // stays open.
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->isVisible());
    // Cancelling the pending row removes the failing post, after which close succeeds.
    Grid.Cancel();
    EXPECT_TRUE(Window->close());
}

// The login panel's actions run on a worker; the header comes back logged in with the balance.
TEST_F(MainWindowTest, LogInThroughTheWizardShowsTheBalance)
{
    OpenWindowAfterFirstStart();
    // The login runs on a worker; the wizard it opens is a real dialog on the user-interface thread.
    WhenModal<TfrmAccountWizard>([](TfrmAccountWizard &Wizard) {
        // The handler clicks the demo login and then Next, as a user finishing the wizard would.
        ASSERT_NE(Wizard.DemoLoginButton(), nullptr);
        QTest::mouseClick(Wizard.DemoLoginButton(), Qt::LeftButton);
        QTest::mouseClick(Wizard.NextButton(), Qt::LeftButton);
    });
    Window->LoginPanel()->LogInClick();
    // These checks follow LogInClick directly, so the test relies on it returning only after the
    // worker's login and the wizard have ended.
    EXPECT_TRUE(Window->LoginPanel()->LoggedInPanel()->isVisible());
    EXPECT_TRUE(Window->LoginPanel()->BalancePanel()->isVisible());
    EXPECT_EQ(Session->State().UserName(), DemoUser());
    EXPECT_EQ(Window->LoginPanel()->BalanceLabel()->text(), Session->State().BalanceDisplay().Value);
    // Matching BalanceDisplay alone would also pass if both held "?", hence this extra check.
    EXPECT_NE(Window->LoginPanel()->BalanceLabel()->text(), u"?"_s);
    EXPECT_TRUE(Window->LoginPanel()->UserNameLabel()->toolTip().endsWith(DemoUser()));
    Window->LoginPanel()->LogOutClick();
    EXPECT_TRUE(Window->LoginPanel()->LoggedOutPanel()->isVisible());
}

// Logging in and out (on a worker) refills the Message page's address box with the gateway's list.
TEST_F(MainWindowTest, LogInAndOutRefillTheSenderAddressBox)
{
    // The approved address exists in the sandbox before start, but the box shows it only while
    // logged in.
    Sandbox->ApproveAddress(DemoUser(), u"SHOP"_s);
    OpenWindowAfterFirstStart();
    const auto Items = [this] {
        QStringList List;
        for (int I = 0; I < Window->MessagePage()->SenderAddressBox()->count(); ++I)
            List.append(Window->MessagePage()->SenderAddressBox()->itemText(I));
        return List;
    };
    EXPECT_EQ(Items(), QStringList{u"TESTSMS"_s});
    WhenModal<TfrmAccountWizard>([](TfrmAccountWizard &Wizard) {
        QTest::mouseClick(Wizard.DemoLoginButton(), Qt::LeftButton);
        QTest::mouseClick(Wizard.NextButton(), Qt::LeftButton);
    });
    Window->LoginPanel()->LogInClick();
    EXPECT_EQ(Items(), QStringList({u"TESTSMS"_s, u"SHOP"_s}));
    // Choosing the second item writes through to the session state's sender address.
    Window->MessagePage()->SenderAddressBox()->setCurrentIndex(1);
    EXPECT_EQ(Session->State().SenderAddressBox().Text, u"SHOP"_s);
    Window->LoginPanel()->LogOutClick();
    EXPECT_EQ(Items(), QStringList{u"TESTSMS"_s});
    // After logout the refilled box falls back to the one address left.
    EXPECT_EQ(Window->MessagePage()->SenderAddressBox()->currentText(), u"TESTSMS"_s);
}

// A worker refreshing the balance (a mailing's end) updates the header on the user-interface thread.
TEST_F(MainWindowTest, TheBalanceHookFromAWorkerLandsOnTheUserInterfaceThread)
{
    OpenWindowAfterFirstStart();
    Session->State().SetCredentials(DemoUser(), DemoPassword());
    // The login panel is brought to its logged-in state first, so the balance label exists when
    // the hook fires.
    Session->State().UpdateLoginPanel();
    QThread *RefreshedOn = nullptr;
    // The old handler is captured by value and still called, so the header keeps updating; the
    // addition records which thread RunOnUiThread lands on.
    Session->State().View().BalanceDisplayChanged = [&, Old = Session->State().View().BalanceDisplayChanged] {
        Old();
        RunOnUiThread([&] { RefreshedOn = QThread::currentThread(); });
    };
    // QThread::create runs the balance change on a separate thread, standing for a mailing that
    // ends on a worker.
    std::unique_ptr<QThread> Worker(QThread::create([this] {
        Session->State().SetRoubleBalance(Currency::FromUnits(125000));
        Session->State().UpdateBalanceDisplay();
    }));
    Worker->start();
    ASSERT_TRUE(WaitUntil([&] { return Worker->isFinished(); }));
    // The recorded thread must be the application's main thread, and the label must show the new
    // balance display.
    EXPECT_EQ(RefreshedOn, qApp->thread());
    EXPECT_EQ(Window->LoginPanel()->BalanceLabel()->text(), Session->State().BalanceDisplay().Value);
}

TEST_F(MainWindowTest, UnexpectedErrorsShowTheirBoxAndTheProgramGoesOn)
{
    // Two answers are queued for the two boxes the exceptions raise; no window is opened, so the
    // application-wide handler alone shows them.
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    // Exceptions thrown from zero-delay timers escape from the event loop, where the
    // unexpected-error handling catches them.
    QTimer::singleShot(0, qApp, [] { throw EDataEditError(u"Дата рождения задана неверно"_s); });
    QTimer::singleShot(0, qApp, [] { throw std::runtime_error("disk full"); });
    ASSERT_TRUE(WaitUntil([] { return TMessageBoxes::Shown().size() == 2; }));
    const TMessageBoxes::TShownBox Edit = TMessageBoxes::Shown()[0];
    EXPECT_EQ(Edit.Text, u"Дата рождения задана неверно"_s);
    EXPECT_EQ(Edit.Title, u"Ошибка"_s);
    // A data-edit error is shown as information with its own text, while any other exception gets
    // the error icon and its message wrapped in a fixed request to report it.
    EXPECT_EQ(Edit.Icon, TMsgIcon::Information);
    const TMessageBoxes::TShownBox Other = TMessageBoxes::Shown()[1];
    EXPECT_EQ(Other.Text, u"Непредвиденная ошибка: \r\ndisk full\r\nПожалуйста, сообщите нам, как вы получили эту "
                          u"ошибку. Спасибо!"_s);
    EXPECT_EQ(Other.Icon, TMsgIcon::Error);
}

TEST_F(MainWindowTest, AnEnglishStartShowsEnglishTexts)
{
    InstallTranslations(u"en"_s);
    OpenWindowAfterFirstStart();
    const QString Contacts = Window->StepMenu()->Label(Window->StepOfPage(TStepNavigator::ContactsPage))->text();
    const QString Title = Window->Header()->Title();
    const QString Notice = Window->Header()->SandboxNotice()->text();
    // Russian is reinstalled before any expectation runs, so a failed check cannot leave English
    // installed for later tests.
    InstallTranslations(u"ru"_s);
    // Matching "ontacts" ignores the case of the first letter and any markup around the label
    // text.
    EXPECT_TRUE(Contacts.contains(u"ontacts"_s)) << Contacts.toStdString();
    EXPECT_EQ(Title, u"Contact list"_s);
    EXPECT_FALSE(Notice.contains(u"Песочница"_s)) << Notice.toStdString();
}

// English chosen on the About page: stored at once (also through the settings saved on closing), with the
// notice that a restart is needed; the window of the next start speaks English and shows the choice.
TEST_F(MainWindowTest, EnglishChosenOnTheAboutPageSpeaksAtTheNextStart)
{
    OpenWindowAfterFirstStart();
    ClickStep(TStepNavigator::AboutPage);
    auto *About = dynamic_cast<TAboutPage *>(Window->PageWidget(TStepNavigator::AboutPage));
    ASSERT_NE(About, nullptr);
    QComboBox *Box = About->LanguageBox();
    EXPECT_EQ(Box->currentData().toString(), u"ru"_s);
    EXPECT_FALSE(About->LanguageNotice()->isVisible());
    Box->setFocus();
    // One Down moves the language box from Russian to English; the choice is stored in the
    // settings file at once, and the restart notice appears.
    QTest::keyClick(Box, Qt::Key_Down);
    ASSERT_EQ(Box->currentData().toString(), u"en"_s);
    EXPECT_TRUE(About->LanguageNotice()->isVisible());
    EXPECT_TRUE(About->LanguageNotice()->text().contains(u"перезапуска"_s))
        << About->LanguageNotice()->text().toStdString();
    EXPECT_EQ(TIniFile(GetIniFileName()).ReadString(SettingsKeys::SectionSettings, SettingsKeys::Language), u"en"_s);
    Window->close();
    // Window and session are released in the same order as TearDown, as a real exit would do,
    // before the next start.
    Window.reset();
    Session.reset();

    // The next start, as the program makes it: the language read from the settings, then the window.
    InstallTranslations(ProgramLanguage());
    OpenWindow();
    const QString Title = Window->Header()->Title();
    ClickStep(TStepNavigator::AboutPage);
    // Read before the Russian texts come back, which an assertion must not skip.
    auto *Again = dynamic_cast<TAboutPage *>(Window->PageWidget(TStepNavigator::AboutPage));
    const QString Chosen = Again != nullptr ? Again->LanguageBox()->currentText() : QString();
    const bool NoticeShown = Again != nullptr && Again->LanguageNotice()->isVisible();
    const QString Notice = Again != nullptr ? Again->LanguageNotice()->text() : QString();
    InstallTranslations(u"ru"_s);
    EXPECT_EQ(Title, u"Contact list"_s);
    EXPECT_EQ(Chosen, u"English"_s);
    // At the next start the chosen language is already in use, so the restart notice stays hidden.
    EXPECT_FALSE(NoticeShown);
    EXPECT_FALSE(Notice.contains(u"перезапуска"_s)) << Notice.toStdString();
}

// A newer release found before logging in: the question, then the window closes (saving the settings)
// whatever the answer, once the action on the worker has ended.
TEST_F(MainWindowTest, ANewerReleaseClosesTheWindowAfterItsQuestion)
{
    OpenWindowAfterFirstStart();
    // The version file announces a newer release; the queued No shows that the window closes
    // whatever the answer.
    Sandbox->SetVersionFile("02.10.2013; новая версия");
    TMessageBoxes::QueueAnswer(TMsgResult::No);
    Window->LoginPanel()->LogInClick();
    ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxes::Shown().front().Text, TAppState::NewVersionQuestion());
    EXPECT_EQ(TMessageBoxes::Shown().front().Icon, TMsgIcon::Question);
    // The close waits for the worker's action to end, so the test polls for the hidden window
    // instead of checking right away.
    ASSERT_TRUE(WaitUntil([this] { return !Window->isVisible(); }));
    const TIniFile Saved(GetIniFileName());
    // Only the part of the version file before the semicolon is saved.
    EXPECT_EQ(Saved.ReadString(SettingsKeys::SectionVersion, SettingsKeys::NewVersion), u"02.10.2013"_s);
}

// The Mailing page shown while a work holds the sender (here a status update answered slowly): its count,
// which asks the gateway for the tariff, waits for the work and is made right after it.
TEST_F(MainWindowTest, TheMailingPageCountsAfterAWorkNotDuringIt)
{
    OpenWindowAfterFirstStart();
    Session->State().SetCredentials(DemoUser(), DemoPassword());
    // One contact with a short name makes the expected count exactly one message.
    Session->Database().Execute(u"INSERT INTO Customers (Phone, FName) VALUES ('+79001234567', 'Анна')"_s);
    Session->Groups().tblCustomers().Refresh();
    TSandboxFault Slow;
    Slow.Kind = TSandboxFault::TKind::Delay;
    // The balance request is slowed so the status update holds the sender long enough for the
    // page's count to wait behind it.
    Slow.DelayMs = 300;
    Slow.Operation = u"GetRoubleBalance"_s;
    Sandbox->InjectFault(Slow);
    ClickStep(TStepNavigator::MailingPage);
    TMailingPage *Mailing = Window->MailingPage();
    // Showing the page starts a count that stays pending while the gateway is busy.
    ASSERT_TRUE(Mailing->CostPending());
    // Requests recorded from here on belong to the status update; the tariff question must not be
    // among them.
    const qsizetype Before = Sandbox->Requests().size();
    Session->StatusUpdate().StartStatusUpdate();
    // What reached the gateway until the work ended: the work's own requests, no tariff question among them.
    const QList<TRecordedRequest> During = Sandbox->Requests().mid(Before);
    ASSERT_FALSE(During.isEmpty());
    for (const TRecordedRequest &Request : During)
        EXPECT_NE(Request.Operation, u"GetTariff"_s);
    // The count is still pending right after the work ends and completes only afterwards, ending
    // with the one-message cost line.
    EXPECT_TRUE(Mailing->CostPending());
    ASSERT_TRUE(WaitUntil([Mailing] { return !Mailing->CostPending(); }));
    EXPECT_TRUE(Mailing->CostLine()->text().contains(u"1 СМС"_s)) << Mailing->CostLine()->text().toStdString();
}

#include "ui/MailingPage.h"

#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "runs/MailingOutcome.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/SandboxFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowSandboxTest.h"
#include "ui/MessageBoxes.h"
#include "ui/OutcomeBar.h"
#include "ui/ProgressWindow.h"
#include "ui/ScheduleDialog.h"
#include "ui/SendMessageDialog.h"
#include "ui/WindowInteraction.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The Mailing page of a started session on the sandbox operator, logged in with the demo account, in a
// temporary home; the progress windows of its runs are real.
class MailingPageTest : public WindowSandboxTest
{
protected:
    void SetUp() override
    {
        WindowSandboxTest::SetUp();
        Sandbox->SetPacketsEnabled(DemoUser(), false); // one by one
        StartOnceBefore();
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
        Session->State().SetCredentials(DemoUser(), DemoPassword());
        Session->Composer().SetTemplate(u"((D)), привет!"_s);
        Page = std::make_unique<TMailingPage>(*Session);
        Page->SetRunEndedHandler([this] { ++RunsEnded; });
        Page->SessionStarted();
        Page->resize(800, 600);
        Page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
        Interaction.SetParentWindow(Page.get());
        Progress.SetMainWindow(Page.get());
    }
    void TearDown() override
    {
        Page.reset();
        Session.reset();
        WindowSandboxTest::TearDown();
    }

    void AddContacts(int Count)
    {
        TDatabase &Database = Session->Database();
        TDbTransaction Transaction(Database);
        TDbStatement Insert(Database, u"INSERT INTO Customers (Phone, FName) VALUES (:Phone, :Name)"_s);
        for (int I = 1; I <= Count; ++I) {
            Insert.Bind(u":Phone"_s, Phone(I));
            Insert.Bind(u":Name"_s, u"Имя %1"_s.arg(I));
            Insert.Execute();
            Insert.Reset();
        }
        Transaction.Commit();
        TContactGroups &Groups = Session->Groups();
        for (TTableView *View : {&Groups.tblCustomersGrid(), &Groups.tblCustomers()})
            View->Refresh();
    }
    static QString Phone(int I) { return u"+7900%1"_s.arg(I, 7, 10, QChar(u'0')); }

    // The page shown, with its cost line counted.
    void ShowPage()
    {
        Page->PageShown();
        ASSERT_TRUE(WaitUntil([this] { return !Page->CostPending(); }));
    }
    QStringList PreviewLines() const
    {
        QStringList Lines;
        for (int I = 0; I < Page->PreviewList()->topLevelItemCount(); ++I)
            Lines.append(Page->PreviewList()->topLevelItem(I)->text(TMailingPage::MessageColumn));
        return Lines;
    }
    QStringList BoxTexts() const
    {
        QStringList Texts;
        for (const TMessageBoxes::TShownBox &Box : TMessageBoxes::Shown())
            Texts.append(Box.Text);
        return Texts;
    }
    qint64 Count(const QString &Where)
    {
        return Session->Database().QueryValue(u"SELECT count(*) FROM Customers WHERE "_s + Where).ToInteger();
    }

    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TMailingPage> Page;
    int RunsEnded = 0;
};

// 120 contacts make three pages; the page buttons stop at both ends and each line shows its parts.
TEST_F(MailingPageTest, PreviewPagesStopAtBothEnds)
{
    AddContacts(120);
    ShowPage();
    EXPECT_EQ(Page->ContactsLine()->text(), u"Контактов: 120"_s);
    EXPECT_TRUE(Page->CostLine()->isVisible());
    EXPECT_TRUE(Page->CostLine()->text().contains(u"120 СМС"_s)) << Page->CostLine()->text().toStdString();
    const struct
    {
        const char *Name;
        QPushButton *Button;
        QString Heading;
        int FirstContact;
        bool First, Prior, Next, Last;
    } Steps[] = {
        {"shown", nullptr, u"Полный текст всех сообщений (1 - 50)"_s, 1, false, false, true, true},
        {"next", Page->NextButton(), u"Полный текст всех сообщений (51 - 100)"_s, 51, true, true, true, true},
        {"last", Page->LastButton(), u"Полный текст всех сообщений (101 - 120)"_s, 101, true, true, false, false},
        {"prior", Page->PriorButton(), u"Полный текст всех сообщений (51 - 100)"_s, 51, true, true, true, true},
        {"first", Page->FirstButton(), u"Полный текст всех сообщений (1 - 50)"_s, 1, false, false, true, true},
    };
    for (const auto &Step : Steps) {
        SCOPED_TRACE(Step.Name);
        if (Step.Button != nullptr)
            QTest::mouseClick(Step.Button, Qt::LeftButton);
        EXPECT_EQ(Page->PreviewHeading()->text(), Step.Heading);
        const QStringList Lines = PreviewLines();
        ASSERT_FALSE(Lines.isEmpty());
        EXPECT_EQ(Lines.first(),
                  Phone(Step.FirstContact) + u": Имя "_s + QString::number(Step.FirstContact) + u", привет!"_s);
        EXPECT_EQ(Lines.size(), Step.FirstContact == 101 ? 20 : 50);
        EXPECT_EQ(Page->PreviewList()->topLevelItem(0)->text(TMailingPage::PartsColumn), u"1"_s);
        EXPECT_EQ(Page->FirstButton()->isEnabled(), Step.First);
        EXPECT_EQ(Page->PriorButton()->isEnabled(), Step.Prior);
        EXPECT_EQ(Page->NextButton()->isEnabled(), Step.Next);
        EXPECT_EQ(Page->LastButton()->isEnabled(), Step.Last);
    }
}

// An empty group: no pages to go to, nothing to send.
TEST_F(MailingPageTest, EmptyGroupHasNothingToPageOrSend)
{
    ShowPage();
    EXPECT_EQ(Page->PreviewHeading()->text(), u"Полный текст всех сообщений"_s);
    EXPECT_EQ(Page->PreviewList()->topLevelItemCount(), 0);
    for (QPushButton *Button : {Page->FirstButton(), Page->PriorButton(), Page->NextButton(), Page->LastButton(),
                                Page->SendButton(), Page->ScheduleButton()})
        EXPECT_FALSE(Button->isEnabled()) << Button->text().toStdString();
}

// "Разослать": the confirmation with the price, the run in the progress window, the rows written, the
// summary; the sandbox received exactly the group's messages.
TEST_F(MailingPageTest, MailingFromTheButtonToTheSummary)
{
    AddContacts(3);
    ShowPage();
    ASSERT_TRUE(Page->SendButton()->isEnabled());
    TMessageBoxes::QueueAnswer(TMsgResult::Yes); // the confirmation
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);  // the summary
    QTest::mouseClick(Page->SendButton(), Qt::LeftButton);

    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 3) << BoxTexts().join(u" | "_s).toStdString();
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(u'+' + Messages[I].Phone, Phone(I + 1));
        EXPECT_EQ(Messages[I].Text, u"Имя %1, привет!"_s.arg(I + 1));
    }
    EXPECT_EQ(Count(u"Sent = 1 AND SentDate IS NOT NULL AND MessageIds IS NOT NULL AND SendError IS NULL"_s), 3);
    const QStringList Texts = BoxTexts();
    ASSERT_EQ(Texts.size(), 2);
    EXPECT_TRUE(Texts[0].contains(u"руб."_s)) << Texts[0].toStdString();
    EXPECT_TRUE(Texts[1].startsWith(u"Рассылка успешно выполнена.\r\nОтправлено сообщений: 3, частей: 3."_s))
        << Texts[1].toStdString();
    EXPECT_GE(Progress.AppliedReports(), 1); // the run reported through its window
    EXPECT_EQ(RunsEnded, 1);
    EXPECT_EQ(Page->SendButton()->text(), u"Разослать"_s);
}

// The outcome picture: hidden before anything was sent; after a run every sent row waits; after the status
// update the counts follow the delivery results the rows hold.
TEST_F(MailingPageTest, OutcomePictureCountsTheRows)
{
    AddContacts(4);
    Session->Database().Execute(u"INSERT INTO BlackList (Phone) VALUES (:P)"_s, {{u":P"_s, Phone(4)}});
    Sandbox->SetUndeliverable(Phone(2).mid(1));
    ShowPage();
    EXPECT_FALSE(Page->OutcomeBar()->isVisible());
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    QTest::mouseClick(Page->SendButton(), Qt::LeftButton);
    ASSERT_EQ(Sandbox->Messages().size(), 3) << BoxTexts().join(u" | "_s).toStdString();
    ASSERT_TRUE(WaitUntil([this] { return !Page->CostPending(); }));
    EXPECT_TRUE(Page->OutcomeBar()->isVisible());
    EXPECT_EQ(Page->OutcomeBar()->Outcome(), (TMailingOutcome{0, 3, 0, 0, 1}));

    Session->StatusUpdate().StartStatusUpdate();
    ShowPage();
    const TMailingOutcome Outcome = Page->OutcomeBar()->Outcome();
    EXPECT_EQ(Outcome, (TMailingOutcome{2, 0, 1, 0, 1})) << BoxTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(Outcome.Delivered, Count(u"Sent > 0 AND Delivered = 1"_s));
    EXPECT_EQ(Outcome.NotDelivered, Count(u"Sent > 0 AND Delivered = 0"_s));
    EXPECT_EQ(Page->OutcomeBar()->Segments().front().Text, u"Доставлено: 2"_s);
}

// A confirmation answered "Нет" sends nothing and leaves the rows as they were.
TEST_F(MailingPageTest, DeclinedConfirmationSendsNothing)
{
    AddContacts(2);
    Session->Database().Execute(u"UPDATE Customers SET Sent = 4"_s);
    ShowPage();
    TMessageBoxes::QueueAnswer(TMsgResult::No);
    QTest::mouseClick(Page->SendButton(), Qt::LeftButton);
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(Count(u"Sent = 4"_s), 2);
    EXPECT_EQ(TMessageBoxes::Shown().size(), 1u);
}

// "Запланировать...": a moment two seconds ahead is waited for in the progress window, then the group is
// mailed; nothing reached the sandbox before that moment.
TEST_F(MailingPageTest, ScheduledMailingStartsAtTheChosenMoment)
{
    AddContacts(2);
    ShowPage();
    const QDateTime At = QDateTime::currentDateTime().addSecs(2);
    WhenModal<TfrmSchedule>([At](TfrmSchedule &Dialog) {
        Dialog.SetMoment(At);
        Dialog.accept();
    });
    QString Waiting;
    QTimer Watch;
    // The countdown follows the first report in a report of its own: the window is looked at until it shows one.
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (TfrmProgress *Window = Progress.CurrentWindow();
            Window != nullptr && Waiting.isEmpty() && Window->Message1().startsWith(u"Рассылка запланирована"_s) &&
            !Window->Message2().isEmpty())
            Waiting = Window->Message1() + u" | "_s + Window->Message2();
    });
    Watch.start(20);
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    QTest::mouseClick(Page->ScheduleButton(), Qt::LeftButton);
    Watch.stop();

    EXPECT_TRUE(Waiting.contains(u"До начала осталось"_s)) << Waiting.toStdString();
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 2) << BoxTexts().join(u" | "_s).toStdString();
    // The dialog keeps whole seconds.
    const QDateTime Start = QDateTime(At.date(), QTime(At.time().hour(), At.time().minute(), At.time().second()));
    for (const TSandboxMessage &Message : Messages)
        EXPECT_GE(Message.SentAt, Start.toUTC());
    EXPECT_EQ(Count(u"Sent = 1"_s), 2);
    EXPECT_EQ(RunsEnded, 1);
}

// "Отменить" during the wait: nothing is sent, the group stays reset and no summary is shown.
TEST_F(MailingPageTest, CancelledScheduleSendsNothing)
{
    AddContacts(2);
    Session->Database().Execute(u"UPDATE Customers SET Sent = 4"_s);
    ShowPage();
    WhenModal<TfrmSchedule>([](TfrmSchedule &Dialog) {
        Dialog.SetMoment(QDateTime::currentDateTime().addSecs(3600));
        Dialog.accept();
    });
    QString Caption;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (TfrmProgress *Window = Progress.CurrentWindow();
            Window != nullptr && Window->isVisible() && Window->StopButtonVisible() && Caption.isEmpty()) {
            Caption = Window->StopButton()->text();
            Window->StopButton()->click();
        }
    });
    Watch.start(20);
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    QTest::mouseClick(Page->ScheduleButton(), Qt::LeftButton);
    Watch.stop();

    EXPECT_EQ(Caption, u"Отменить"_s);
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(Count(u"Sent = 0 AND SendError IS NULL"_s), 2); // reset by the confirmed mailing
    EXPECT_EQ(BoxTexts().size(), 1);                          // the confirmation; no summary
    EXPECT_FALSE(Session->Mailing().ProcessingMessages());
}

// The schedule dialog cancelled: nothing happens at all.
TEST_F(MailingPageTest, ScheduleDialogCancelledDoesNothing)
{
    AddContacts(1);
    ShowPage();
    WhenModal<TfrmSchedule>([](TfrmSchedule &Dialog) { Dialog.reject(); });
    QTest::mouseClick(Page->ScheduleButton(), Qt::LeftButton);
    EXPECT_TRUE(TMessageBoxes::Shown().empty());
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(RunsEnded, 0);
}

// A packet run from the button: one packet with the group's messages, the rows handed over, the packet
// summary; the status update then reads the packet's statistics into the rows and the outcome picture.
TEST_F(MailingPageTest, PacketMailingFromTheButtonThenItsStatistics)
{
    Sandbox->SetPacketsEnabled(DemoUser(), true);
    AddContacts(3);
    ShowPage();
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    QTest::mouseClick(Page->SendButton(), Qt::LeftButton);

    const QList<TSandboxPacket> Packets = Sandbox->Packets();
    ASSERT_EQ(Packets.size(), 1) << BoxTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(Packets[0].Segments, 3);
    EXPECT_EQ(Session->Database().QueryValue(u"SELECT PacketID FROM Tables WHERE TableName = 'Customers'"_s).ToString(),
              Packets[0].PacketID);
    EXPECT_EQ(Count(u"Sent IS NULL AND SentDate IS NOT NULL AND NOT ToSend"_s), 3);
    const QStringList Texts = BoxTexts();
    ASSERT_EQ(Texts.size(), 2);
    EXPECT_TRUE(Texts[1].startsWith(u"Рассылка успешно выполнена.\r\nПередано сообщений: 3, частей: 3."_s))
        << Texts[1].toStdString();
    EXPECT_EQ(RunsEnded, 1);
    ShowPage();
    EXPECT_EQ(Page->OutcomeBar()->Outcome(), (TMailingOutcome{0, 3, 0, 0, 0})); // handed over, waiting

    // The operator handles a packet after its last chunk; its statistics exist from then on.
    ASSERT_TRUE(WaitUntil([this] { return Sandbox->Packets().value(0).LineNumbers.size() == 3; }));
    Session->StatusUpdate().StartStatusUpdate();
    EXPECT_EQ(Count(u"Sent = 1 AND Delivered = 1 AND MessageIds IS NOT NULL"_s), 3)
        << BoxTexts().join(u" | "_s).toStdString();
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 3);
    EXPECT_EQ(Messages[2].Text, u"Имя 3, привет!"_s);
    ShowPage();
    EXPECT_EQ(Page->OutcomeBar()->Outcome(), (TMailingOutcome{3, 0, 0, 0, 0}))
        << BoxTexts().join(u" | "_s).toStdString();
}

// The progress window's stop button in the middle of a run: the run ends after the message in flight, the
// contacts not reached keep their reset state, the summary counts what was sent, the button is "Разослать"
// again.
TEST_F(MailingPageTest, StopInTheMiddleKeepsTheRestUnsent)
{
    AddContacts(6);
    ShowPage();
    TSandboxFault Slow;
    Slow.Kind = TSandboxFault::TKind::Delay;
    Slow.DelayMs = 150;
    Slow.Operation = u"SendRoubleMessage"_s;
    Slow.Count = 6;
    Sandbox->InjectFault(Slow);
    bool Pressed = false;
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        if (TfrmProgress *Window = Progress.CurrentWindow();
            !Pressed && Window != nullptr && Window->isVisible() && Sandbox->Messages().size() >= 2) {
            Pressed = true;
            Window->StopButton()->click();
        }
    });
    Watch.start(10);
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    QTest::mouseClick(Page->SendButton(), Qt::LeftButton);
    Watch.stop();

    ASSERT_TRUE(Pressed);
    const qsizetype Sent = Sandbox->Messages().size();
    EXPECT_GE(Sent, 2);
    EXPECT_LT(Sent, 6);
    EXPECT_EQ(Count(u"Sent = 1"_s), Sent);
    EXPECT_EQ(Count(u"Sent = 0 AND SendError IS NULL AND SentDate IS NULL"_s), 6 - Sent);
    const QStringList Texts = BoxTexts();
    ASSERT_EQ(Texts.size(), 2);
    EXPECT_TRUE(
        Texts[1].startsWith(u"Рассылка успешно выполнена.\r\nОтправлено сообщений: %1, частей: %1."_s.arg(Sent)))
        << Texts[1].toStdString();
    EXPECT_FALSE(Session->Mailing().ProcessingMessages());
    EXPECT_EQ(Page->SendButton()->text(), u"Разослать"_s);
    EXPECT_EQ(RunsEnded, 1);
}

// A group above the direct threshold is counted on a worker: the page is painted with "counting" in the
// cost line, the line follows once counted; shown again with nothing changed, the last count comes back.
TEST_F(MailingPageTest, CostLineFollowsTheWorkersCount)
{
    AddContacts(300);
    Page->SetDirectCountRows(100);
    int Shown = 0;
    Page->SetCostShownHandler([&Shown] { ++Shown; });
    Page->PageShown();
    EXPECT_TRUE(Page->CostPending());
    EXPECT_EQ(Page->CostLine()->text(), TMailingPage::CountingText());
    ASSERT_TRUE(WaitUntil([this] { return !Page->CostPending(); }));
    EXPECT_EQ(Shown, 1);
    EXPECT_TRUE(Page->CostLine()->text().contains(u"300 СМС"_s)) << Page->CostLine()->text().toStdString();
    EXPECT_EQ(Session->Composer().SMSPartsCount(), 300);
    EXPECT_FALSE(Page->OutcomeBar()->isVisible());

    ASSERT_TRUE(Page->PageLeaving());
    Page->PageShown();
    ASSERT_TRUE(WaitUntil([this] { return !Page->CostPending(); }));
    EXPECT_EQ(Shown, 2);
    EXPECT_TRUE(Page->CostLine()->text().contains(u"300 СМС"_s)) << Page->CostLine()->text().toStdString();
}

// The template, the transliteration or the filter changed while the worker counts: the cost line shows the
// count of the change only, never the earlier one (two parts for each of the 2000 contacts), however the
// two counts end.
TEST_F(MailingPageTest, ChangeDuringACountShowsOnlyTheNewerCount)
{
    const QString TwoParts = u"((D)), приглашаем Вас на большую осеннюю распродажу в нашем магазине - скидки до 50%!"_s;
    const struct
    {
        const char *Name;
        std::function<void(TAppSession &)> Change;
        const char *Expected;
    } Cases[] = {
        {"template", [](TAppSession &Session) { Session.Composer().SetTemplate(u"((D)), привет!"_s); }, "2000 СМС"},
        {"transliteration", [](TAppSession &Session) { Session.Composer().SetTransliterateMessage(true); }, "2000 СМС"},
        {"filter", [](TAppSession &Session) { Session.Groups().ApplyFilter(QString(), u"ID <= 500"_s, u"первые"_s); },
         "1000 СМС"},
    };
    AddContacts(2000);
    Page->SetDirectCountRows(100);
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Session->Composer().SetTemplate(TwoParts);
        Session->Composer().SetTransliterateMessage(false);
        Session->Groups().ApplyFilter(QString(), QString(), QString());
        QStringList Lines;
        Page->SetCostShownHandler([&] { Lines.append(Page->CostLine()->text()); });
        Page->PageShown();
        QCoreApplication::processEvents(); // the first count starts
        Case.Change(*Session);
        Page->PageShown();
        ASSERT_TRUE(WaitUntil([this] { return !Page->CostPending(); }));
        QTest::qWait(100); // time for a late result of the first count
        ASSERT_EQ(Lines.size(), 1) << Lines.join(u" | "_s).toStdString();
        EXPECT_TRUE(Lines[0].contains(QString::fromUtf8(Case.Expected))) << Lines[0].toStdString();
        Page->SetCostShownHandler({});
    }
}

// The page left, or destroyed, while its worker counts: nothing is shown afterwards, nothing breaks.
TEST_F(MailingPageTest, LeavingOrDestroyingThePageMidCountIsSafe)
{
    AddContacts(20000);
    Page->SetDirectCountRows(100);
    int Shown = 0;
    Page->SetCostShownHandler([&Shown] { ++Shown; });
    Page->PageShown();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Page->PageLeaving());
    EXPECT_FALSE(Page->CostPending());
    QTest::qWait(300);
    EXPECT_EQ(Shown, 0);

    Page->PageShown();
    QCoreApplication::processEvents();
    Page.reset();
    QTest::qWait(100); // a result queued before the end has nowhere to go
    EXPECT_EQ(Shown, 0);
}

// After a run the worker's outcome matches the rows: sent rows waiting, the black-listed one apart; the
// status update then brings the delivery results.
TEST_F(MailingPageTest, WorkersOutcomeMatchesTheRowsAfterARun)
{
    AddContacts(5);
    Page->SetDirectCountRows(0);
    Session->Database().Execute(u"INSERT INTO BlackList (Phone) VALUES (:P)"_s, {{u":P"_s, Phone(5)}});
    Sandbox->SetUndeliverable(Phone(1).mid(1));
    ShowPage();
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    QTest::mouseClick(Page->SendButton(), Qt::LeftButton);
    ASSERT_EQ(Sandbox->Messages().size(), 4) << BoxTexts().join(u" | "_s).toStdString();
    ASSERT_TRUE(WaitUntil([this] { return !Page->CostPending(); }));
    EXPECT_EQ(Page->OutcomeBar()->Outcome(), (TMailingOutcome{0, 4, 0, 0, 1}));

    Session->StatusUpdate().StartStatusUpdate();
    ShowPage();
    const TMailingOutcome Outcome = Page->OutcomeBar()->Outcome();
    EXPECT_EQ(Outcome.Delivered, Count(u"Sent > 0 AND Delivered = 1"_s));
    EXPECT_EQ(Outcome.NotDelivered, Count(u"Sent > 0 AND Delivered = 0"_s));
    EXPECT_EQ(Outcome.Waiting, Count(u"Sent > 0 AND Delivered IS NULL"_s));
    EXPECT_EQ(Outcome, (TMailingOutcome{3, 0, 1, 0, 1}));
}

} // namespace

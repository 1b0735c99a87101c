/*
 * Tests of the mailing run against an operator sandbox: one-by-one and packet runs, the
 * confirmation and summary texts, retries, balance and proxy questions, stopping, the group lock
 * across processes, and the run's text helpers. The RunsTest fixture supplies the store, sandbox,
 * scripted interaction, account, progress host, mailing and status objects. Most tests fill the
 * group, call PrepareTotals with a tariff, queue the answers to the boxes they expect, and call
 * StartMailing. They then check the sandbox's messages or packets, the rows' cells and the
 * recorded boxes. Answers are queued before the run because the run only takes them from the queue
 * as each box is shown.
 */
#include "RunsFixture.h"
#include "core/ProxySettings.h"
#include "core/StringUtils.h"
#include "runs/GroupLock.h"
#include "runs/RunTexts.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdio>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// ((D)) is filled from FName, so Анна's message is expected as "Анна, привет!".
const QString Template = u"((D)), привет!"_s;

// Fixture for the run tests: one-by-one sending with a fixed template unless a test changes it.
class MailingRunTest : public RunsTest
{
protected:
    void SetUp() override
    {
        RunsTest::SetUp();
        // Packets are off for the demo user here, so runs go contact by contact; packet tests turn
        // them back on before filling the group.
        Sandbox->SetPacketsEnabled(DemoUser(), false); // one by one unless a test turns packets on
        Store->Composer.SetTemplate(Template);
    }

    // Three contacts: Анна, a black-listed number, Борис with a ten-digit number, Вера.
    void AddMixedGroup()
    {
        // Each AddContact returns the row's ID, kept in a field so tests can read that row's cells
        // after the run.
        FAnna = Store->AddContact({{u"Phone"_s, u"+79001110001"_s}, {u"FName"_s, u"Анна"_s}});
        FBlack = Store->AddContact({{u"Phone"_s, u"+79001110002"_s}, {u"FName"_s, u"Чёрный"_s}});
        FShort = Store->AddContact({{u"Phone"_s, u"9001110003"_s}, {u"FName"_s, u"Борис"_s}});
        // The run is expected to normalise this formatted number: the sandbox receives it as
        // 79001110004.
        FVera = Store->AddContact({{u"Phone"_s, u"8 (900) 111-00-04"_s}, {u"FName"_s, u"Вера"_s}});
        // Written exactly like Чёрный's phone, so that row is skipped rather than sent.
        Store->AddToBlackList(u"+79001110002"_s);
    }

    // Queues a Yes for the next box, which is the price confirmation at the start of a run.
    void Confirm() { Interaction.BoxAnswers.push_back(TMsgResult::Yes); }

    qint64 FAnna = 0;
    qint64 FBlack = 0;
    qint64 FShort = 0;
    qint64 FVera = 0;
};

// Of four rows, only Анна and Вера are sent. The black-listed row is skipped, and the ten-digit
// number fails without stopping the run.
TEST_F(MailingRunTest, OneByOneRunSendsSkipsAndRecordsEveryContact)
{
    AddMixedGroup();
    PrepareTotals(TOperatorSandbox::DemoTariff());
    Confirm();
    Mailing->StartMailing();

    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 2) << Interaction.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(Messages[0].Text, u"Анна, привет!"_s);
    EXPECT_EQ(Messages[1].Phone, u"79001110004"_s);
    EXPECT_EQ(Messages[1].Text, u"Вера, привет!"_s);

    EXPECT_EQ(Cell(FAnna, u"Sent"_s).ToInteger(), 1);
    EXPECT_EQ(Cell(FAnna, u"MessageIds"_s).ToString(), Messages[0].MessageID);
    EXPECT_EQ(Cell(FAnna, u"SentDate"_s).ToDate(), QDate::currentDate());
    EXPECT_TRUE(Cell(FAnna, u"SendError"_s).IsNull());
    // The black-listed row keeps the values of the reset.
    EXPECT_EQ(Cell(FBlack, u"Sent"_s).ToInteger(), 0);
    EXPECT_TRUE(Cell(FBlack, u"SentDate"_s).IsNull());
    EXPECT_TRUE(Cell(FBlack, u"SendError"_s).IsNull());
    // A ten-digit number fails with the first line of the sender's message; the run goes on.
    EXPECT_EQ(Cell(FShort, u"Sent"_s).ToInteger(), 0);
    EXPECT_EQ(Cell(FShort, u"SendError"_s).ToString(), u"Некорректный номер телефона получателя"_s);
    EXPECT_EQ(Cell(FShort, u"SentDate"_s).ToDate(), QDate::currentDate());
    // A one-by-one run leaves the group's PacketID Null; only packet runs set it.
    EXPECT_TRUE(Store->Database.QueryValue(u"SELECT PacketID FROM Tables WHERE TableName = 'Customers'"_s).IsNull());

    // Confirmation with the price, then the summary.
    const QStringList Texts = Interaction.Texts();
    ASSERT_EQ(Texts.size(), 2) << Texts.join(u" | "_s).toStdString();
    EXPECT_EQ(Texts[0], u"После отправки сообщений с баланса будет списано 7,50 руб.\r\nВы хотите начать рассылку?"_s);
    EXPECT_EQ(Texts[1], u"Рассылка успешно выполнена.\r\nОтправлено сообщений: 2, частей: 2.\r\n\r\nНажав кнопку "
                        u"\"Обновить статус\" на странице \"Контакты\", можно будет проверить статус доставки "
                        u"сообщений."_s);
    EXPECT_EQ(Interaction.Boxes[1].Title, u"Информация"_s);
    // The header shows the balance after the run.
    EXPECT_EQ(Account.Balance, TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff() * 2);
    EXPECT_GE(Account.DisplayUpdates, 1);
    EXPECT_FALSE(Mailing->ProcessingMessages());

    // The progress window: the run's message, then one step per contact with the remaining time.
    const QList<TWorkerProgressHost::TReport> Reports = Progress.Reports();
    ASSERT_FALSE(Reports.isEmpty());
    EXPECT_EQ(Reports.front().Msg1, u"Идет рассылка..."_s);
    EXPECT_EQ(Reports.front().Title, u"Рассылка"_s);
    // Max counts every row, including the skipped and failed ones, so the last step reaches 4.
    EXPECT_EQ(Reports.front().Max, 4);
    EXPECT_EQ(Reports.back().Pos, 4);
    EXPECT_TRUE(Reports.back().Msg2.startsWith(u"До конца осталось 00:00:0"_s));
}

TEST_F(MailingRunTest, DeclinedConfirmationSendsNothingAndResetsNothing)
{
    AddMixedGroup();
    Store->Database.Execute(u"UPDATE Customers SET Sent = 3"_s);
    // With no known price, the confirmation states the number of SMS at the tariff instead of a
    // sum in roubles.
    PrepareTotals(Currency::NotAvailable());
    Interaction.BoxAnswers.push_back(TMsgResult::No);
    Mailing->StartMailing();
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    // Without a price the parts are counted afresh: three contacts, one black-listed.
    EXPECT_EQ(Interaction.Boxes[0].Text,
              u"После отправки сообщений с баланса будет списано 3 СМС по тарифу.\r\nВы хотите начать рассылку?"_s);
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Подтверждение"_s);
    // Sent keeps the value 3 set before the run, so the reset of the rows happens only after the
    // confirmation is accepted.
    EXPECT_EQ(Cell(FAnna, u"Sent"_s).ToInteger(), 3);
}

// Under the filter Sent = 0, each sent row gets Sent = 1 and leaves the filtered set while the run
// walks it; all seven must still be sent exactly once.
TEST_F(MailingRunTest, RowsLeavingTheFilterAreEachVisitedOnce)
{
    Store->AddNumberedContacts(7, u"Ира"_s);
    Store->Database.Execute(u"UPDATE Customers SET Sent = 0"_s);
    Store->Groups.ApplyFilter(u"Не отправлены"_s, u"Sent = 0"_s, u"Не отправлены"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    Confirm();
    Mailing->StartMailing();
    EXPECT_EQ(Sandbox->Messages().size(), 7);
    EXPECT_EQ(Store->Database.QueryValue(u"SELECT count(*) FROM Customers WHERE Sent = 1"_s).ToInteger(), 7);
    EXPECT_EQ(Store->Groups.tblCustomersGrid().RecordCount(), 0); // the grid sees the rows gone
}

TEST_F(MailingRunTest, StopAfterTheCurrentContactKeepsTheRestUnsent)
{
    Store->AddNumberedContacts(6, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    // The observer sees every report; on the second step it presses Stop, so the current contact
    // finishes and the run ends after two messages.
    Progress.SetObserver([](const TWorkerProgressHost::TReport &Report, const std::function<void()> &PressStop) {
        if (Report.Kind == TWorkerProgressHost::TReport::TKind::Step && Report.Pos == 2)
            PressStop();
    });
    Confirm();
    Mailing->StartMailing();
    EXPECT_EQ(Sandbox->Messages().size(), 2);
    // The four rows not reached keep the reset values: Sent 0 and no error or date.
    EXPECT_EQ(Store->Database
                  .QueryValue(u"SELECT count(*) FROM Customers WHERE Sent = 0 AND SendError IS NULL "
                              u"AND SentDate IS NULL"_s)
                  .ToInteger(),
              4);
    ASSERT_FALSE(Interaction.Boxes.isEmpty());
    // A stopped run still ends with the normal summary, counting only what was sent.
    EXPECT_TRUE(Interaction.Boxes.last().Text.startsWith(u"Рассылка успешно выполнена.\r\nОтправлено сообщений: 2, "
                                                         u"частей: 2."_s));
}

TEST_F(MailingRunTest, ServiceFailuresAreRetriedThenAskedAbout)
{
    Store->AddNumberedContacts(2, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    // Three failures of the first message: sent on the fourth attempt without a question.
    InjectResult(u"SendRoubleMessage"_s, u"DatabaseOffline"_s, 3);
    Confirm();
    Mailing->StartMailing();
    EXPECT_EQ(Sandbox->Messages().size(), 2);
    EXPECT_EQ(Interaction.Boxes.size(), 2); // confirmation and summary only

    // Five failures: the fourth asks, Retry fails once more and asks again, Cancel ends the run.
    Interaction.Boxes.clear();
    // Clears the faults left from the first half so that only the five new failures apply.
    Sandbox->ClearFaults();
    InjectResult(u"SendRoubleMessage"_s, u"DatabaseOffline"_s, 5);
    Confirm();
    // The answers are taken in order: Confirm's Yes for the price, Retry for the first question,
    // Cancel for the second.
    Interaction.BoxAnswers.push_back(TMsgResult::Retry);
    Interaction.BoxAnswers.push_back(TMsgResult::Cancel);
    Mailing->StartMailing();
    EXPECT_EQ(Sandbox->Messages().size(), 2); // nothing new
    ASSERT_GE(Interaction.Boxes.size(), 3);
    EXPECT_EQ(Interaction.Boxes[1].Text, u"Ошибка: Сервер базы данных недоступен\r\nРассылка приостановлена."_s);
    EXPECT_EQ(Interaction.Boxes[1].Buttons, TMsgButtons::RetryCancel);
    EXPECT_EQ(Interaction.Boxes[2].Text, Interaction.Boxes[1].Text);
    // The row of the cancelled message is not written; nothing was sent, so no summary.
    EXPECT_EQ(Interaction.Boxes.size(), 3);
    // After the run's reset, neither row gets a sending date: the cancelled one is not written and
    // the second is never reached.
    EXPECT_EQ(Store->Database.QueryValue(u"SELECT count(*) FROM Customers WHERE SentDate IS NULL"_s).ToInteger(), 2);
}

TEST_F(MailingRunTest, FinalErrorEndsTheRunWithOneMessage)
{
    Store->AddNumberedContacts(3, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    // InvalidCredentials is not retried: the run ends at the first message with one error box.
    InjectResult(u"SendRoubleMessage"_s, u"InvalidCredentials"_s);
    Confirm();
    Mailing->StartMailing();
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    ASSERT_EQ(Interaction.Boxes.size(), 2);
    EXPECT_TRUE(Interaction.Boxes[1].Text.startsWith(u"Ошибка: "_s));
    EXPECT_EQ(Interaction.Boxes[1].Icon, TMsgIcon::Error);
    // Row 1 is the first numbered contact; it is not written because its send failed finally.
    EXPECT_TRUE(Cell(1, u"SentDate"_s).IsNull());
    // The window was hidden before the error.
    EXPECT_EQ(Progress.Reports().last().Kind, TWorkerProgressHost::TReport::TKind::Hide);
}

// Each case must fail on the balance before any message is sent, with the case's own error text.
TEST_F(MailingRunTest, BalanceChecksStopBeforeSending)
{
    struct TCase
    {
        Currency Balance;
        Currency Tariff;
        int Contacts;
        QString Error;
    };
    const QList<TCase> Cases = {
        {Currency(), TOperatorSandbox::DemoTariff(), 1,
         u"Ошибка: Нулевой баланс\r\nПополните баланс и выполните рассылку."_s},
        {Currency::FromInteger(10), Currency::FromUnits(1000), 101,
         u"Ошибка: Недостаточный баланс\r\nПополните баланс и выполните рассылку."_s},
    };
    for (const TCase &Case : Cases) {
        // Each case starts from a fresh store. The context is built from the new store's members
        // and the mailing from the context, so they are rebuilt in this order.
        Store = std::make_unique<TComposeStore>();
        Context = std::make_unique<TRunContext>(TRunContext{Store->Groups, Store->Composer, *Sender, Interaction,
                                                            Account, &Progress, 10, FLockFolder.path()});
        Mailing = std::make_unique<TMailingRun>(*Context);
        Store->Composer.SetTemplate(u"x"_s);
        Interaction.Boxes.clear();
        // The demo account is copied and given the case's balance and tariff before it is added
        // back to the sandbox.
        TSandboxAccount Demo = *Sandbox->Account(DemoUser());
        Demo.Balance = Case.Balance;
        Demo.Tariff = Case.Tariff;
        Sandbox->AddAccount(Demo);
        Store->AddNumberedContacts(Case.Contacts, u"Ира"_s);
        PrepareTotals(Case.Tariff);
        Confirm();
        Mailing->StartMailing();
        EXPECT_TRUE(Sandbox->Messages().isEmpty());
        ASSERT_EQ(Interaction.Boxes.size(), 2);
        EXPECT_EQ(Interaction.Boxes[1].Text, Case.Error);
    }
}

TEST_F(MailingRunTest, UnreachableGatewayAsksAboutTheProxyOnce)
{
    Store->AddNumberedContacts(1, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    // With the sandbox stopped, the gateway check fails. The reset proxy settings make the run ask
    // whether a proxy is used.
    Sandbox->Stop();
    ResetProxySettings();
    Confirm();
    // No to the proxy question: no proxy dialog opens, and the plain connection error is shown as
    // the third box.
    Interaction.BoxAnswers.push_back(TMsgResult::No);
    Mailing->StartMailing();
    ASSERT_EQ(Interaction.Boxes.size(), 3);
    EXPECT_EQ(Interaction.Boxes[1].Text,
              u"Ошибка: Невозможно подключиться к СМС шлюзу\r\nВы используете прокси-сервер?"_s);
    EXPECT_EQ(Interaction.Boxes[1].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Interaction.Boxes[2].Text, u"Ошибка: Невозможно подключиться к СМС шлюзу"_s);
    EXPECT_EQ(Interaction.ProxyDialogs, 0);
}

TEST_F(MailingRunTest, ProxyConfirmedReconnectsOnceThenReports)
{
    Store->AddNumberedContacts(1, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    Sandbox->Stop();
    ResetProxySettings();
    // The proxy dialog is accepted, so the run turns the proxy on and reconnects once; the sandbox
    // is still stopped, so that attempt fails too.
    Interaction.ProxyDialogAnswer = true;
    Confirm();
    Interaction.BoxAnswers.push_back(TMsgResult::Yes);
    Mailing->StartMailing();
    EXPECT_EQ(Interaction.ProxyDialogs, 1);
    EXPECT_TRUE(ProxySettings().UseProxy());
    // The second failure of the same check is reported, not asked about again.
    ASSERT_EQ(Interaction.Boxes.size(), 3);
    EXPECT_EQ(Interaction.Boxes[2].Text, u"Ошибка: Невозможно подключиться к СМС шлюзу"_s);
    // Clears the proxy that this test turned on, so later tests start without one.
    ResetProxySettings();
}

// A reconnection after the proxy question that fails shows its own error, and only that one.
TEST_F(MailingRunTest, AFailedReconnectShowsOneError)
{
    Store->AddNumberedContacts(1, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    Sandbox->Stop();
    ResetProxySettings();
    Interaction.ProxyDialogAnswer = true;
    Account.PropertyCalls = 0;
    // Account property calls are counted from zero here; the third one, made by the reconnection,
    // fails.
    Account.FailingPropertyCall = 3; // the check and the run's own initialisation work, the reconnection fails
    Confirm();
    Interaction.BoxAnswers.push_back(TMsgResult::Yes);
    Mailing->StartMailing();
    ASSERT_EQ(Interaction.Boxes.size(), 3) << Interaction.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(Interaction.Boxes[2].Text, u"Ошибка: Настройки шлюза недоступны"_s);
    ResetProxySettings();
}

// The packet header is refused with a final error. The rows stay marked ToSend with Sent 0, and
// PacketID is left as "0".
TEST_F(MailingRunTest, PacketFinalErrorLeavesMarksAndNoSummary)
{
    Sandbox->SetPacketsEnabled(DemoUser(), true);
    Store->AddNumberedContacts(2, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    InjectResult(u"SendRoublePacketHeader"_s, u"InvalidBalance"_s);
    Confirm();
    Mailing->StartMailing();
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(Store->Database.QueryValue(u"SELECT PacketID FROM Tables WHERE TableName = 'Customers'"_s).ToString(),
              u"0"_s);
    EXPECT_EQ(Store->Database.QueryValue(u"SELECT count(*) FROM Customers WHERE ToSend AND Sent = 0"_s).ToInteger(), 2);
    ASSERT_EQ(Interaction.Boxes.size(), 2); // the confirmation and the error; no summary
    EXPECT_EQ(Interaction.Boxes[1].Text, u"Ошибка: Недостаточный баланс\r\nПополните баланс и завершите рассылку."_s);
    // The next run resets the marks.
    Sandbox->ClearFaults();
    Confirm();
    Mailing->StartMailing();
    // A new run clears the old marks before collecting rows, then sends a packet of its own.
    EXPECT_EQ(Store->Database.QueryValue(u"SELECT count(*) FROM Customers WHERE ToSend"_s).ToInteger(), 0);
    EXPECT_EQ(Sandbox->Packets().size(), 1); // the refused header made none
}

// A stop that arrives before rows are collected must leave no packet, no PacketID and no ToSend
// marks.
TEST_F(MailingRunTest, StopDuringTheChecksLeavesNoPacket)
{
    Sandbox->SetPacketsEnabled(DemoUser(), true);
    Store->AddNumberedContacts(3, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    // The stop comes while the balance is being asked for, before anything is collected.
    Confirm();
    TSandboxFault Slow;
    Slow.Kind = TSandboxFault::TKind::Delay;
    // The balance request takes 300 ms. The stopper fires at 100 ms, so the stop lands while that
    // request is in progress.
    Slow.DelayMs = 300;
    Slow.Operation = u"GetRoubleBalance"_s;
    Sandbox->InjectFault(Slow);
    // StartMailing blocks this thread, so the stop comes from a second thread; it is joined before
    // the checks.
    std::thread Stopper([this] {
        QThread::msleep(100);
        Mailing->StopMailing();
    });
    Mailing->StartMailing();
    Stopper.join();
    EXPECT_TRUE(Sandbox->Packets().isEmpty());
    EXPECT_TRUE(Store->Database.QueryValue(u"SELECT PacketID FROM Tables WHERE TableName = 'Customers'"_s).IsNull());
    EXPECT_EQ(Store->Database.QueryValue(u"SELECT count(*) FROM Customers WHERE ToSend"_s).ToInteger(), 0);
}

TEST_F(MailingRunTest, AccountWizardRunsWhenThereIsNoUserName)
{
    Store->AddNumberedContacts(1, u"Ира"_s);
    // A name of only spaces counts as no user name: the account wizard opens instead of any box.
    Account.Properties.UserName = u"  "_s;
    Mailing->StartMailing();
    EXPECT_EQ(Interaction.Wizards, 1);
    EXPECT_TRUE(Interaction.Boxes.isEmpty());
    // While an update is being installed, a run does nothing. The version check still runs on each
    // start, hence two checks.
    Account.Closing = true; // an update is being installed: nothing happens
    Account.Properties.UserName = DemoUser();
    Mailing->StartMailing();
    EXPECT_TRUE(Interaction.Boxes.isEmpty());
    EXPECT_EQ(Account.VersionChecks, 2);
}

TEST_F(MailingRunTest, PacketRunUploadsMarksAndSummarises)
{
    Sandbox->SetPacketsEnabled(DemoUser(), true);
    // A newline and a backslash in the template must reach the message unchanged.
    Store->Composer.SetTemplate(u"Строка 1\nC:\\x ((D))"_s);
    const qint64 First = Store->AddContact({{u"Phone"_s, u"89001234567"_s}, {u"FName"_s, u"Ян"_s}});
    // "+7900" is rejected before the packet is built, so the packet holds two messages.
    Store->AddContact({{u"Phone"_s, u"+7900"_s}, {u"FName"_s, u"Короткий"_s}});
    Store->AddContact({{u"Phone"_s, u"+79001234568"_s}, {u"FName"_s, u"Ия"_s}});
    PrepareTotals(TOperatorSandbox::DemoTariff());
    Confirm();
    Mailing->StartMailing();

    const QList<TSandboxPacket> Packets = Sandbox->Packets();
    ASSERT_EQ(Packets.size(), 1);
    EXPECT_EQ(Packets[0].Segments, 2);
    EXPECT_EQ(Mailing->PacketMessagesCount(), 2);
    const QString PacketId =
        Store->Database.QueryValue(u"SELECT PacketID FROM Tables WHERE TableName = 'Customers'"_s).ToString();
    EXPECT_EQ(PacketId, Packets[0].PacketID);
    // Rows in the packet: handed over, result not known yet.
    EXPECT_TRUE(Cell(First, u"Sent"_s).IsNull());
    EXPECT_EQ(Cell(First, u"SentDate"_s).ToDate(), QDate::currentDate());
    EXPECT_FALSE(Cell(First, u"ToSend"_s).ToBool());
    // The invalid number never entered the packet and carries its error.
    EXPECT_EQ(Cell(First + 1, u"Sent"_s).ToInteger(), 0);
    EXPECT_EQ(Cell(First + 1, u"SendError"_s).ToString(), u"Некорректный номер телефона получателя"_s);
    ASSERT_FALSE(Interaction.Boxes.isEmpty());
    EXPECT_EQ(Interaction.Boxes.last().Text,
              u"Рассылка успешно выполнена.\r\nПередано сообщений: 2, частей: 2.\r\n\r\nНажав кнопку \"Обновить "
              u"статус\" на странице \"Контакты\", можно будет проверить статус отправки и доставки сообщений."_s);

    // The status update reads the packet's statistics into the rows.
    Status->StartStatusUpdate();
    EXPECT_EQ(Cell(First, u"Sent"_s).ToInteger(), 1);
    EXPECT_TRUE(Cell(First, u"Delivered"_s).ToBool());
    EXPECT_FALSE(Cell(First, u"MessageIds"_s).ToString().isEmpty());
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[0].Text, u"Строка 1\nC:\\x Ян"_s);
}

TEST_F(MailingRunTest, PacketRunVisitsEveryFilteredRowOnce)
{
    Sandbox->SetPacketsEnabled(DemoUser(), true);
    Store->AddNumberedContacts(6, u"Ира"_s);
    // Only row 4 is marked sent, so the filter shows five rows before the run.
    Store->Database.Execute(u"UPDATE Customers SET Sent = CASE WHEN ID = 4 THEN 1 ELSE 0 END"_s);
    Store->Groups.ApplyFilter(u"Не отправлены"_s, u"Sent = 0"_s, u"Не отправлены"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    Confirm();
    Mailing->StartMailing();
    // The reset before the run makes row 4 pass the filter too.
    EXPECT_EQ(Mailing->PacketMessagesCount(), 6);
    EXPECT_EQ(
        Store->Database.QueryValue(u"SELECT count(*) FROM Customers WHERE Sent IS NULL AND NOT ToSend"_s).ToInteger(),
        6);
}

TEST_F(MailingRunTest, PacketFailureFallsBackWithoutSendingTwice)
{
    Sandbox->SetPacketsEnabled(DemoUser(), true);
    Store->AddNumberedContacts(3, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::HttpStatus;
    Fault.Operation = u"SendRoublePacketHeader"_s;
    // An HTTP error on the packet header makes the run fall back to sending one by one; each row
    // is sent once, and no PacketID is left.
    Sandbox->InjectFault(Fault);
    Confirm();
    Mailing->StartMailing();
    // Once the fallback has happened, the run no longer reports itself as sending a packet.
    EXPECT_FALSE(Mailing->SendMessagesPacket());
    EXPECT_EQ(Sandbox->Messages().size(), 3);
    EXPECT_EQ(Store->Database.QueryValue(u"SELECT count(*) FROM Customers WHERE Sent = 1 AND NOT ToSend"_s).ToInteger(),
              3);
    EXPECT_TRUE(Store->Database.QueryValue(u"SELECT PacketID FROM Tables WHERE TableName = 'Customers'"_s).IsNull());
    EXPECT_TRUE(Interaction.Boxes.last().Text.contains(u"Отправлено сообщений: 3"_s));
}

TEST_F(MailingRunTest, SecondHolderOfTheGroupLockIsRefused)
{
    Store->AddNumberedContacts(1, u"Ира"_s);
    PrepareTotals(TOperatorSandbox::DemoTariff());
    {
        // Locks are per group name and per folder, so the other two acquisitions succeed while
        // Held exists.
        std::unique_ptr<TGroupLock> Held = AcquireGroupLock(u"Customers"_s, FLockFolder.path());
        ASSERT_TRUE(Held);
        // Another group, or the same group of another database folder, may run.
        EXPECT_TRUE(AcquireGroupLock(u"Table1"_s, FLockFolder.path()));
        EXPECT_TRUE(AcquireGroupLock(u"Customers"_s, FLockFolder.path() + u"/other"_s));
        // While another holder has the lock, the run shows only the refusal and sends nothing.
        Mailing->StartMailing();
        ASSERT_EQ(Interaction.Boxes.size(), 1);
        EXPECT_EQ(Interaction.Boxes[0].Text, u"Рассылка по этой группе уже идет в другом экземпляре программы."_s);
        EXPECT_TRUE(Sandbox->Messages().isEmpty());
    }
    Confirm();
    Mailing->StartMailing();
    EXPECT_EQ(Sandbox->Messages().size(), 1);
    // The run released its lock.
    EXPECT_TRUE(AcquireGroupLock(u"Customers"_s, FLockFolder.path()));
}

// Gives the child process its lock folder. When it is unset, the child test skips, so a normal
// test run does not block for a minute.
const char LockChildVariable[] = "PELICAST_LOCK_CHILD_FOLDER";

// Runs only inside the child process started below: takes the lock and waits to be killed.
TEST(GroupLockChild, HoldsTheLockUntilKilled)
{
    const QString Folder = qEnvironmentVariable(LockChildVariable);
    if (Folder.isEmpty())
        GTEST_SKIP() << "run by GroupLockTest only";
    const std::unique_ptr<TGroupLock> Lock = AcquireGroupLock(u"Customers"_s, Folder);
    // Prints its outcome and flushes at once, so the parent can read it through the pipe while the
    // child sleeps holding the lock.
    std::printf("%s\n", Lock ? "locked" : "refused");
    std::fflush(stdout);
    QThread::sleep(60);
}

TEST(GroupLockTest, AnotherProcessHoldsItUntilItDies)
{
    QTemporaryDir Folder;
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(LockChildVariable), Folder.path());
    Child.setProcessEnvironment(Environment);
    // Starts this same test binary, filtered to the child test only.
    Child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=GroupLockChild.*"_s});
    ASSERT_TRUE(Child.waitForStarted());
    QByteArray Output;
    // Reads the child's output until it reports an outcome, or until 30 s pass with no new output.
    while (!Output.contains("locked") && !Output.contains("refused") && Child.waitForReadyRead(30000))
        Output += Child.readAllStandardOutput();
    ASSERT_TRUE(Output.contains("locked")) << Output.toStdString();
    EXPECT_FALSE(AcquireGroupLock(u"Customers"_s, Folder.path()));
    Child.kill(); // a crash: the lock goes with the process
    Child.waitForFinished();
    // After the child is killed, the lock can be taken again without the child ever releasing it.
    EXPECT_TRUE(AcquireGroupLock(u"Customers"_s, Folder.path()));
}

TEST(RunTextsTest, RemainingTimeAndErrorLines)
{
    // The expected values fit milliseconds per contact times the contacts left: 2000 × (600 − 1) =
    // 1,198,000 ms = 19 min 58 s.
    EXPECT_EQ(RemainingTimeText(2000, 1, 600), u"До конца осталось 00:19:58"_s);
    EXPECT_EQ(RemainingTimeText(500, 1, 2), u"До конца осталось 00:00:00"_s);  // 0.5 s rounds to even 0
    EXPECT_EQ(RemainingTimeText(1500, 1, 2), u"До конца осталось 00:00:02"_s); // 1.5 s rounds to even 2
    // 3600000 × 100 ms is 100 hours; the hours field is not wrapped at 24.
    EXPECT_EQ(RemainingTimeText(3600000, 1, 101), u"До конца осталось 100:00:00"_s);
    // FirstErrorLine keeps the first line, gives an empty string for blank text, and cuts to the
    // length given: 80 characters become 75.
    EXPECT_EQ(FirstErrorLine(u"Первая\r\nВторая"_s, 75), u"Первая"_s);
    EXPECT_EQ(FirstErrorLine(u"  "_s, 75), QString());
    EXPECT_EQ(FirstErrorLine(QString(80, u'x'), 75).size(), 75);
    // Substitution is not rescanned: the first %s becomes "%s" and stays so, and "b" fills the
    // second.
    EXPECT_EQ(FormatText(u"%s и %s"_s, {u"%s"_s, u"b"_s}), u"%s и b"_s);
}

} // namespace

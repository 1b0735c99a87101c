/*
 * Exercises the scheduled mailing and the one-off message of the runs, with the sandbox operator
 * answering every call. ScheduleTest seeds two contacts whose Sent and SendError hold stale values
 * and prices the totals first, so each schedule test can check that scheduling reset those columns
 * and then sent, waited or refused. SingleSmsTest adds a TSingleSms over the fixture's context and
 * mailing run, and its tests go from filling the dialog, through checking the input, to sending
 * without writing the contact row. Results are read from the sandbox's message list, the progress
 * host's reports and run count, and the boxes the scripted interaction recorded.
 */
#include "RunsFixture.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

// The Russian locale for the formats of one test.
class TRussianLocale
{
public:
    // Changes the process-wide default locale only while the object lives. FPrevious is built
    // before the constructor body runs, so it holds the earlier default, and the destructor puts
    // that default back for the tests that follow.
    TRussianLocale() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    ~TRussianLocale() { QLocale::setDefault(FPrevious); }

private:
    QLocale FPrevious;
};

class ScheduleTest : public RunsTest
{
protected:
    void SetUp() override
    {
        RunsTest::SetUp();
        Sandbox->SetPacketsEnabled(DemoUser(), false);
        Store->Composer.SetTemplate(u"((D)), привет!"_s);
        Store->AddNumberedContacts(2, u"Ира"_s);
        // Stale values, Sent = 5 and SendError 'old' on both rows, let the tests see whether
        // scheduling reset them.
        Store->Database.Execute(u"UPDATE Customers SET Sent = 5, SendError = 'old'"_s);
        // Prices the parts at the demo tariff, as the preview page does before the send button is
        // pressed.
        PrepareTotals(TOperatorSandbox::DemoTariff());
    }
};

// 26 hours is 93600 s, more than a day, so the text shows one day plus 02:00:00. 7509 s stays
// under a day and reads 02:05:09. Exactly 86400 s is not counted as a day, and its time part is
// written as 00:00:00, not 24:00:00.
TEST_F(ScheduleTest, CountdownTexts)
{
    const TRussianLocale Russian;
    const QDateTime Now(QDate(2026, 12, 12), QTime(10, 0, 0));
    // Qt's Russian long time format writes the hours with two digits.
    EXPECT_EQ(TMailingRun::TimeToStartText(Now, Now.addSecs(26 * 3600)), u"До начала осталось 1 суток 02:00:00"_s);
    EXPECT_EQ(TMailingRun::TimeToStartText(Now, Now.addSecs(2 * 3600 + 5 * 60 + 9)), u"До начала осталось 02:05:09"_s);
    // Exactly one day is not more than one day.
    EXPECT_EQ(TMailingRun::TimeToStartText(Now, Now.addSecs(24 * 3600)), u"До начала осталось 00:00:00"_s);
    EXPECT_EQ(TMailingRun::ScheduledForText(Now), u"Рассылка запланирована на 12.12.2026 10:00:00"_s);
}

TEST_F(ScheduleTest, MomentInThePastStartsAtOnce)
{
    // The single Yes answers the confirmation box. A moment an hour in the past still goes through
    // the wait run before the mailing run, and then one message is sent for each of the two seeded
    // contacts.
    Interaction.BoxAnswers.push_back(TMsgResult::Yes);
    Mailing->ScheduleMailing(QDateTime::currentDateTime().addSecs(-3600));
    EXPECT_EQ(Sandbox->Messages().size(), 2);
    EXPECT_EQ(Progress.RunCount(), 2); // the wait, then the run
    const QList<TWorkerProgressHost::TReport> Reports = Progress.Reports();
    ASSERT_FALSE(Reports.isEmpty());
    EXPECT_TRUE(Reports.front().Msg1.startsWith(u"Рассылка запланирована на "_s));
    EXPECT_EQ(Reports.front().Title, u"Рассылка сообщений"_s);
    EXPECT_EQ(Reports.front().Max, 0); // no bar
    // The scheduled path skipped the update and account checks.
    EXPECT_EQ(Account.VersionChecks, 0);
}

TEST_F(ScheduleTest, CancelledWaitLeavesTheGroupResetAndUnsent)
{
    // Stop is pressed on the first Step report. Only one run happens, so that report comes from
    // the wait and the mailing run never starts.
    Progress.SetObserver([](const TWorkerProgressHost::TReport &Report, const std::function<void()> &PressStop) {
        if (Report.Kind == TWorkerProgressHost::TReport::TKind::Step)
            PressStop();
    });
    Interaction.BoxAnswers.push_back(TMsgResult::Yes);
    Mailing->ScheduleMailing(QDateTime::currentDateTime().addSecs(3600));
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(Progress.RunCount(), 1);
    EXPECT_EQ(Progress.LastAbortCaption(), u"Отменить"_s);
    EXPECT_EQ(Interaction.Boxes.size(), 1); // the confirmation; no summary
    // Both rows now hold Sent 0 and a null SendError instead of the seeded 5 and 'old', so the
    // reset happened before the wait, and cancelling the wait does not undo it.
    EXPECT_EQ(Store->Database.QueryValue(u"SELECT count(*) FROM Customers WHERE Sent = 0 AND SendError IS NULL"_s)
                  .ToInteger(),
              2);
    // After the cancelled wait the run is no longer marked as processing messages.
    EXPECT_FALSE(Mailing->ProcessingMessages());
}

TEST_F(ScheduleTest, ZeroBalanceIsReportedBeforeAnyWait)
{
    // A zero balance is caught before any wait. No progress run starts, and the second box, the
    // one after the confirmation, carries the error.
    Sandbox->SetBalance(DemoUser(), Currency());
    Interaction.BoxAnswers.push_back(TMsgResult::Yes);
    Mailing->ScheduleMailing(QDateTime::currentDateTime().addSecs(3600));
    EXPECT_EQ(Progress.RunCount(), 0);
    ASSERT_EQ(Interaction.Boxes.size(), 2);
    EXPECT_EQ(Interaction.Boxes[1].Text, u"Ошибка: Нулевой баланс\r\nПополните баланс и выполните рассылку."_s);
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
}

class SingleSmsTest : public RunsTest
{
protected:
    void SetUp() override
    {
        RunsTest::SetUp();
        // The single message shares the fixture's context and mailing run.
        Single = std::make_unique<TSingleSms>(*Context, *Mailing);
    }

    std::unique_ptr<TSingleSms> Single;
};

TEST_F(SingleSmsTest, DialogIsFilledWithTheSelectedContact)
{
    Store->Composer.SetTemplate(u"((D)), приглашаем Вас на распродажу - скидки до 50%!"_s);
    Store->AddContact({{u"Phone"_s, u"+79001110001"_s}, {u"FName"_s, u"Борис"_s}});
    const qint64 Anna = Store->AddContact({{u"Phone"_s, u"8 900 111-00-02"_s}, {u"FName"_s, u"Анна"_s}});
    // The contact is picked by its ID. Its phone "8 900 111-00-02" comes back as +79001110002, and
    // ((D)) in the template is replaced by the first name.
    const std::optional<TSingleSms::TDraft> Draft = Single->PrepareSingleSms(Anna);
    ASSERT_TRUE(Draft);
    EXPECT_EQ(Draft->Phone, u"+79001110002"_s);
    EXPECT_EQ(Draft->Text, u"Анна, приглашаем Вас на распродажу - скидки до 50%!"_s);

    TComposeStore Empty;
    // An empty store and no lock folder. Asking for ID 1, which this store never added, still
    // gives a draft, with both fields blank.
    TRunContext EmptyContext{Empty.Groups, Empty.Composer, *Sender, Interaction, Account, &Progress, 10, {}};
    TMailingRun EmptyMailing(EmptyContext);
    TSingleSms EmptySingle(EmptyContext, EmptyMailing);
    const std::optional<TSingleSms::TDraft> Blank = EmptySingle.PrepareSingleSms(1);
    ASSERT_TRUE(Blank);
    EXPECT_TRUE(Blank->Phone.isEmpty());
    EXPECT_TRUE(Blank->Text.isEmpty());
}

TEST_F(SingleSmsTest, InputChecks)
{
    struct TCase
    {
        QString Phone;
        QString Text;
        TSingleSms::TField Field;
        QString Message;
    };
    const QString Wrong =
        u"Номер телефона задан неверно!\r\nНомер телефона должен быть задан в виде \"+79001234567\"."_s;
    // A phone of only spaces gets the "must be given" message rather than the format message. A
    // doubled plus is cleaned and passes. A text of only spaces and line breaks counts as missing.
    const QList<TCase> Cases = {
        {u"  "_s, u"Привет"_s, TSingleSms::TField::Phone, u"Номер телефона должен быть задан!"_s},
        {u"abc"_s, u"Привет"_s, TSingleSms::TField::Phone, Wrong},
        {u"++79001234567"_s, u"Привет"_s, TSingleSms::TField::None, QString()}, // cleaned to "+7900..."
        {u"+7 (900) 123-45-67"_s, u" \r\n "_s, TSingleSms::TField::Text, u"Текст сообщения должен быть задан!"_s},
        {u"+79001234567"_s, u"Привет"_s, TSingleSms::TField::None, QString()},
    };
    for (const TCase &Case : Cases) {
        const TSingleSms::TInputError Error = TSingleSms::CheckSingleSmsInput(Case.Phone, Case.Text);
        EXPECT_EQ(Error.Field, Case.Field) << Case.Phone.toStdString();
        EXPECT_EQ(Error.Message, Case.Message) << Case.Phone.toStdString();
    }
}

TEST_F(SingleSmsTest, SendsWithoutTouchingTheContact)
{
    const qint64 Id = Store->AddContact({{u"Phone"_s, u"+79001110001"_s}, {u"Sent"_s, 4}, {u"SendError"_s, u"old"_s}});
    // The phone is sent as bare digits without the plus, and the trailing spaces and line break
    // are cut from the text. The contact row with that number keeps its Sent and SendError, and
    // the balance is read back as the demo balance minus one tariff.
    EXPECT_TRUE(Single->SendSingleSms(u"8 900 111-00-01"_s, u"Привет  \r\n"_s));
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Text, u"Привет"_s);
    EXPECT_EQ(Messages[0].Phone, u"79001110001"_s);
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text, u"Сообщение успешно отправлено."_s);
    EXPECT_EQ(Cell(Id, u"Sent"_s).ToInteger(), 4);
    EXPECT_EQ(Cell(Id, u"SendError"_s).ToString(), u"old"_s);
    EXPECT_EQ(Account.Balance, TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff());

    // A failing message is reported, and the balance is still refreshed.
    Interaction.Boxes.clear();
    // The balance is cleared first, so the check below proves it is fetched again after a send
    // that fails.
    Account.Balance = Currency::NotAvailable();
    EXPECT_FALSE(Single->SendSingleSms(u"+7900"_s, u"Привет"_s));
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_TRUE(Interaction.Boxes[0].Text.startsWith(u"Ошибка: Некорректный номер телефона получателя"_s));
    EXPECT_EQ(Account.Balance, TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff());
}

} // namespace

/*
 * Checks the SMS gateway send page and its texts against the operator sandbox. The fixture builds
 * a sender from the sandbox's deployment, a compose store whose composer the tests drive, and a
 * preview tied to that composer and a black list. Price asks the gateway for the price of one SMS
 * part with the demo credentials, so a test can inject faults or stop the sandbox between calls
 * and watch the price turn not available. The page tests fill the store, build the page through
 * tabSMSGatewaySendMessagesShow with Price as its callback, and check the header, preview and
 * cost; the text tests call CostText and TimeText directly.
 */
#include "ComposeFixture.h"
#include "compose/MessagePreview.h"
#include "tests/support/SandboxFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class SendPageTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // The base SetUp runs first; the sender is then made from the Deployment it holds.
        Sender = std::make_unique<TSender>(Deployment);
    }

    TSMSGatewayProperties DemoProperties() const
    {
        TSMSGatewayProperties Properties;
        Properties.UserName = DemoUser();
        Properties.Password = DemoPassword();
        Properties.Address = u"TESTSMS"_s;
        return Properties;
    }

    // Each call asks the gateway anew, so an injected fault or a stopped sandbox changes the very
    // next result.
    Currency Price() { return TMessageComposer::GetSMSPartPrice(*Sender, DemoProperties()); }

    std::unique_ptr<TSender> Sender;
    TComposeStore Store;
    // Members are initialised in declaration order, so Store must come before this reference into
    // it, and Composer and BlackList before Preview, which is built from both.
    TMessageComposer &Composer = Store.Composer;
    TBlackListSet BlackList;
    TMessagePreview Preview{Composer, BlackList};
};

} // namespace

TEST_F(SendPageTest, ThePriceOfOnePartIsTheGatewayTariff)
{
    EXPECT_EQ(Price(), TOperatorSandbox::DemoTariff());
    EXPECT_EQ(Sender->SenderType(), TSenderType::stUnknown); // finalised again
    // Getting the price must have reached the sandbox as a request, not come from a stored value.
    EXPECT_FALSE(Sandbox->Requests().isEmpty());
}

TEST_F(SendPageTest, AnyFailureGivesNoPrice)
{
    const struct
    {
        const char *Name;
        TSandboxFault Fault;
    } Faults[] = {
        {"server error", {TSandboxFault::TKind::HttpStatus, {}, 500}},
        {"connection dropped", {TSandboxFault::TKind::DropConnection}},
        {"empty answer", {TSandboxFault::TKind::EmptyBody}},
        {"refused by the gateway", {TSandboxFault::TKind::ResultCode, u"InvalidCredentials"_s}},
    };
    for (const auto &Case : Faults) {
        SCOPED_TRACE(Case.Name);
        // Dropping the previous case's fault means each case fails only through its own fault.
        Sandbox->ClearFaults();
        TSandboxFault Fault = Case.Fault;
        Fault.Count = 100; // also any retry
        Sandbox->InjectFault(Fault);
        EXPECT_EQ(Price(), Currency::NotAvailable());
        EXPECT_EQ(Sender->SenderType(), TSenderType::stUnknown);
    }
    // With the faults cleared, the wrong-password call fails only on its credentials.
    Sandbox->ClearFaults();

    TSMSGatewayProperties WrongPassword = DemoProperties();
    WrongPassword.Password = u"wrong"_s;
    EXPECT_EQ(TMessageComposer::GetSMSPartPrice(*Sender, WrongPassword), Currency::NotAvailable());

    // Once stopped, nothing answers, and the price is not available either.
    Sandbox->Stop();
    EXPECT_EQ(Price(), Currency::NotAvailable());
}

TEST_F(SendPageTest, ThePageShowsTheGroupThePreviewAndTheCost)
{
    Composer.SetTemplate(u"((D)), привет!((F))"_s);
    // The Sent values are used by the later filter "Sent = 0", which keeps Anna, Boris and Galina.
    Store.AddContact({{u"Phone"_s, u"+79000000001"_s}, {u"FName"_s, u"Анна"_s}, {u"Sent"_s, 0}});
    Store.AddContact(
        {{u"Phone"_s, u"+79000000002"_s}, {u"FName"_s, u"Борис"_s}, {u"Notes"_s, QString(70, u'я')}, {u"Sent"_s, 0}});
    Store.AddContact({{u"Phone"_s, u"+79000000003"_s}, {u"FName"_s, u"Вера"_s}, {u"Sent"_s, 1}});
    Store.AddContact({{u"Phone"_s, u"+79000000004"_s}, {u"FName"_s, u"Галина"_s}, {u"Sent"_s, 0}});
    // Galina still counts as a contact in the header, but her message is left out of the parts
    // count.
    Store.AddToBlackList(u"+79000000004"_s);
    // Starting from page 3 shows that building the page moves the preview back to page 0.
    Preview.SetMessagePreviewPageNo(3);

    const TSendPage Page = Composer.tabSMSGatewaySendMessagesShow(
        Preview, BlackList, [this] { return Price(); }, Sender->PacketSendingSupported(TSenderType::stSMSGateway),
        u"TESTSMS"_s);
    EXPECT_EQ(Page.Header.Page.Heading, u"Проверка и рассылка сообщений"_s);
    EXPECT_EQ(Page.Header.Page.Description, u"Проверьте, все ли в порядке.\r\nЕсли все правильно, нажмите кнопку "
                                            u"\"Разослать\", чтобы начать рассылку."_s);
    EXPECT_EQ(Page.Header.GroupLine, u"Группа: Группа 1"_s);
    EXPECT_TRUE(Page.Header.FilterLine.isEmpty());
    EXPECT_EQ(Page.Header.ContactsLine, u"Контактов: 4"_s);
    EXPECT_EQ(Page.Header.SenderLine, u"От кого: TESTSMS"_s);
    EXPECT_TRUE(Page.Header.SendEnabled);
    EXPECT_EQ(Preview.MessagePreviewPageNo(), 0);
    EXPECT_EQ(Page.Preview.Heading, u"Полный текст всех сообщений (1 - 4)"_s);
    EXPECT_EQ(Page.Preview.Lines.size(), 4);
    // 1 + 2 + 1 parts; the black-listed contact is not counted.
    EXPECT_EQ(Page.Cost.PartsCount, 4);
    EXPECT_EQ(Composer.SMSPartsCount(), 4);
    EXPECT_EQ(Composer.SMSPartPrice(), TOperatorSandbox::DemoTariff());
    // 4 parts at the demo tariff of 2,50 give 10,00.
    EXPECT_EQ(Page.Cost.CostText,
              u"После отправки сообщений с баланса будет списано: 10,00 руб. (4 СМС x 2,50 руб.)"_s);
    EXPECT_TRUE(Page.Cost.TimeText.isEmpty()); // four messages leave in no time

    Store.Groups.ApplyFilter(QString(), u"Sent = 0"_s, u"Не отправлены"_s);
    // The stopped sandbox makes the price callback return not available, so the cost line takes
    // its tariff form.
    Sandbox->Stop();
    const TSendPage Filtered = Composer.tabSMSGatewaySendMessagesShow(
        Preview, BlackList, [this] { return Price(); }, true, u"Магазин"_s);
    EXPECT_EQ(Filtered.Header.FilterLine, u"Не отправлены"_s);
    // The filter leaves three contacts; their parts are Anna 1 plus Boris 2, Galina being
    // black-listed, which gives the "3 СМС".
    EXPECT_EQ(Filtered.Header.ContactsLine, u"Контактов: 3"_s);
    EXPECT_EQ(Filtered.Header.SenderLine, u"От кого: Магазин"_s);
    // Building the page stores the price the callback returned, here not available.
    EXPECT_EQ(Composer.SMSPartPrice(), Currency::NotAvailable());
    EXPECT_EQ(Filtered.Cost.CostText, u"После отправки сообщений с баланса будет списано: 3 СМС по тарифу"_s);
}

// With no contacts the send button is off, the preview heading has no range and the cost is 0
// parts times the given price.
TEST_F(SendPageTest, AnEmptyGroupCannotBeSent)
{
    const TSendPage Page = Composer.tabSMSGatewaySendMessagesShow(
        Preview, BlackList, [] { return Currency::FromUnits(25000); }, true, u"TESTSMS"_s);
    EXPECT_EQ(Page.Header.ContactsLine, u"Контактов: 0"_s);
    EXPECT_FALSE(Page.Header.SendEnabled);
    EXPECT_EQ(Page.Preview.Heading, u"Полный текст всех сообщений"_s);
    EXPECT_EQ(Page.Cost.CostText, u"После отправки сообщений с баланса будет списано: 0,00 руб. (0 СМС x 2,50 руб.)"_s);
    EXPECT_TRUE(Page.Cost.TimeText.isEmpty());
}

// The total is worked from exact units, not from the rounded unit price: 3 × 0,3333 = 0,9999 shows
// as 1,00, while the unit price itself shows as 0,33. A default Currency costs nothing, and a
// not-available price gives the tariff form without an amount.
TEST(SendPageTextsTest, TheCostLineHasTwoForms)
{
    const struct
    {
        int Parts;
        Currency Price;
        QString Expected;
    } Cases[] = {
        {3, Currency::FromUnits(25000),
         u"После отправки сообщений с баланса будет списано: 7,50 руб. (3 СМС x 2,50 руб.)"_s},
        {3, Currency::FromUnits(3333),
         u"После отправки сообщений с баланса будет списано: 1,00 руб. (3 СМС x 0,33 руб.)"_s},
        {7, Currency(), u"После отправки сообщений с баланса будет списано: 0,00 руб. (7 СМС x 0,00 руб.)"_s},
        {100000, Currency::FromUnits(12345),
         u"После отправки сообщений с баланса будет списано: 123450,00 руб. (100000 СМС x 1,23 руб.)"_s},
        {5, Currency::NotAvailable(), u"После отправки сообщений с баланса будет списано: 5 СМС по тарифу"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Expected.toStdString());
        EXPECT_EQ(TMessageComposer::CostText(Case.Parts, Case.Price), Case.Expected);
    }
}

// The expectations fit 3000 messages a minute, shown only above ten minutes: 35000 is 11.67, shown
// as 12; 31501 is just over 10.5 and gives 11; 1000000 gives 333. Without packet sending, or with
// no rows, there is no line.
TEST(SendPageTextsTest, TheTimeLineAppearsBeyondTenMinutesOfPacketSending)
{
    const auto Minutes = [](int Count) -> QString {
        return u"Хотя пакет сообщений будет передан быстро, отправка сообщений займет примерно "_s +
               QString::number(Count) + u" мин с момента окончания передачи пакета."_s;
    };
    const struct
    {
        bool PacketSendingSupported;
        qint64 Rows;
        QString Expected;
    } Cases[] = {
        {true, 35000, Minutes(12)}, {true, 31500, QString()}, // 10.5 rounds to 10
        {true, 31501, Minutes(11)}, {true, 1000000, Minutes(333)}, {false, 35000, QString()}, {true, 0, QString()},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Rows);
        EXPECT_EQ(TMessageComposer::TimeText(Case.PacketSendingSupported, Case.Rows), Case.Expected);
    }
}

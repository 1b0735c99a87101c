#include "sandbox/OperatorSandbox.h"
#include "tests/sandbox/SoapTestClient.h"

#include <QElapsedTimer>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Demo = QString::fromLatin1(TOperatorSandbox::DemoUserName);
const QString DemoPassword = QString::fromLatin1(TOperatorSandbox::DemoPassword);
const QString Phone = u"79001234567"_s;

class OperatorSandboxTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSandbox({}); }

    void StartSandbox(const TSandboxOptions &Options)
    {
        Client.reset();
        Sandbox = std::make_unique<TOperatorSandbox>(Options);
        Sandbox->AddDemoAccount();
        ASSERT_TRUE(Sandbox->Start()) << Sandbox->ErrorText().toStdString();
        Client = std::make_unique<TSoapTestClient>(Sandbox->BaseUrl(), Sandbox->Namespace());
    }

    Currency DemoBalance() const { return Sandbox->Account(Demo)->Balance; }
    TSoapTestClient::TAnswer SendDemo(const QString &Text, const QString &Sender = u"TESTSMS"_s, bool IsFlash = false)
    {
        return Client->Send(Demo, DemoPassword, Phone, Text, Sender, IsFlash);
    }

    std::unique_ptr<TOperatorSandbox> Sandbox;
    std::unique_ptr<TSoapTestClient> Client;
};

TEST_F(OperatorSandboxTest, BalanceAnswerIsShapedAsTheServiceAnswers)
{
    const TSoapTestClient::TAnswer Answer = Client->Call(u"GetRoubleBalance"_s, Demo, DemoPassword);
    ASSERT_TRUE(Answer.Arrived());
    EXPECT_EQ(Answer.Status, 200);
    EXPECT_EQ(Answer.Body, "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><GetRoubleBalanceResponse "
                           "xmlns=\"http://sandbox.pelicast.invalid/sms/\"><GetRoubleBalanceResult><Result>OK</Result>"
                           "<RoubleBalance>500.0000</RoubleBalance></GetRoubleBalanceResult></GetRoubleBalanceResponse>"
                           "</soap:Body></soap:Envelope>");
}

TEST_F(OperatorSandboxTest, AnswersCarryTheXmlContentType)
{
    const httplib::Result Result = Client->Http().Post(
        "/SMSWebService.asmx", {{"SOAPAction", QString(Sandbox->Namespace() + u"GetTariff").toStdString()}},
        Client->Envelope(u"GetTariff"_s, {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}}),
        "text/xml; charset=utf-8");
    ASSERT_TRUE(Result);
    EXPECT_EQ(Result->get_header_value("Content-Type"), "text/xml; charset=utf-8");
}

TEST_F(OperatorSandboxTest, TariffAndBalanceFollowTheAccount)
{
    TSandboxAccount Account;
    Account.UserName = u"shop"_s;
    Account.Password = u"p&ss<word>"_s;
    Account.Balance = *Currency::FromDecimalText(u"12.5"_s);
    Account.Tariff = *Currency::FromDecimalText(u"0.35"_s);
    Sandbox->AddAccount(Account);

    const TSoapTestClient::TAnswer Balance = Client->Call(u"GetRoubleBalance"_s, Account.UserName, Account.Password);
    EXPECT_EQ(Balance.Result(), u"OK");
    EXPECT_EQ(Balance.Field(u"RoubleBalance"_s), u"12.5000");
    const TSoapTestClient::TAnswer Tariff = Client->Call(u"GetTariff"_s, Account.UserName, Account.Password);
    EXPECT_EQ(Tariff.Result(), u"OK");
    EXPECT_EQ(Tariff.Field(u"SegmentPrice"_s), u"0.3500");
    EXPECT_EQ(Client->Call(u"GetTariff"_s, Demo, DemoPassword).Field(u"SegmentPrice"_s), u"2.5000");
}

TEST_F(OperatorSandboxTest, AddressListStartsWithTestSmsAndIsEscaped)
{
    Sandbox->ApproveAddress(Demo, u"A&B"_s);
    Sandbox->ApproveAddress(Demo, u"Shop"_s);
    const TSoapTestClient::TAnswer Answer = Client->Call(u"GetSenderAddresses"_s, Demo, DemoPassword);
    EXPECT_EQ(Answer.Result(), u"OK");
    EXPECT_EQ(Answer.Field(u"Addresses"_s), u"<string>TESTSMS</string><string>A&amp;B</string><string>Shop</string>");
}

TEST_F(OperatorSandboxTest, SentMessageIsRecordedDebitedAndDelivered)
{
    const QString Text = u"<b>&\"' Привет"_s;
    const TSoapTestClient::TAnswer Answer = Client->Send(Demo, DemoPassword, Phone, Text, u"TESTSMS"_s, true, 90);
    ASSERT_EQ(Answer.Result(), u"OK") << Answer.Body;
    EXPECT_EQ(Answer.Field(u"SegmentsNumber"_s), u"1");
    const QString MessageID = Answer.Field(u"MessageID"_s);
    EXPECT_FALSE(MessageID.isEmpty());
    EXPECT_EQ(DemoBalance(), TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff());

    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].MessageID, MessageID);
    EXPECT_EQ(Messages[0].UserName, Demo);
    EXPECT_EQ(Messages[0].Phone, Phone);
    EXPECT_EQ(Messages[0].Sender, u"TESTSMS");
    EXPECT_EQ(Messages[0].Text, Text);
    EXPECT_TRUE(Messages[0].IsFlash);
    EXPECT_EQ(Messages[0].LifeTimeMinutes, 90);
    EXPECT_EQ(Messages[0].Segments, 1);
    EXPECT_TRUE(Messages[0].SentAt.isValid());

    const TSoapTestClient::TAnswer Status =
        Client->Call(u"GetMessageStatus"_s, Demo, DemoPassword, {{u"messageID"_s, MessageID}});
    EXPECT_EQ(Status.Result(), u"OK");
    EXPECT_EQ(Status.Field(u"MessageStatus"_s), u"Delivered");

    // A second message gets an identifier of its own.
    const TSoapTestClient::TAnswer Second = SendDemo(u"again"_s);
    ASSERT_EQ(Second.Result(), u"OK");
    EXPECT_NE(Second.Field(u"MessageID"_s), MessageID);
}

TEST_F(OperatorSandboxTest, NumericCharacterReferencesAreRead)
{
    const TSoapTestClient::TAnswer Answer =
        Client->Call(u"SendRoubleMessage"_s, Demo, DemoPassword,
                     {{u"isFlash"_s, u"false"_s},
                      {u"lifeTime"_s, u"60"_s},
                      {u"destNumber"_s, Phone},
                      {u"senderAddr"_s, u"TESTSMS"_s},
                      {u"text"_s, u"&#1055;&#x440;&#1080;&#x432;&#1077;&#x442; &amp;"_s}});
    ASSERT_EQ(Answer.Result(), u"OK") << Answer.Body;
    EXPECT_EQ(Sandbox->Messages().value(0).Text, u"Привет &");
}

TEST_F(OperatorSandboxTest, DeliveryStateFollowsDelayAndUndeliverablePhones)
{
    Sandbox->SetUndeliverable(u"+79007654321"_s);
    const TSoapTestClient::TAnswer ToGood = SendDemo(u"one"_s);
    const TSoapTestClient::TAnswer ToBad = Client->Send(Demo, DemoPassword, u"79007654321"_s, u"two"_s);
    const auto Status = [&](const TSoapTestClient::TAnswer &Sent) {
        return Client->Call(u"GetMessageStatus"_s, Demo, DemoPassword, {{u"messageID"_s, Sent.Field(u"MessageID"_s)}})
            .Field(u"MessageStatus"_s);
    };
    EXPECT_EQ(Status(ToGood), u"Delivered");
    EXPECT_EQ(Status(ToBad), u"Undelivered");
    EXPECT_EQ(Sandbox->MessageState(ToBad.Field(u"MessageID"_s)), u"Undelivered");

    Sandbox->SetDeliveryDelay(std::chrono::hours(1));
    EXPECT_EQ(Status(ToGood), u"Enqueued");
    EXPECT_EQ(Status(ToBad), u"Enqueued");
    EXPECT_EQ(Sandbox->MessageState(ToGood.Field(u"MessageID"_s)), u"Enqueued");
}

TEST_F(OperatorSandboxTest, StatusOfAnUnknownOrForeignMessageIsAnError)
{
    TSandboxAccount Other;
    Other.UserName = u"other"_s;
    Other.Password = u"pw"_s;
    Other.Balance = Currency::FromInteger(10);
    Other.Tariff = Currency::FromInteger(1);
    Sandbox->AddAccount(Other);
    const QString Foreign = Client->Send(u"other"_s, u"pw"_s, Phone, u"hi"_s).Field(u"MessageID"_s);
    ASSERT_FALSE(Foreign.isEmpty());

    for (const QString &MessageID : {Foreign, u"00000000-0000-0000-0000-000000000000"_s, QString()}) {
        const TSoapTestClient::TAnswer Answer =
            Client->Call(u"GetMessageStatus"_s, Demo, DemoPassword, {{u"messageID"_s, MessageID}});
        EXPECT_EQ(Answer.Result(), u"Error") << MessageID.toStdString();
        EXPECT_TRUE(Answer.Field(u"MessageStatus"_s).isNull());
    }
}

// Every operation checks the credentials and the account state first.
TEST_F(OperatorSandboxTest, EveryOperationChecksCredentialsAndAccountState)
{
    const QStringList Operations = {u"GetSenderAddresses"_s, u"AddSenderAddressWithModeration"_s,
                                    u"GetRoubleBalance"_s,   u"GetTariff"_s,
                                    u"SendRoubleMessage"_s,  u"GetMessageStatus"_s};
    for (const QString &Operation : Operations) {
        SCOPED_TRACE(Operation.toStdString());
        EXPECT_EQ(Client->Call(Operation, u"nobody"_s, DemoPassword).Result(), u"InvalidCredentials");
        EXPECT_EQ(Client->Call(Operation, Demo, u"DEMO"_s).Result(), u"InvalidCredentials");
        Sandbox->SetEnabled(Demo, false);
        EXPECT_EQ(Client->Call(Operation, Demo, DemoPassword).Result(), u"UserDisabled");
        Sandbox->SetEnabled(Demo, true);
    }
}

TEST_F(OperatorSandboxTest, RefusedAnswersKeepNumberFieldsAndDropTextFields)
{
    const TSoapTestClient::TAnswer Send = Client->Send(Demo, u"wrong"_s, Phone, u"hi"_s);
    EXPECT_EQ(Send.Result(), u"InvalidCredentials");
    EXPECT_EQ(Send.Field(u"SegmentsNumber"_s), u"0");
    EXPECT_TRUE(Send.Field(u"MessageID"_s).isNull());
    EXPECT_EQ(Client->Call(u"GetRoubleBalance"_s, Demo, u"wrong"_s).Field(u"RoubleBalance"_s), u"0");
    EXPECT_TRUE(Client->Call(u"GetSenderAddresses"_s, Demo, u"wrong"_s).Field(u"Addresses"_s).isNull());
}

// One row per refusal: how the account and the message are set up, and the code the service answers. Rows
// with two problems at once pin the order of the checks.
struct TRefusalCase
{
    const char *Situation;
    std::function<void(TOperatorSandbox &)> Prepare;
    QString UserName = Demo;
    QString Password = DemoPassword;
    QString Phone = u"79001234567"_s;
    QString Text = u"Hello"_s;
    QString Sender = u"TESTSMS"_s;
    bool IsFlash = false;
    QString Expected;
};

void PrintTo(const TRefusalCase &Case, std::ostream *Stream)
{
    *Stream << Case.Situation;
}

const QString Latin1531 = QString(1531, u'a'); // 11 parts
const QString Latin161 = QString(161, u'a');   // 2 parts
const auto NoPreparation = [](TOperatorSandbox &) {};
const auto Disable = [](TOperatorSandbox &Sandbox) { Sandbox.SetEnabled(Demo, false); };
const auto BlockSpam = [](TOperatorSandbox &Sandbox) { Sandbox.SetBlockedWords({u"spam"_s}); };
const auto LowBalance = [](TOperatorSandbox &Sandbox) {
    Sandbox.SetBalance(Demo, TOperatorSandbox::DemoTariff() * 2 - Currency::FromUnits(1));
};

const TRefusalCase RefusalCases[] = {
    {.Situation = "unknown user",
     .Prepare = NoPreparation,
     .UserName = u"nobody"_s,
     .Expected = u"InvalidCredentials"_s},
    {.Situation = "wrong password",
     .Prepare = NoPreparation,
     .Password = u"Demo"_s,
     .Expected = u"InvalidCredentials"_s},
    {.Situation = "disabled account with a wrong sender",
     .Prepare = Disable,
     .Sender = u"Nope"_s,
     .Expected = u"UserDisabled"_s},
    {.Situation = "sender not permitted, empty text",
     .Prepare = NoPreparation,
     .Text = QString(),
     .Sender = u"Nope"_s,
     .Expected = u"InvalidSenderAddress"_s},
    {.Situation = "sender still in moderation",
     .Prepare =
         [](TOperatorSandbox &Sandbox) {
             TSandboxAccount Account = *Sandbox.Account(Demo);
             Account.PendingAddresses = {u"Shop"_s};
             Sandbox.AddAccount(Account);
         },
     .Sender = u"Shop"_s,
     .Expected = u"InvalidSenderAddress"_s},
    {.Situation = "blank text, short phone",
     .Prepare = NoPreparation,
     .Phone = u"7900"_s,
     .Text = u" \n\t "_s,
     .Expected = u"EmptyMessage"_s},
    {.Situation = "ten-digit phone with a blocked word",
     .Prepare = BlockSpam,
     .Phone = u"9001234567"_s,
     .Text = u"spam"_s,
     .Expected = u"InvalidReceiverAddress"_s},
    {.Situation = "fourteen-digit phone",
     .Prepare = NoPreparation,
     .Phone = u"79001234567890"_s,
     .Expected = u"InvalidReceiverAddress"_s},
    {.Situation = "phone with a plus",
     .Prepare = NoPreparation,
     .Phone = u"+79001234567"_s,
     .Expected = u"InvalidReceiverAddress"_s},
    {.Situation = "blocked word in another case, too long",
     .Prepare = BlockSpam,
     .Text = Latin1531 + u" SpAm"_s,
     .Expected = u"MessageBlocked"_s},
    {.Situation = "eleven parts as a flash message",
     .Prepare = NoPreparation,
     .Text = Latin1531,
     .IsFlash = true,
     .Expected = u"TooLongMessage"_s},
    {.Situation = "two-part flash message with a low balance",
     .Prepare = LowBalance,
     .Text = Latin161,
     .IsFlash = true,
     .Expected = u"InvalidFlashMessage"_s},
    {.Situation = "balance one unit short of two parts",
     .Prepare = LowBalance,
     .Text = Latin161,
     .Expected = u"InvalidBalance"_s},
};

class SendRefusalTest : public OperatorSandboxTest, public ::testing::WithParamInterface<TRefusalCase>
{
};

TEST_P(SendRefusalTest, AnswersTheCodeAndChargesNothing)
{
    const TRefusalCase &Case = GetParam();
    Case.Prepare(*Sandbox);
    const Currency BalanceBefore = DemoBalance();
    const TSoapTestClient::TAnswer Answer =
        Client->Send(Case.UserName, Case.Password, Case.Phone, Case.Text, Case.Sender, Case.IsFlash);
    ASSERT_TRUE(Answer.Arrived());
    EXPECT_EQ(Answer.Status, 200);
    EXPECT_EQ(Answer.Result(), Case.Expected) << Answer.Body;
    EXPECT_EQ(DemoBalance(), BalanceBefore);
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sandbox, SendRefusalTest, ::testing::ValuesIn(RefusalCases));

TEST_F(OperatorSandboxTest, BalanceOfExactlyThePriceIsEnough)
{
    Sandbox->SetBalance(Demo, TOperatorSandbox::DemoTariff() * 2);
    EXPECT_EQ(SendDemo(Latin161).Result(), u"OK");
    EXPECT_EQ(DemoBalance(), Currency());
    EXPECT_EQ(SendDemo(u"one more"_s).Result(), u"InvalidBalance");
}

struct TPartsCase
{
    const char *Name;
    QString Text;
    int Parts;
};

const TPartsCase PartsCases[] = {
    {"160 Latin", QString(160, u'a'), 1},
    {"161 Latin", QString(161, u'a'), 2},
    {"306 Latin", QString(306, u'a'), 2},
    {"307 Latin", QString(307, u'a'), 3},
    {"70 Cyrillic", QString(70, u'ж'), 1},
    {"71 Cyrillic", QString(71, u'ж'), 2},
    {"70 Latin with a brace", QString(69, u'a') + u'{', 1},
    {"160 Latin with a tilde", QString(159, u'a') + u'~', 3},
    {"1530 Latin", QString(1530, u'a'), 10},
};

TEST_F(OperatorSandboxTest, PartsAreCountedAndCharged)
{
    for (const TPartsCase &Case : PartsCases) {
        SCOPED_TRACE(Case.Name);
        const Currency Before = DemoBalance();
        const TSoapTestClient::TAnswer Answer = SendDemo(Case.Text);
        ASSERT_EQ(Answer.Result(), u"OK") << Answer.Body;
        EXPECT_EQ(Answer.Field(u"SegmentsNumber"_s), QString::number(Case.Parts));
        EXPECT_EQ(DemoBalance(), Before - TOperatorSandbox::DemoTariff() * Case.Parts);
        EXPECT_EQ(Sandbox->Messages().last().Segments, Case.Parts);
    }
}

TEST_F(OperatorSandboxTest, MaxSegmentsIsTheLimit)
{
    TSandboxOptions Options;
    Options.MaxSegments = 2;
    StartSandbox(Options);
    EXPECT_EQ(SendDemo(QString(306, u'a')).Result(), u"OK");
    EXPECT_EQ(SendDemo(QString(307, u'a')).Result(), u"TooLongMessage");
}

TEST_F(OperatorSandboxTest, NewSenderAddressGoesThroughModeration)
{
    const auto Add = [&](const QString &Address) {
        return Client
            ->Call(u"AddSenderAddressWithModeration"_s, Demo, DemoPassword,
                   {{u"address"_s, TSoapTestClient::Escape(Address)}})
            .Result();
    };
    const auto Listed = [&] { return Client->Call(u"GetSenderAddresses"_s, Demo, DemoPassword).Field(u"Addresses"_s); };

    EXPECT_EQ(Add(u"Shop&Co"_s), u"OK");
    EXPECT_EQ(Sandbox->Account(Demo)->PendingAddresses, QStringList{u"Shop&Co"_s});
    EXPECT_EQ(Listed(), u"<string>TESTSMS</string>");
    EXPECT_EQ(SendDemo(u"hi"_s, u"Shop&Co"_s).Result(), u"InvalidSenderAddress");
    EXPECT_EQ(Add(u"SHOP&CO"_s), u"DuplicateSenderAddress");
    EXPECT_EQ(Add(u"testsms"_s), u"DuplicateSenderAddress");

    Sandbox->ApproveAddress(Demo, u"Shop&Co"_s);
    EXPECT_TRUE(Sandbox->Account(Demo)->PendingAddresses.isEmpty());
    EXPECT_EQ(Listed(), u"<string>TESTSMS</string><string>Shop&amp;Co</string>");
    EXPECT_EQ(Add(u"shop&co"_s), u"DuplicateSenderAddress");
    const TSoapTestClient::TAnswer Sent = SendDemo(u"hi"_s, u"Shop&Co"_s);
    EXPECT_EQ(Sent.Result(), u"OK");
    EXPECT_EQ(Sandbox->Messages().value(0).Sender, u"Shop&Co");
}

struct TAddressCase
{
    QString Address;
    QString Expected;
};

TEST_F(OperatorSandboxTest, SenderAddressFormIsChecked)
{
    const TAddressCase Cases[] = {
        {u"ABCDEFGHIJK"_s, u"OK"_s},                  // 11 characters
        {u"ABCDEFGHIJKL"_s, u"WrongSenderAddress"_s}, // 12
        {u"Shop-1.ru"_s, u"OK"_s},
        {u"123456789012345"_s, u"OK"_s}, // 15 digits
        {u"1234567890123456"_s, u"WrongSenderAddress"_s},
        {u"12-34"_s, u"WrongSenderAddress"_s}, // no letter
        {u"Магазин"_s, u"WrongSenderAddress"_s},
        {u"Shop#1"_s, u"WrongSenderAddress"_s},
        {QString(), u"WrongSenderAddress"_s},
    };
    for (const TAddressCase &Case : Cases) {
        const TSoapTestClient::TAnswer Answer =
            Client->Call(u"AddSenderAddressWithModeration"_s, Demo, DemoPassword, {{u"address"_s, Case.Address}});
        EXPECT_EQ(Answer.Result(), Case.Expected) << Case.Address.toStdString();
    }
}

// Requests the service cannot read end in a SOAP fault with status 500.
struct TBadRequestCase
{
    const char *Situation;
    std::string Body;
    httplib::Headers Headers;
    const char *ContentType = "text/xml; charset=utf-8";
};

TEST_F(OperatorSandboxTest, UnreadableRequestsGetASoapFault)
{
    const QString Ns = Sandbox->Namespace();
    const TSoapTestClient::TFields Credentials = {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}};
    const std::string Balance = Client->Envelope(u"GetRoubleBalance"_s, Credentials);
    const httplib::Headers BalanceAction = {{"SOAPAction", QString(Ns + u"GetRoubleBalance").toStdString()}};
    const std::string ForeignNamespace =
        TSoapTestClient(Sandbox->BaseUrl(), u"http://other.invalid/"_s).Envelope(u"GetRoubleBalance"_s, Credentials);
    std::string BadFlash = Client->Envelope(u"SendRoubleMessage"_s, {{u"userName"_s, Demo},
                                                                     {u"password"_s, DemoPassword},
                                                                     {u"isFlash"_s, u"yes"_s},
                                                                     {u"lifeTime"_s, u"60"_s},
                                                                     {u"destNumber"_s, Phone},
                                                                     {u"senderAddr"_s, u"TESTSMS"_s},
                                                                     {u"text"_s, u"hi"_s}});
    const TBadRequestCase Cases[] = {
        {"empty body", std::string(), BalanceAction},
        {"not XML", "hello", BalanceAction},
        {"broken XML", Balance.substr(0, Balance.size() - 5), BalanceAction},
        {"not an envelope", "<?xml version=\"1.0\"?><Envelope><Body/></Envelope>", BalanceAction},
        {"no SOAPAction", Balance, {}},
        {"SOAPAction of another operation", Balance, {{"SOAPAction", QString(Ns + u"GetTariff").toStdString()}}},
        {"SOAPAction without the namespace", Balance, {{"SOAPAction", "GetRoubleBalance"}}},
        {"unknown operation",
         Client->Envelope(u"GetEuroBalance"_s, Credentials),
         {{"SOAPAction", QString(Ns + u"GetEuroBalance").toStdString()}}},
        {"operation in another namespace", ForeignNamespace, BalanceAction},
        {"isFlash not a boolean", BadFlash, {{"SOAPAction", QString(Ns + u"SendRoubleMessage").toStdString()}}},
        {"form instead of XML", "userName=demo&password=demo", BalanceAction, "application/x-www-form-urlencoded"},
    };
    for (const TBadRequestCase &Case : Cases) {
        SCOPED_TRACE(Case.Situation);
        const TSoapTestClient::TAnswer Answer = Client->Post(Case.Body, Case.Headers, Case.ContentType);
        ASSERT_TRUE(Answer.Arrived());
        EXPECT_EQ(Answer.Status, 500);
        EXPECT_NE(Answer.Body.find("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>"), std::string::npos)
            << Answer.Body;
        EXPECT_TRUE(Answer.Result().isNull());
    }
    EXPECT_EQ(DemoBalance(), TOperatorSandbox::DemoBalance());
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
}

TEST_F(OperatorSandboxTest, SoapActionMayBeQuotedOrNot)
{
    const std::string Body = Client->Envelope(u"GetTariff"_s, {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}});
    const std::string Action = QString(Sandbox->Namespace() + u"GetTariff").toStdString();
    for (const std::string &Value : {Action, '"' + Action + '"'}) {
        const TSoapTestClient::TAnswer Answer = Client->Post(Body, {{"SOAPAction", Value}});
        EXPECT_EQ(Answer.Status, 200) << Value;
        EXPECT_EQ(Answer.Result(), u"OK") << Value;
    }
}

TEST_F(OperatorSandboxTest, OtherPathsAreNotFound)
{
    const httplib::Result Post = Client->Http().Post("/Other.asmx", "x", "text/xml");
    ASSERT_TRUE(Post);
    EXPECT_EQ(Post->status, 404);
    const httplib::Result Get = Client->Http().Get("/");
    ASSERT_TRUE(Get);
    EXPECT_EQ(Get->status, 404);
}

TEST_F(OperatorSandboxTest, RequestsAreRecordedWithTheirConnection)
{
    const TSoapTestClient::TAnswer First = Client->Call(u"GetTariff"_s, Demo, DemoPassword);
    const TSoapTestClient::TAnswer Second = Client->Call(u"GetRoubleBalance"_s, Demo, DemoPassword);
    TSoapTestClient Other(Sandbox->BaseUrl(), Sandbox->Namespace());
    Other.Post("not xml", {});
    const httplib::Result Missing = Client->Http().Get("/favicon.ico");

    const QList<TRecordedRequest> Requests = Sandbox->Requests();
    ASSERT_EQ(Requests.size(), 4);
    EXPECT_EQ(Requests[0].Method, u"POST");
    EXPECT_EQ(Requests[0].Path, u"/SMSWebService.asmx");
    EXPECT_EQ(Requests[0].Operation, u"GetTariff");
    EXPECT_EQ(Requests[0].Header("soapaction"), QByteArray('"' + (Sandbox->Namespace() + u"GetTariff").toUtf8() + '"'));
    EXPECT_EQ(Requests[0].Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_TRUE(Requests[0].Header("REMOTE_ADDR").isEmpty()); // only what the client sent
    EXPECT_EQ(Requests[0].Body, QByteArray::fromStdString(Client->Envelope(
                                    u"GetTariff"_s, {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}})));
    EXPECT_EQ(Requests[1].Operation, u"GetRoubleBalance");
    EXPECT_TRUE(Requests[2].Operation.isEmpty());
    EXPECT_EQ(Requests[3].Method, u"GET");
    EXPECT_EQ(Requests[3].Path, u"/favicon.ico");

    // One kept-alive connection for the first client, another one for the second.
    EXPECT_GT(Requests[0].RemotePort, 0);
    EXPECT_EQ(Requests[1].RemotePort, Requests[0].RemotePort);
    EXPECT_EQ(Requests[3].RemotePort, Requests[0].RemotePort);
    EXPECT_NE(Requests[2].RemotePort, Requests[0].RemotePort);

    Sandbox->ClearRequests();
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
}

TEST_F(OperatorSandboxTest, ResultCodeFaultHitsOnlyItsOperationAndCount)
{
    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::ResultCode;
    Fault.ResultCode = u"DatabaseOffline"_s;
    Fault.Operation = u"SendRoubleMessage"_s;
    Fault.Count = 2;
    Sandbox->InjectFault(Fault);

    EXPECT_EQ(Client->Call(u"GetRoubleBalance"_s, Demo, DemoPassword).Result(), u"OK");
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        const TSoapTestClient::TAnswer Faulty = SendDemo(u"hi"_s);
        EXPECT_EQ(Faulty.Status, 200);
        EXPECT_EQ(Faulty.Result(), u"DatabaseOffline");
        EXPECT_NE(Faulty.Body.find("<SendRoubleMessageResponse xmlns=\""), std::string::npos);
    }
    EXPECT_EQ(DemoBalance(), TOperatorSandbox::DemoBalance());
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(SendDemo(u"hi"_s).Result(), u"OK");
}

TEST_F(OperatorSandboxTest, HttpStatusFaultAnswersWithASoapFault)
{
    Sandbox->InjectFault({.Kind = TSandboxFault::TKind::HttpStatus, .HttpStatus = 503});
    const TSoapTestClient::TAnswer Faulty = Client->Call(u"GetTariff"_s, Demo, DemoPassword);
    ASSERT_TRUE(Faulty.Arrived());
    EXPECT_EQ(Faulty.Status, 503);
    EXPECT_NE(Faulty.Body.find("<soap:Fault>"), std::string::npos);
    EXPECT_TRUE(Faulty.Result().isNull());
    EXPECT_EQ(Client->Call(u"GetTariff"_s, Demo, DemoPassword).Status, 200);
}

TEST_F(OperatorSandboxTest, DroppedConnectionGivesTheClientATransportError)
{
    Sandbox->InjectFault({.Kind = TSandboxFault::TKind::DropConnection, .Operation = u"SendRoubleMessage"_s});
    // The connection is kept alive from an earlier request, as it is in a mailing run.
    ASSERT_EQ(Client->Call(u"GetTariff"_s, Demo, DemoPassword).Result(), u"OK");
    const TSoapTestClient::TAnswer Dropped = SendDemo(u"hi"_s);
    EXPECT_FALSE(Dropped.Arrived());
    EXPECT_TRUE(Dropped.Body.empty());
    EXPECT_TRUE(Sandbox->Messages().isEmpty());

    // A fresh connection works again.
    TSoapTestClient Fresh(Sandbox->BaseUrl(), Sandbox->Namespace());
    EXPECT_EQ(Fresh.Send(Demo, DemoPassword, Phone, u"hi"_s).Result(), u"OK");
}

TEST_F(OperatorSandboxTest, EmptyBodyFaultAnswers200WithNothing)
{
    Sandbox->InjectFault({.Kind = TSandboxFault::TKind::EmptyBody});
    const TSoapTestClient::TAnswer Empty = Client->Call(u"GetRoubleBalance"_s, Demo, DemoPassword);
    ASSERT_TRUE(Empty.Arrived());
    EXPECT_EQ(Empty.Status, 200);
    EXPECT_TRUE(Empty.Body.empty());
    // The connection stays usable.
    EXPECT_EQ(Client->Call(u"GetRoubleBalance"_s, Demo, DemoPassword).Result(), u"OK");
}

TEST_F(OperatorSandboxTest, DelayFaultAnswersNormallyLater)
{
    Sandbox->InjectFault({.Kind = TSandboxFault::TKind::Delay, .DelayMs = 300});
    QElapsedTimer Timer;
    Timer.start();
    const TSoapTestClient::TAnswer Late = SendDemo(u"hi"_s);
    EXPECT_GE(Timer.elapsed(), 300);
    EXPECT_EQ(Late.Result(), u"OK");
    EXPECT_EQ(Sandbox->Messages().size(), 1);
}

TEST_F(OperatorSandboxTest, ClearedFaultsDoNotApply)
{
    Sandbox->InjectFault({.Kind = TSandboxFault::TKind::EmptyBody, .Count = 5});
    Sandbox->ClearFaults();
    EXPECT_EQ(Client->Call(u"GetTariff"_s, Demo, DemoPassword).Result(), u"OK");
}

TEST_F(OperatorSandboxTest, StopEndsAPendingDelay)
{
    Sandbox->InjectFault({.Kind = TSandboxFault::TKind::Delay, .DelayMs = 600000});
    std::thread Waiting([this] { SendDemo(u"hi"_s); });
    while (Sandbox->Requests().isEmpty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Sandbox->Stop(); // would hang for ten minutes if the delay held the server
    Waiting.join();
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
}

TEST_F(OperatorSandboxTest, BusyPortIsReported)
{
    TSandboxOptions Options;
    Options.Port = Sandbox->Port();
    TOperatorSandbox Second(Options);
    EXPECT_FALSE(Second.Start());
    EXPECT_FALSE(Second.ErrorText().isEmpty());
}

} // namespace

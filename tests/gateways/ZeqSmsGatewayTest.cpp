/*
 * Drives TZEQSMSGateway against a sandboxed operator over HTTP and HTTPS, plus a fixed-answer
 * server for replies the sandbox never gives. The fixture's NewGateway builds a client from the
 * sandbox deployment with demo credentials and the TESTSMS sender. Tests call the gateway, then
 * inspect the sandbox's recorded requests, messages, accounts and injected faults. Outcome turns a
 * thrown exception into its class name and message so failures can be compared as data. Forwarding
 * proxies are started inside single tests to observe proxy traffic, connection reuse and proxy
 * credentials, and the last test covers the helpers from XmlText.h.
 */
#include "gateways/ZeqSmsGateway.h"

#include "FixedAnswerServer.h"
#include "gateways/XmlText.h"
#include "sandbox/ForwardingProxy.h"
#include "sending/SmsErrors.h"
#include "tests/support/SandboxFixture.h"
#include "tests/support/SmsOutcome.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both credentials hold characters that XML must escape, so the golden envelopes prove that user
// name and password are escaped.
const QString TrickyUser = u"o'neil&co"_s;
const QString TrickyPassword = u"p<\"w>"_s;

// Loads the expected request body for an operation from the test data folder and drops one
// trailing newline. A file that cannot be opened gives an empty array, which then fails the
// comparison.
QByteArray ReadGolden(const QString &Name)
{
    QFile File(QStringLiteral(PELICAST_TEST_DATA_DIR) + u"/envelopes/"_s + Name + u".xml"_s);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QByteArray Data = File.readAll();
    if (Data.endsWith('\n'))
        Data.chop(1);
    return Data;
}

// Expected texts: the first for transport failures, the second for codes or answers that the
// gateway cannot read.
const QString CannotConnect = u"Невозможно подключиться к СМС шлюзу"_s;
const QString Unexpected = u"Непредвиденная ошибка СМС шлюза"_s;

class ZeqSmsGatewayTest : public SandboxTest
{
protected:
    // Options defaults to an empty THttpOptions; the HTTPS tests show that such a client does not
    // trust the sandbox's generated CA.
    std::unique_ptr<TZEQSMSGateway> NewGateway(THttpOptions Options = {})
    {
        auto Gateway = std::make_unique<TZEQSMSGateway>(Deployment.GatewayHost, Deployment.GatewayNamespace, Options);
        Gateway->SetUserName(DemoUser());
        Gateway->SetPassword(DemoPassword());
        Gateway->SetAddress(u"TESTSMS"_s);
        return Gateway;
    }
};

} // namespace

TEST_F(ZeqSmsGatewayTest, EnvelopesAreByteExact)
{
    // An account with the tricky credentials is registered so the sandbox has a matching user,
    // with whole-unit balance and tariff.
    TSandboxAccount Account;
    Account.UserName = TrickyUser;
    Account.Password = TrickyPassword;
    Account.Balance = Currency::FromInteger(100);
    Account.Tariff = Currency::FromInteger(1);
    Sandbox->AddAccount(Account);

    auto Gateway = NewGateway();
    Gateway->SetUserName(TrickyUser);
    Gateway->SetPassword(TrickyPassword);
    // Out parameters for the calls below; their values are not checked in this test.
    QStringList Addresses;
    int SentCount = 0;
    QString MessageId;
    // Each case pairs a SOAP operation name with the gateway call that must produce it. The name
    // serves as both the golden file name and the SOAPAction suffix, and GetAddresses and
    // AddAddressWithModeration map to operations with Sender in their names.
    const struct
    {
        QString Operation;
        std::function<void()> Call;
    } Cases[] = {
        {u"GetRoubleBalance"_s, [&] { Gateway->GetRoubleBalance(); }},
        {u"GetTariff"_s, [&] { Gateway->GetTariff(); }},
        {u"GetSenderAddresses"_s, [&] { Gateway->GetAddresses(Addresses); }},
        {u"AddSenderAddressWithModeration"_s, [&] { Gateway->AddAddressWithModeration(u"Shop&Co"_s); }},
        {u"SendRoubleMessage"_s,
         [&] { Gateway->SendRoubleMessage(u"<b>&\"' Привет"_s, u"+79001234567"_s, false, SentCount, 168, MessageId); }},
        {u"GetMessageStatus"_s, [&] { Gateway->GetMessageStatus(u"MSG-1"_s); }},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Operation.toStdString());
        Sandbox->ClearRequests();
        Outcome(Case.Call); // the answers are checked elsewhere; only the request matters here
        // Every call must send exactly one POST to the service's asmx path. Its body must match
        // the golden file byte for byte, and its SOAPAction must be the namespace plus the
        // operation in double quotes.
        const QList<TRecordedRequest> Requests = Sandbox->Requests();
        ASSERT_EQ(Requests.size(), 1);
        EXPECT_EQ(Requests[0].Method, u"POST"_s);
        EXPECT_EQ(Requests[0].Path, u"/SMSWebService.asmx"_s);
        EXPECT_EQ(Requests[0].Body, ReadGolden(Case.Operation));
        EXPECT_EQ(Requests[0].Header("Content-Type"), "text/xml; charset=utf-8");
        EXPECT_EQ(Requests[0].Header("SOAPAction"), '"' + (Sandbox->Namespace() + Case.Operation).toUtf8() + '"');
    }
}

TEST_F(ZeqSmsGatewayTest, SendsAMessageAndReadsBalanceTariffAndState)
{
    auto Gateway = NewGateway();
    // A fresh demo account starts at the sandbox's demo balance and tariff.
    EXPECT_EQ(Gateway->GetRoubleBalance(), TOperatorSandbox::DemoBalance());
    EXPECT_EQ(Gateway->GetTariff(), TOperatorSandbox::DemoTariff());

    int SentCount = -1;
    QString MessageId;
    // 161 Latin letters exceed one segment, so the sandbox counts two and charges the tariff
    // twice. The 24-hour lifetime arrives as 24 * 60 = 1440 minutes, and the leading plus is
    // stripped from the stored phone.
    Gateway->SendRoubleMessage(QString(161, u'a'), u"+79001234567"_s, false, SentCount, 24, MessageId);
    EXPECT_EQ(SentCount, 2);
    EXPECT_FALSE(MessageId.isEmpty());
    EXPECT_EQ(Gateway->GetRoubleBalance(), TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff() * 2);
    EXPECT_TRUE(Gateway->GetMessageStatus(MessageId));

    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Phone, u"79001234567"_s);
    EXPECT_EQ(Messages[0].LifeTimeMinutes, 24 * 60);
    EXPECT_EQ(Messages[0].MessageID, MessageId);
}

TEST_F(ZeqSmsGatewayTest, UndeliveredAndPendingMessagesAreNotDelivered)
{
    // GetMessageStatus must give false for a number marked undeliverable and for a message held
    // back by a one-hour delivery delay.
    Sandbox->SetUndeliverable(u"79001112233"_s);
    auto Gateway = NewGateway();
    int SentCount = 0;
    QString Undeliverable;
    Gateway->SendRoubleMessage(u"x"_s, u"+79001112233"_s, false, SentCount, 1, Undeliverable);
    EXPECT_FALSE(Gateway->GetMessageStatus(Undeliverable));

    Sandbox->SetDeliveryDelay(std::chrono::hours(1));
    QString Pending;
    Gateway->SendRoubleMessage(u"x"_s, u"+79001234567"_s, false, SentCount, 1, Pending);
    EXPECT_FALSE(Gateway->GetMessageStatus(Pending));
}

TEST_F(ZeqSmsGatewayTest, SenderAddressesComeFirstAndModerationQueuesNewOnes)
{
    auto Gateway = NewGateway();
    // A newly added sender waits for moderation and is not returned. GetAddresses puts the
    // service's addresses in front of whatever the list already held instead of replacing it.
    Gateway->AddAddressWithModeration(u"Shop"_s);
    QStringList Addresses{u"existing"_s};
    Gateway->GetAddresses(Addresses);
    EXPECT_EQ(Addresses, (QStringList{u"TESTSMS"_s, u"existing"_s})); // still waiting for the moderator

    Sandbox->ApproveAddress(DemoUser(), u"Shop"_s);
    Addresses = QStringList{u"existing"_s};
    Gateway->GetAddresses(Addresses);
    EXPECT_EQ(Addresses, (QStringList{u"TESTSMS"_s, u"Shop"_s, u"existing"_s}));

    // Adding the approved address again is refused with the duplicate-address code, which the
    // gateway raises as a final fatal error.
    const TOutcome Duplicate = Outcome([&] { Gateway->AddAddressWithModeration(u"Shop"_s); });
    EXPECT_EQ(Duplicate.Class, u"ESMSFinalFatalException"_s);
    EXPECT_TRUE(Duplicate.Message.startsWith(u"Неуникальный адрес отправителя\r\n"_s));
}

TEST_F(ZeqSmsGatewayTest, EveryResultCodeRaisesItsClassAndMessage)
{
    // Pairs each result code the sandbox can return with the exception class and message the
    // gateway must raise. Unknown and Error map to the generic text, and Maintenance, a lower-case
    // variant and an empty code fall through to it.
    const struct
    {
        QString Code;
        QString Class;
        QString Message;
    } Cases[] = {
        {u"InvalidCredentials"_s, u"ESMSFinalFatalException"_s,
         u"Неправильный логин или пароль\r\nЕсли вы забыли свой пароль, сообщите нам, и мы вам его напомним."_s},
        {u"UserDisabled"_s, u"ESMSFinalFatalException"_s,
         u"Логин заблокирован\r\nПожалуйста, свяжитесь с нами, чтобы устранить проблему."_s},
        {u"InvalidFlashMessage"_s, u"ESMSException"_s,
         u"Некорректное флэш-СМС\r\nФлэш-СМС может содержать не более 70 кириллических символов или 160 латинских."_s},
        {u"InvalidSenderAddress"_s, u"ESMSFinalFatalException"_s,
         u"Неправильный адрес отправителя\r\nЕсли вы хотите использовать этот адрес отправителя, добавьте его в ваш "
         u"список разрешенных адресов.\r\nПо умолчанию разрешен только адрес \"TESTSMS\"."_s},
        {u"InvalidReceiverAddress"_s, u"ESMSException"_s,
         u"Некорректный номер телефона получателя\r\nНомер телефона должен быть задан в виде \"+79001234567\"."_s},
        {u"EmptyMessage"_s, u"ESMSException"_s, u"Пустое сообщение\r\nТекст сообщения должен быть задан."_s},
        {u"TooLongMessage"_s, u"ESMSException"_s,
         u"Слишком длинное сообщение\r\nСообщение не может состоять из слишком большого количества частей."_s},
        {u"MessageBlocked"_s, u"ESMSException"_s,
         u"Сообщение отклонено\r\nТекст сообщения содержит запрещенные слова или отправка сообщений на этот номер "
         u"телефона запрещена."_s},
        {u"InvalidBalance"_s, u"ESMSNotEnoughCredits"_s,
         u"Недостаточный баланс\r\nПополните баланс и завершите рассылку."_s},
        {u"DuplicateSenderAddress"_s, u"ESMSFinalFatalException"_s,
         u"Неуникальный адрес отправителя\r\nЭтот адрес отправителя уже есть в вашем списке разрешенных адресов."_s},
        {u"WrongSenderAddress"_s, u"ESMSFinalFatalException"_s,
         u"Некорректный адрес отправителя\r\nВ адресе отправителя может быть до 11 латинских символов или до 15 "
         u"цифр."_s},
        {u"DatabaseOffline"_s, u"ESMSFatalException"_s, u"Сервер базы данных недоступен"_s},
        {u"Unknown"_s, u"ESMSFatalException"_s, Unexpected},
        {u"Error"_s, u"ESMSFatalException"_s, Unexpected},
        {u"Maintenance"_s, u"ESMSFatalException"_s, Unexpected},
        {u"invalidbalance"_s, u"ESMSFatalException"_s, Unexpected}, // codes are compared exactly
        {u""_s, u"ESMSFatalException"_s, Unexpected},
    };
    // One gateway serves all cases. Each code is injected before GetRoubleBalance, which must then
    // fail with that case's class and message.
    auto Gateway = NewGateway();
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Code.toStdString());
        TSandboxFault Fault;
        Fault.Kind = TSandboxFault::TKind::ResultCode;
        Fault.ResultCode = Case.Code;
        Sandbox->InjectFault(Fault);
        const TOutcome Got = Outcome([&] { Gateway->GetRoubleBalance(); });
        EXPECT_EQ(Got.Class, Case.Class);
        EXPECT_EQ(Got.Message, Case.Message);
        // GetErrorMsg gives the message only for codes the gateway lists. Maintenance, the
        // lower-case variant, the empty code and OK are not listed, so they give an empty string
        // even where the exception still carries the generic text.
        const bool Listed = Case.Code != u"Maintenance"_s && Case.Code != u"invalidbalance"_s && !Case.Code.isEmpty();
        EXPECT_EQ(Gateway->GetErrorMsg(Case.Code), Listed ? Case.Message : QString());
    }
    EXPECT_EQ(Gateway->GetErrorMsg(u"OK"_s), QString());
}

TEST_F(ZeqSmsGatewayTest, RealRefusalsOfTheOperatorArriveAsTheirClasses)
{
    auto Gateway = NewGateway();
    int SentCount = 0;
    QString MessageId;
    // A balance of one currency unit is too little for the send, so the operator's own refusal
    // arrives as ESMSNotEnoughCredits. A wrong password then yields the final fatal class.
    Sandbox->SetBalance(DemoUser(), Currency::FromUnits(1));
    EXPECT_EQ(
        Outcome([&] { Gateway->SendRoubleMessage(u"x"_s, u"79001234567"_s, false, SentCount, 1, MessageId); }).Class,
        u"ESMSNotEnoughCredits"_s);
    Gateway->SetPassword(u"wrong"_s);
    EXPECT_EQ(Outcome([&] { Gateway->GetTariff(); }).Class, u"ESMSFinalFatalException"_s);
}

TEST_F(ZeqSmsGatewayTest, ABlankLoginFailsBeforeAnyTraffic)
{
    // A login made only of whitespace counts as blank. Every operation must fail with the
    // empty-login message without sending a request or even creating a transport.
    auto Gateway = NewGateway();
    Gateway->SetUserName(u"  \t "_s);
    QStringList Addresses;
    int SentCount = 0;
    QString MessageId;
    const std::function<void()> Calls[] = {
        [&] { Gateway->GetRoubleBalance(); },
        [&] { Gateway->GetTariff(); },
        [&] { Gateway->GetAddresses(Addresses); },
        [&] { Gateway->AddAddressWithModeration(u"A"_s); },
        [&] { Gateway->SendRoubleMessage(u"x"_s, u"79001234567"_s, false, SentCount, 1, MessageId); },
        [&] { Gateway->GetMessageStatus(u"1"_s); },
    };
    for (const auto &Call : Calls) {
        const TOutcome Got = Outcome(Call);
        EXPECT_EQ(Got.Class, u"ESMSFinalFatalException"_s);
        EXPECT_EQ(Got.Message, u"Пустой логин\r\nЕсли у вас нет логина, зарегистрируйтесь."_s);
    }
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
    EXPECT_FALSE(Gateway->HasTransport());
}

TEST_F(ZeqSmsGatewayTest, TransportFailuresAreOffline)
{
    // Each transport fault must surface as ESMSOffline with the connection message, and the client
    // must then work again on the following call.
    const struct
    {
        const char *Name;
        TSandboxFault::TKind Kind;
        int DelayMs;
        int Count;
    } Cases[] = {
        {"http 500", TSandboxFault::TKind::HttpStatus, 0, 1},
        // A kept-alive connection that dies unanswered is tried once more on a fresh one, so the
        // sandbox drops both.
        {"dropped connection", TSandboxFault::TKind::DropConnection, 0, 2},
        {"empty body", TSandboxFault::TKind::EmptyBody, 0, 1},
        {"stalled answer", TSandboxFault::TKind::Delay, 3500, 1},
    };
    // With these HTTP options a 3.5-second stall is treated as a failure, as the stalled-answer
    // case requires.
    auto Gateway = NewGateway(THttpOptions{{}, 5, 1});
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSandboxFault Fault;
        Fault.Kind = Case.Kind;
        Fault.DelayMs = Case.DelayMs;
        Fault.Count = Case.Count;
        Sandbox->InjectFault(Fault);
        const TOutcome Got = Outcome([&] { Gateway->GetRoubleBalance(); });
        EXPECT_EQ(Got.Class, u"ESMSOffline"_s);
        EXPECT_EQ(Got.Message, CannotConnect);
        // The client recovers on the next request.
        EXPECT_EQ(Gateway->GetRoubleBalance(), TOperatorSandbox::DemoBalance());
    }
}

TEST_F(ZeqSmsGatewayTest, AGatewayNobodyListensOnIsOffline)
{
    // The URL is read before the sandbox stops, so the gateway points at a port where nothing
    // listens, and no password is set.
    const QString Url = Sandbox->BaseUrl();
    Sandbox->Stop();
    TZEQSMSGateway Gateway(Url, Sandbox->Namespace());
    Gateway.SetUserName(DemoUser());
    EXPECT_EQ(Outcome([&] { Gateway.GetTariff(); }).Class, u"ESMSOffline"_s);
}

TEST_F(ZeqSmsGatewayTest, OneConnectionServesManyRequestsUntilTheProxyChanges)
{
    // The proxy runs from the start but carries no traffic until SetProxy names it.
    TForwardingProxy Proxy;
    ASSERT_TRUE(Proxy.Start());
    auto Gateway = NewGateway();
    for (int I = 0; I < 5; ++I)
        Gateway->GetRoubleBalance();
    // Five calls that all arrive from one remote port show that a single kept-alive connection
    // served them.
    QSet<int> Ports;
    for (const TRecordedRequest &Request : Sandbox->Requests())
        Ports.insert(Request.RemotePort);
    EXPECT_EQ(Ports.size(), 1);

    Gateway->SetProxy(QString()); // unchanged: the connection stays
    EXPECT_TRUE(Gateway->HasTransport());
    // Naming a real proxy drops the transport. The next requests then use a new connection with a
    // different port, and their traffic appears in the proxy's log.
    Gateway->SetProxy(Proxy.Address());
    EXPECT_FALSE(Gateway->HasTransport());
    Sandbox->ClearRequests();
    Gateway->GetRoubleBalance();
    Gateway->GetRoubleBalance();
    const QList<TRecordedRequest> ViaProxy = Sandbox->Requests();
    ASSERT_EQ(ViaProxy.size(), 2);
    EXPECT_FALSE(Ports.contains(ViaProxy[0].RemotePort));
    EXPECT_FALSE(Proxy.Entries().isEmpty());
}

TEST_F(ZeqSmsGatewayTest, ProxyCredentialsAreSentAndRequired)
{
    // The proxy demands these credentials, so without them the gateway reports offline. Once they
    // are set, the proxy receives a Basic header holding the base64 of user:password and lets the
    // request through.
    TForwardingProxy Proxy;
    Proxy.SetCredentials(u"proxyuser"_s, u"proxy pass"_s);
    ASSERT_TRUE(Proxy.Start());
    auto Gateway = NewGateway();
    Gateway->SetProxy(Proxy.Address());
    EXPECT_EQ(Outcome([&] { Gateway->GetRoubleBalance(); }).Class, u"ESMSOffline"_s);

    Gateway->SetProxyUserName(u"proxyuser"_s);
    Gateway->SetProxyPassword(u"proxy pass"_s);
    EXPECT_EQ(Gateway->GetRoubleBalance(), TOperatorSandbox::DemoBalance());
    const QList<TForwardingProxy::TEntry> Entries = Proxy.Entries();
    ASSERT_FALSE(Entries.isEmpty());
    EXPECT_TRUE(Entries.last().Allowed);
    EXPECT_EQ(Entries.last().ProxyAuthorization, "Basic " + QByteArray("proxyuser:proxy pass").toBase64());
}

// Reuses the fixture's NewGateway, but its SetUp starts the sandbox over HTTPS instead.
class ZeqSmsGatewayHttpsTest : public ZeqSmsGatewayTest
{
protected:
    // Generates a CA and a server certificate in a temporary folder and starts the sandbox over
    // HTTPS with them. CaFile is kept for gateways that must trust the sandbox.
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        QString Error;
        const auto Certificates = GenerateSandboxCertificates(Folder.path(), &Error);
        ASSERT_TRUE(Certificates) << Error.toStdString();
        CaFile = Certificates->CaFile;
        TSandboxOptions Options;
        Options.Https = true;
        Options.CertFile = Certificates->CertFile;
        Options.KeyFile = Certificates->KeyFile;
        StartSandbox(Options);
    }

    // Keeps the generated certificate files on disk for the lifetime of the test.
    QTemporaryDir Folder;
    QString CaFile;
};

TEST_F(ZeqSmsGatewayHttpsTest, TrustsTheConfiguredCaAndNothingElse)
{
    // Guards that SetUp really produced an HTTPS deployment before trust is tested.
    ASSERT_TRUE(Deployment.GatewayHost.startsWith(u"https://"_s));
    // Only a client given the generated CA file reaches the sandbox. The default client rejects
    // the certificate and reports offline.
    auto Trusting = NewGateway(THttpOptions{CaFile, 5, 10});
    EXPECT_EQ(Trusting->GetTariff(), TOperatorSandbox::DemoTariff());

    auto Untrusting = NewGateway();
    EXPECT_EQ(Outcome([&] { Untrusting->GetTariff(); }).Class, u"ESMSOffline"_s);
}

TEST_F(ZeqSmsGatewayHttpsTest, ThroughAProxyAPlainProbeGoesFirstAndTheTunnelCarriesTheRest)
{
    TForwardingProxy Proxy;
    ASSERT_TRUE(Proxy.Start());
    auto Gateway = NewGateway(THttpOptions{CaFile, 5, 10});
    Gateway->SetProxy(Proxy.Address());
    EXPECT_EQ(Gateway->GetTariff(), TOperatorSandbox::DemoTariff());
    Gateway->GetTariff();

    // Two calls leave only two proxy entries, a plain POST first and then one CONNECT, while the
    // sandbox records two requests.
    const QList<TForwardingProxy::TEntry> Entries = Proxy.Entries();
    ASSERT_EQ(Entries.size(), 2);
    const QByteArray PlainUrl = (u"http"_s + Deployment.GatewayHost.mid(5) + u"/SMSWebService.asmx"_s).toUtf8();
    EXPECT_EQ(Entries[0].Method, "POST");
    EXPECT_EQ(Entries[0].Target, PlainUrl);
    EXPECT_EQ(Entries[1].Method, "CONNECT");
    EXPECT_EQ(Sandbox->Requests().size(), 2);
}

// Answers that the sandbox never gives, from a server that says exactly what a test wants.
TEST(ZeqSmsGatewayAnswerTest, ReadsNumbersAndListsAsTheServiceWritesThem)
{
    // 12.50 reads as 125000 currency units, so one unit is a ten-thousandth. A decimal comma, a
    // missing element or words instead of digits must all raise the generic fatal error.
    TFixedAnswerServer Server(
        TFixedAnswerServer::SoapAnswer("GetRoubleBalance", "<Result>OK</Result><RoubleBalance>12.50</RoubleBalance>"));
    TZEQSMSGateway Gateway(Server.Url(), u"urn:x/"_s);
    Gateway.SetUserName(u"u"_s);
    EXPECT_EQ(Gateway.GetRoubleBalance(), Currency::FromUnits(125000));

    const struct
    {
        const char *Name;
        QByteArray Fields;
    } Unreadable[] = {
        {"comma", "<Result>OK</Result><RoubleBalance>12,50</RoubleBalance>"},
        {"missing", "<Result>OK</Result>"},
        {"words", "<Result>OK</Result><RoubleBalance>много</RoubleBalance>"},
    };
    for (const auto &Case : Unreadable) {
        SCOPED_TRACE(Case.Name);
        Server.SetBody(TFixedAnswerServer::SoapAnswer("GetRoubleBalance", Case.Fields));
        const TOutcome Got = Outcome([&] { Gateway.GetRoubleBalance(); });
        EXPECT_EQ(Got.Class, u"ESMSFatalException"_s);
        EXPECT_EQ(Got.Message, Unexpected);
    }

    // Address elements are unescaped, the line breaks between them are ignored, and the new
    // addresses are placed before the old entry.
    Server.SetBody(TFixedAnswerServer::SoapAnswer(
        "GetSenderAddresses", "<Result>OK</Result><Addresses>\r\n<string>A&amp;B</string>\r\n<string>TESTSMS</string>"
                              "</Addresses>"));
    QStringList Addresses{u"old"_s};
    Gateway.GetAddresses(Addresses);
    EXPECT_EQ(Addresses, (QStringList{u"A&B"_s, u"TESTSMS"_s, u"old"_s}));

    // An empty self-closing list leaves the caller's entries as they were.
    Server.SetBody(TFixedAnswerServer::SoapAnswer("GetSenderAddresses", "<Result>OK</Result><Addresses />"));
    Addresses = QStringList{u"old"_s};
    Gateway.GetAddresses(Addresses);
    EXPECT_EQ(Addresses, QStringList{u"old"_s});

    // A segment count that is not a number raises EConvertError, and SentCount ends at 0 instead
    // of keeping its old 7.
    Server.SetBody(TFixedAnswerServer::SoapAnswer(
        "SendRoubleMessage", "<Result>OK</Result><MessageID>m1</MessageID><SegmentsNumber>two</SegmentsNumber>"));
    int SentCount = 7;
    QString MessageId = u"stale"_s;
    EXPECT_EQ(
        Outcome([&] { Gateway.SendRoubleMessage(u"x"_s, u"79001234567"_s, false, SentCount, 1, MessageId); }).Class,
        u"EConvertError"_s);
    EXPECT_EQ(SentCount, 0);
}

TEST(XmlTextTest, ExtractBetweenAndEscaping)
{
    // ExtractBetween returns the text between the first open tag and the next close tag after it.
    // It returns an empty string when either tag is missing or nothing lies between them.
    const struct
    {
        QString Text, Open, Close, Expected;
    } Cases[] = {
        {u"<a>1</a><a>2</a>"_s, u"<a>"_s, u"</a>"_s, u"1"_s}, {u"<a>1"_s, u"<a>"_s, u"</a>"_s, u""_s},
        {u"</a><a>x"_s, u"<a>"_s, u"</a>"_s, u""_s}, // a close before the open does not count
        {u"no tags"_s, u"<a>"_s, u"</a>"_s, u""_s},           {u"<a></a>"_s, u"<a>"_s, u"</a>"_s, u""_s},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ExtractBetween(Case.Text, Case.Open, Case.Close), Case.Expected) << Case.Text.toStdString();

    // Escaping covers all five XML markup characters.
    EXPECT_EQ(XmlEscape(u"<b>&\"'"_s), u"&lt;b&gt;&amp;&quot;&apos;"_s);
    // Unescaping "&amp;" last keeps an escaped entity as the text it stood for.
    EXPECT_EQ(XmlUnescape(u"&amp;lt; &lt; &quot;&apos;&gt;"_s), u"&lt; < \"'>"_s);
}

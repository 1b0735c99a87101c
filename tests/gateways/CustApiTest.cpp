/*
 * Tests TCustAPI, the client that registers, confirms and reminds customers, against the sandbox
 * that SandboxTest starts. Each test builds a client from the deployment's customer host,
 * namespace and action prefix, drives it, then checks two things: what it raised, flattened by
 * CustOutcome, and what the sandbox recorded as accounts, requests and reminders. Injected faults,
 * a forwarding proxy and a stopped sandbox cover unnamed result codes, HTTP failures and an
 * unreachable service. Messages are compared verbatim, CR LF included, so any change to the
 * client's texts shows up here.
 */
#include "gateways/CustApi.h"

#include "gateways/ZeqSmsGateway.h"
#include "sandbox/ForwardingProxy.h"
#include "tests/support/SandboxFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// What a call raised, flattened so that tests can compare it with EXPECT_EQ instead of nesting
// try/catch blocks.
struct TCustOutcome
{
    QString Class; // "" when nothing was raised
    // Stays empty for ECustAPIOfflineError, which gives no code here, and for codes the client
    // leaves unnamed.
    QString ErrorStr;
    QString Message;
};

// Only the two client exceptions are caught; any other exception escapes and fails the test, and a
// call that returns gives an outcome whose Class is empty.
TCustOutcome CustOutcome(const std::function<void()> &Call)
{
    try {
        Call();
    } catch (const ECustAPIError &Error) {
        return {u"ECustAPIError"_s, Error.ErrorStr(), Error.Message()};
    } catch (const ECustAPIOfflineError &Error) {
        return {u"ECustAPIOfflineError"_s, {}, Error.Message()};
    }
    return {};
}

class CustApiTest : public SandboxTest
{
protected:
    // With the default dealer the sandbox records AddCustomerWithPhoneConfirmation; "nodealer"
    // makes the client use AddDealerCustomerWithPhoneConfirmation. With "!customercomments" the
    // request carries an empty customerComments element.
    TCustAPI::TConfig Config(const QString &Dealer = u"!dealer"_s) const
    {
        return {Deployment.CustomerHost,         Deployment.CustomerNamespace,
                Deployment.CustomerActionPrefix, Dealer,
                u"!customercomments"_s,          {}};
    }
};

} // namespace

TEST_F(CustApiTest, ARegisteredAndConfirmedCustomerCanSend)
{
    TCustAPI Api(Config());
    Api.AddCustomer(u"newuser1"_s, u"secret#1"_s, u"new.user@example.org"_s, u"+79005550101"_s, u"Анна"_s);
    const QString Code = Sandbox->RegistrationCode(u"newuser1"_s);
    ASSERT_FALSE(Code.isEmpty());

    // Appending a digit gives a wrong code. The refused attempt must leave the registration
    // pending, because the correct code is confirmed right after it.
    const TCustOutcome Wrong = CustOutcome([&] { Api.ConfirmCustomer(Code + u"9"_s); });
    EXPECT_EQ(Wrong.Class, u"ECustAPIError"_s);
    EXPECT_EQ(Wrong.ErrorStr, u"WrongCode"_s);
    EXPECT_EQ(Wrong.Message, u"Неправильный код\r\nПожалуйста, введите код в точности так, как он указан в СМС."_s);
    Api.ConfirmCustomer(Code);

    const std::optional<TSandboxAccount> Account = Sandbox->Account(u"newuser1"_s);
    ASSERT_TRUE(Account);
    // The "+79005550101" given to AddCustomer is stored as "79005550101".
    EXPECT_EQ(Account->Phone, u"79005550101"_s); // sent without its "+"
    TZEQSMSGateway Gateway(Deployment.GatewayHost, Deployment.GatewayNamespace);
    Gateway.SetUserName(u"newuser1"_s);
    Gateway.SetPassword(u"secret#1"_s);
    // A positive balance, read through the SMS gateway with the same login and password, shows
    // that the confirmed account is live there.
    EXPECT_GT(Gateway.GetRoubleBalance(), Currency());

    const QList<TRecordedRequest> Requests = Sandbox->Requests();
    ASSERT_FALSE(Requests.isEmpty());
    EXPECT_EQ(Requests[0].Path, u"/CustomersAPI/WebService.asmx"_s);
    EXPECT_EQ(Requests[0].Operation, u"AddCustomerWithPhoneConfirmation"_s);
    // The action travels as a parameter of the SOAP 1.2 Content-Type, built from the sandbox's
    // action prefix and the operation name.
    EXPECT_EQ(Requests[0].Header("Content-Type"),
              "application/soap+xml; charset=utf-8; action=\"" +
                  (Sandbox->CustomerActionPrefix() + u"AddCustomerWithPhoneConfirmation"_s).toUtf8() + '"');
    // The Cyrillic contact name must appear in the body as literal UTF-8 bytes.
    EXPECT_TRUE(Requests[0].Body.contains("<customerContactName>Анна</customerContactName>"));
    EXPECT_TRUE(Requests[0].Body.contains("<customerComments></customerComments>"));
}

// Each kind of bad input is refused with its own code and text. The pre-added account supplies the
// login, e-mail and phone that the duplicate cases collide with.
TEST_F(CustApiTest, EveryRefusalHasItsMessage)
{
    TSandboxAccount Existing;
    Existing.UserName = u"existing1"_s;
    Existing.Password = u"secret#1"_s;
    Existing.Email = u"taken@example.org"_s;
    Existing.Phone = u"79005550199"_s;
    Sandbox->AddAccount(Existing);

    // Each case breaks one rule. The duplicate phone "+79005550199" matches the stored
    // "79005550199" only because the "+" is dropped before the sandbox compares them.
    const struct
    {
        const char *Name;
        QString Login, Password, Email, Phone;
        QString ErrorStr, Message;
    } Cases[] = {
        {"duplicate e-mail", u"fresh001"_s, u"secret#1"_s, u"taken@example.org"_s, u"+79005550102"_s,
         u"DuplicateEmail"_s,
         u"Неуникальный адрес электронной почты\r\nПользователь с таким адресом электронной почты уже "
         u"зарегистрирован."_s},
        {"duplicate login", u"existing1"_s, u"secret#1"_s, u"a@example.org"_s, u"+79005550103"_s,
         u"DuplicateUserName"_s, u"Неуникальный логин\r\nПользователь с таким логином уже зарегистрирован."_s},
        {"bad e-mail", u"fresh002"_s, u"secret#1"_s, u"no-at-sign"_s, u"+79005550104"_s, u"InvalidEmail"_s,
         u"Некорректный адрес электронной почты"_s},
        {"bad login", u"abc"_s, u"secret#1"_s, u"b@example.org"_s, u"+79005550105"_s, u"InvalidUserName"_s,
         u"Некорректный логин\r\nВ логине может быть от 6 до 15 латинских букв или цифр."_s},
        {"bad password", u"fresh003"_s, u"пароль"_s, u"c@example.org"_s, u"+79005550106"_s, u"InvalidPassword"_s,
         u"Некорректный пароль\r\nВ пароле может быть от 6 до 15 латинских символов или цифр."_s},
        {"duplicate phone", u"fresh004"_s, u"secret#1"_s, u"d@example.org"_s, u"+79005550199"_s, u"DuplicatePhone"_s,
         u"Неуникальный номер телефона\r\nПользователь с таким номером телефоном уже зарегистрирован."_s},
        {"bad phone", u"fresh005"_s, u"secret#1"_s, u"e@example.org"_s, u"12345"_s, u"InvalidPhone"_s,
         u"Некорректный номер телефона\r\nНомер телефона должен быть задан в виде \"+79001234567\"."_s},
    };
    // A single client serves every case, so a refusal must leave it usable for the next call.
    TCustAPI Api(Config());
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TCustOutcome Got =
            CustOutcome([&] { Api.AddCustomer(Case.Login, Case.Password, Case.Email, Case.Phone, u"X"_s); });
        EXPECT_EQ(Got.Class, u"ECustAPIError"_s);
        EXPECT_EQ(Got.ErrorStr, Case.ErrorStr);
        EXPECT_EQ(Got.Message, Case.Message);
    }

    // Codes the user can do nothing about carry no name, only the general text.
    TCustAPI DealerApi(Config(u"nodealer"_s));
    // The sandbox does not know the dealer "nodealer", so its code has no named message and only
    // the general registration text comes back.
    const TCustOutcome UnknownDealer = CustOutcome(
        [&] { DealerApi.AddCustomer(u"fresh006"_s, u"secret#1"_s, u"f@example.org"_s, u"+79005550107"_s, u"X"_s); });
    EXPECT_EQ(UnknownDealer.Class, u"ECustAPIError"_s);
    EXPECT_EQ(UnknownDealer.ErrorStr, QString());
    EXPECT_EQ(UnknownDealer.Message, u"Ошибка при регистрации"_s);
    EXPECT_EQ(Sandbox->Requests().last().Operation, u"AddDealerCustomerWithPhoneConfirmation"_s);

    // Nothing was added, so there is nothing to confirm.
    const TCustOutcome Unconfirmed = CustOutcome([&] { Api.ConfirmCustomer(u"123456"_s); });
    // The sandbox refuses the confirmation because no registration is pending, and the client maps
    // that refusal to the general registration text.
    EXPECT_EQ(Unconfirmed.ErrorStr, QString());
    EXPECT_EQ(Unconfirmed.Message, u"Ошибка при регистрации"_s);
}

// Reminders go only to known e-mails. The same code InvalidEmail reads differently here than in
// registration ("Неправильный" rather than "Некорректный"), so the client's messages depend on the
// operation.
TEST_F(CustApiTest, ARemindedCustomerMustExist)
{
    TSandboxAccount Existing;
    Existing.UserName = u"existing1"_s;
    Existing.Password = u"secret#1"_s;
    Existing.Email = u"taken@example.org"_s;
    Sandbox->AddAccount(Existing);

    TCustAPI Api(Config());
    Api.RememberCustomer(u"taken@example.org"_s);
    EXPECT_EQ(Sandbox->Reminders(), QStringList{u"taken@example.org"_s});
    const TCustOutcome Unknown = CustOutcome([&] { Api.RememberCustomer(u"nobody@example.org"_s); });
    EXPECT_EQ(Unknown.ErrorStr, u"InvalidEmail"_s);
    EXPECT_EQ(Unknown.Message,
              u"Неправильный адрес электронной почты\r\nПользователь с таким адресом электронной почты не найден."_s);

    // The result code "Error" applies only to RememberCustomer. It has no named message, and the
    // general text it gets differs from the registration one.
    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::ResultCode;
    Fault.ResultCode = u"Error"_s;
    Fault.Operation = u"RememberCustomer"_s;
    Sandbox->InjectFault(Fault);
    const TCustOutcome Failed = CustOutcome([&] { Api.RememberCustomer(u"taken@example.org"_s); });
    EXPECT_EQ(Failed.ErrorStr, QString());
    EXPECT_EQ(Failed.Message, u"Ошибка при запросе"_s);
}

// Covers three things: a refusal still counts as connected, a proxy change drops the connection,
// and both HTTP failures and a stopped service raise ECustAPIOfflineError.
TEST_F(CustApiTest, AnUnreachableServiceIsOfflineAndAProxyChangeReconnects)
{
    TForwardingProxy Proxy;
    ASSERT_TRUE(Proxy.Start());
    TCustAPI Api(Config());
    // A refusal means the service answered, so the client stays connected.
    EXPECT_EQ(CustOutcome([&] { Api.RememberCustomer(u"x@example.org"_s); }).Class, u"ECustAPIError"_s);
    EXPECT_TRUE(Api.Connected());
    // No proxy was set, so clearing it changes nothing and keeps the connection.
    Api.SetProxy(QString());
    EXPECT_TRUE(Api.Connected());
    // A new proxy drops the connection. The next call must then go through the proxy, which the
    // proxy's entries confirm.
    Api.SetProxy(Proxy.Address());
    EXPECT_FALSE(Api.Connected());
    CustOutcome([&] { Api.RememberCustomer(u"x@example.org"_s); });
    EXPECT_FALSE(Proxy.Entries().isEmpty());

    // An HTTP error status raises the offline error even though the server was reached.
    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::HttpStatus;
    Sandbox->InjectFault(Fault);
    const TCustOutcome Fatal = CustOutcome([&] { Api.RememberCustomer(u"x@example.org"_s); });
    EXPECT_EQ(Fatal.Class, u"ECustAPIOfflineError"_s);
    EXPECT_EQ(Fatal.Message, u"Невозможно подключиться к серверу"_s);

    // With the sandbox stopped, the call cannot connect at all and raises the same offline error.
    Sandbox->Stop();
    const TCustOutcome Offline = CustOutcome(
        [&] { Api.AddCustomer(u"fresh007"_s, u"secret#1"_s, u"g@example.org"_s, u"+79005550108"_s, u"X"_s); });
    EXPECT_EQ(Offline.Class, u"ECustAPIOfflineError"_s);
    EXPECT_EQ(Offline.Message, u"Невозможно подключиться к серверу"_s);
}

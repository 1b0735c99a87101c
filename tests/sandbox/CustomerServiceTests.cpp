/*
 * Tests the sandbox's customer registration service over SOAP 1.2. Adding a customer answers OK
 * and keeps a six-digit code pending, and confirming with that code turns the registration into an
 * enabled account that can send on the SOAP gateway. CustomerServiceTest starts a fresh sandbox
 * holding the demo account and "shopowner". StartSandbox can start it again with other options,
 * building a new client too. A parameterised suite checks each refusal code and the order in which
 * the checks answer, and a last test shows that an account, a pending code and a reminder kept in
 * a state file are there for a second sandbox started on it.
 */
#include "sandbox/OperatorSandbox.h"
#include "tests/sandbox/Soap12TestClient.h"
#include "tests/sandbox/SoapTestClient.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Operation names handed to the SOAP client.
const QString Add = u"AddCustomerWithPhoneConfirmation"_s;
const QString AddDealer = u"AddDealerCustomerWithPhoneConfirmation"_s;
const QString Confirm = u"ConfirmCustomer"_s;
const QString Remember = u"RememberCustomer"_s;

// The nine values of a registration, by parameter name.
struct TRegistration
{
    // These defaults pass every check, so each refusal case changes only one or two fields.
    QString Name = u"Рога и копыта"_s;
    QString Login = u"new_user-1"_s;
    QString Password = u"Pa$$w0rd"_s;
    QString Email = u"new.user@example.com"_s;
    QString Phone = u"+79001234567"_s;

    // The nine parameters, in this order. The contact name is fixed, surname and comments are
    // empty, and the contact phone repeats the confirmation phone.
    TSoap12TestClient::TFields Fields() const
    {
        return {{u"customerName"_s, Name},         {u"customerLogin"_s, Login},
                {u"customerPassword"_s, Password}, {u"customerEmail"_s, Email},
                {u"confirmationPhone"_s, Phone},   {u"customerContactName"_s, u"Иван"_s},
                {u"customerContactSurname"_s, {}}, {u"customerContactPhone"_s, Phone},
                {u"customerComments"_s, {}}};
    }
};

class CustomerServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSandbox({}); }

    void StartSandbox(const TSandboxOptions &Options)
    {
        // The client is dropped first, then the old sandbox, and only then is the new sandbox
        // built from Options.
        Client.reset();
        Sandbox.reset();
        Sandbox = std::make_unique<TOperatorSandbox>(Options);
        Sandbox->AddDemoAccount();
        TSandboxAccount Owner;
        Owner.UserName = u"shopowner"_s;
        Owner.Password = u"secret"_s;
        Owner.Email = u"Owner@Example.com"_s;
        // The owner's mixed-case email and plus-prefixed phone are what the duplicate cases match,
        // written in other spellings.
        Owner.Phone = u"+79005550000"_s;
        Sandbox->AddAccount(Owner);
        ASSERT_TRUE(Sandbox->Start()) << Sandbox->ErrorText().toStdString();
        Client = std::make_unique<TSoap12TestClient>(Sandbox->BaseUrl(), "/CustomersAPI/WebService.asmx",
                                                     Sandbox->CustomerNamespace(), Sandbox->CustomerActionPrefix());
    }

    QString Register(const TRegistration &Registration) { return Client->CallResult(Add, Registration.Fields()); }
    QString ConfirmCode(const QString &Login, const QString &Code)
    {
        return Client->CallResult(Confirm, {{u"customerLogin"_s, Login}, {u"registrationCode"_s, Code}});
    }

    std::unique_ptr<TOperatorSandbox> Sandbox;
    std::unique_ptr<TSoap12TestClient> Client;
};

TEST_F(CustomerServiceTest, ConfirmedRegistrationGivesAnAccountThatSendsOnTheWebGateway)
{
    const TRegistration Registration;
    const TSoap12TestClient::TAnswer Answer = Client->Call(Add, Registration.Fields());
    EXPECT_EQ(Answer.Status, 200);
    EXPECT_EQ(Answer.ContentType, "application/soap+xml; charset=utf-8");
    EXPECT_NE(Answer.Body.find("<AddCustomerWithPhoneConfirmationResponse "
                               "xmlns=\"http://sandbox.pelicast.invalid/customers/\"><"
                               "AddCustomerWithPhoneConfirmationResult>OK</AddCustomerWithPhoneConfirmationResult>"),
              std::string::npos)
        << Answer.Body;
    // The code is six digits and is found by the login in any case. No account exists until the
    // code is confirmed.
    const QString Code = Sandbox->RegistrationCode(Registration.Login);
    EXPECT_TRUE(QRegularExpression(u"^\\d{6}$"_s).match(Code).hasMatch()) << Code.toStdString();
    EXPECT_EQ(Sandbox->RegistrationCode(Registration.Login.toUpper()), Code);
    EXPECT_FALSE(Sandbox->Account(Registration.Login).has_value()); // not before the code is confirmed

    EXPECT_EQ(ConfirmCode(Registration.Login, Code), u"OK");
    EXPECT_TRUE(Sandbox->RegistrationCode(Registration.Login).isEmpty());
    // Confirming removes the pending code and creates an enabled account with packets off, the
    // demo tariff and a balance of ten tariffs. The gateway reports that balance as 25.0000 below.
    const std::optional<TSandboxAccount> Account = Sandbox->Account(Registration.Login);
    ASSERT_TRUE(Account.has_value());
    EXPECT_EQ(Account->Password, Registration.Password);
    EXPECT_EQ(Account->Email, Registration.Email);
    EXPECT_EQ(Account->Phone, Registration.Phone);
    EXPECT_TRUE(Account->Enabled);
    EXPECT_FALSE(Account->PacketsEnabled);
    EXPECT_EQ(Account->Tariff, TOperatorSandbox::DemoTariff());
    EXPECT_EQ(Account->Balance, TOperatorSandbox::DemoTariff() * 10);

    TSoapTestClient Gateway(Sandbox->BaseUrl(), Sandbox->Namespace());
    EXPECT_EQ(Gateway.Call(u"GetRoubleBalance"_s, Registration.Login, Registration.Password).Field(u"RoubleBalance"_s),
              u"25.0000");
    EXPECT_EQ(Gateway.Send(Registration.Login, Registration.Password, u"79001234567"_s, u"Hello"_s).Result(), u"OK");
    EXPECT_EQ(ConfirmCode(Registration.Login, Code), u"InvalidUserName"); // used up
}

TEST_F(CustomerServiceTest, WrongCodeLeavesTheRegistrationPending)
{
    const TRegistration Registration;
    ASSERT_EQ(Register(Registration), u"OK");
    const QString Code = Sandbox->RegistrationCode(Registration.Login);
    // The wrong code is the real code plus one, modulo 1000000, padded to six digits. For example,
    // 999999 becomes 000000, so it always differs from the real code.
    const QString Wrong = QString::number((Code.toInt() + 1) % 1000000).rightJustified(6, u'0');
    EXPECT_EQ(ConfirmCode(Registration.Login, Wrong), u"WrongCode");
    EXPECT_EQ(ConfirmCode(Registration.Login, QString()), u"WrongCode");
    EXPECT_EQ(ConfirmCode(u"someone"_s, Code), u"InvalidUserName");
    EXPECT_FALSE(Sandbox->Account(Registration.Login).has_value());
    // A wrong code, an empty code or an unknown login leave the registration pending. The right
    // code under the upper-cased login then confirms it.
    EXPECT_EQ(ConfirmCode(Registration.Login.toUpper(), Code), u"OK");
    EXPECT_TRUE(Sandbox->Account(Registration.Login).has_value());
}

TEST_F(CustomerServiceTest, DealerRegistrationNeedsAnExistingDealer)
{
    const TRegistration Registration;
    TSoap12TestClient::TFields Fields = Registration.Fields();
    // The dealer variant takes dealerLogin as its first parameter. An unknown dealer is refused
    // with no pending code kept, while the existing account "shopowner" as dealer is accepted and
    // can be confirmed.
    Fields.insert(Fields.begin(), {u"dealerLogin"_s, u"nodealer"_s});
    EXPECT_EQ(Client->CallResult(AddDealer, Fields), u"InvalidCredentials");
    EXPECT_TRUE(Sandbox->RegistrationCode(Registration.Login).isEmpty());
    Fields.front().second = u"shopowner"_s;
    EXPECT_EQ(Client->CallResult(AddDealer, Fields), u"OK");
    EXPECT_EQ(ConfirmCode(Registration.Login, Sandbox->RegistrationCode(Registration.Login)), u"OK");
}

// One refusal case: Name becomes the test's name, Change edits the default registration, and
// Expected is the result the service must answer.
struct TRefusalCase
{
    const char *Name;
    std::function<void(TRegistration &)> Change;
    QString Expected;
};

// Against the account "shopowner" (Owner@Example.com, +79005550000) and a pending registration "pending1"
// (pending@example.com, 79001112233).
const TRefusalCase RefusalCases[] = {
    {"EmailWithoutDomain", [](TRegistration &R) { R.Email = u"user@example"_s; }, u"InvalidEmail"_s},
    {"EmailEmpty", [](TRegistration &R) { R.Email.clear(); }, u"InvalidEmail"_s},
    {"LoginTooShort", [](TRegistration &R) { R.Login = u"abcde"_s; }, u"InvalidUserName"_s},
    {"LoginTooLong", [](TRegistration &R) { R.Login = u"abcdefghijklmnop"_s; }, u"InvalidUserName"_s},
    {"LoginCyrillic", [](TRegistration &R) { R.Login = u"логин123"_s; }, u"InvalidUserName"_s},
    {"LoginWithDot", [](TRegistration &R) { R.Login = u"new.user"_s; }, u"InvalidUserName"_s},
    {"PasswordTooShort", [](TRegistration &R) { R.Password = u"12345"_s; }, u"InvalidPassword"_s},
    {"PasswordTooLong", [](TRegistration &R) { R.Password = u"1234567890123456"_s; }, u"InvalidPassword"_s},
    {"PasswordWithSpace", [](TRegistration &R) { R.Password = u"pass word"_s; }, u"InvalidPassword"_s},
    {"PasswordWithTilde", [](TRegistration &R) { R.Password = u"password~"_s; }, u"InvalidPassword"_s},
    {"PhoneTooShort", [](TRegistration &R) { R.Phone = u"+7900123456"_s; }, u"InvalidPhone"_s},
    {"PhoneWithLetters", [](TRegistration &R) { R.Phone = u"+7900123456a"_s; }, u"InvalidPhone"_s},
    {"PhoneTooLong", [](TRegistration &R) { R.Phone = u"79001234567890"_s; }, u"InvalidPhone"_s},
    {"LoginOfAnAccount", [](TRegistration &R) { R.Login = u"ShopOwner"_s; }, u"DuplicateUserName"_s},
    {"LoginOfAPendingRegistration", [](TRegistration &R) { R.Login = u"PENDING1"_s; }, u"DuplicateUserName"_s},
    {"EmailOfAnAccount", [](TRegistration &R) { R.Email = u"owner@example.com"_s; }, u"DuplicateEmail"_s},
    {"EmailOfAPendingRegistration", [](TRegistration &R) { R.Email = u"Pending@Example.com"_s; }, u"DuplicateEmail"_s},
    {"PhoneOfAnAccount", [](TRegistration &R) { R.Phone = u"79005550000"_s; }, u"DuplicatePhone"_s},
    {"PhoneOfAPendingRegistration", [](TRegistration &R) { R.Phone = u"+79001112233"_s; }, u"DuplicatePhone"_s},
    // Checked in this order: the first failing check answers.
    {"BadEmailAndLogin",
     [](TRegistration &R) {
         R.Email = u"x"_s;
         R.Login = u"x"_s;
     },
     u"InvalidEmail"_s},
    {"BadLoginAndPassword",
     [](TRegistration &R) {
         R.Login = u"x"_s;
         R.Password = u"x"_s;
     },
     u"InvalidUserName"_s},
    {"BadPasswordAndPhone",
     [](TRegistration &R) {
         R.Password = u"x"_s;
         R.Phone = u"1"_s;
     },
     u"InvalidPassword"_s},
    {"BadPhoneAndDuplicateLogin",
     [](TRegistration &R) {
         // An invalid phone wins over a duplicate login, so every format check (email, login,
         // password, phone) comes before the duplicate checks (login, then email, then phone).
         R.Phone = u"1"_s;
         R.Login = u"shopowner"_s;
     },
     u"InvalidPhone"_s},
    {"DuplicateLoginAndEmail",
     [](TRegistration &R) {
         R.Login = u"shopowner"_s;
         R.Email = u"owner@example.com"_s;
     },
     u"DuplicateUserName"_s},
    {"DuplicateEmailAndPhone",
     [](TRegistration &R) {
         R.Email = u"owner@example.com"_s;
         R.Phone = u"79005550000"_s;
     },
     u"DuplicateEmail"_s},
    // Boundaries that pass.
    {"ShortestLoginAndPassword",
     [](TRegistration &R) {
         // Six characters is the shortest login and password that pass, since five are refused.
         R.Login = u"abc-_1"_s;
         R.Password = u"!#$%&("_s;
     },
     u"OK"_s},
    {"LongestLoginAndPassword",
     [](TRegistration &R) {
         // Fifteen characters is the longest login and password that pass, since sixteen are
         // refused. For phones, ten digits after the plus are refused, thirteen digits without a
         // plus pass, and fourteen are refused.
         R.Login = u"ABCDEFGHIJKLMN9"_s;
         R.Password = u")*+-=@^_Zz09abc"_s;
     },
     u"OK"_s},
    {"PhoneOfThirteenDigitsWithoutPlus", [](TRegistration &R) { R.Phone = u"3801234567890"_s; }, u"OK"_s},
};

// The parameterised fixture inherits the sandbox setup of CustomerServiceTest.
class CustomerRefusalTest : public CustomerServiceTest, public ::testing::WithParamInterface<TRefusalCase>
{
};

TEST_P(CustomerRefusalTest, AnswersTheCodeAndKeepsNothing)
{
    TRegistration Pending;
    Pending.Login = u"pending1"_s;
    Pending.Email = u"pending@example.com"_s;
    Pending.Phone = u"79001112233"_s;
    // Registers pending1 first, so the cases for a pending duplicate have something to match.
    ASSERT_EQ(Register(Pending), u"OK");

    TRegistration Registration;
    GetParam().Change(Registration);
    EXPECT_EQ(Register(Registration), GetParam().Expected);
    // A refused registration keeps no code. The exception is a login that is pending1's in another
    // case, where the lookup finds pending1's own code. Either way pending1 stays pending.
    EXPECT_EQ(Sandbox->RegistrationCode(Registration.Login).isEmpty(),
              GetParam().Expected != u"OK" && Registration.Login.toLower() != u"pending1");
    EXPECT_FALSE(Sandbox->RegistrationCode(u"pending1"_s).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sandbox, CustomerRefusalTest, ::testing::ValuesIn(RefusalCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(CustomerServiceTest, ReminderGoesOnlyToAKnownEmail)
{
    // An unknown email and an empty email are both refused and record nothing. The known email
    // matches in any case and is recorded as the request spelled it.
    EXPECT_EQ(Client->CallResult(Remember, {{u"customerEmail"_s, u"nobody@example.com"_s}}), u"InvalidEmail");
    EXPECT_EQ(Client->CallResult(Remember, {{u"customerEmail"_s, QString()}}), u"InvalidEmail");
    EXPECT_TRUE(Sandbox->Reminders().isEmpty());
    EXPECT_EQ(Client->CallResult(Remember, {{u"customerEmail"_s, u"OWNER@example.com"_s}}), u"OK");
    EXPECT_EQ(Sandbox->Reminders(), QStringList{u"OWNER@example.com"_s});
}

TEST_F(CustomerServiceTest, ActionPrefixIsItsOwnSetting)
{
    // Namespace and action prefix are set separately. A client that uses the namespace as its
    // action prefix gets status 500 with the fault code soap:Sender.
    TSandboxOptions Options;
    Options.CustomerNamespace = u"http://customers.example/"_s;
    Options.CustomerActionPrefix = u"urn:customers:"_s;
    StartSandbox(Options);
    EXPECT_EQ(Sandbox->CustomerActionPrefix(), u"urn:customers:");
    EXPECT_EQ(Client->CallResult(Remember, {{u"customerEmail"_s, u"owner@example.com"_s}}), u"OK");

    TSoap12TestClient NamespaceAsPrefix(Sandbox->BaseUrl(), "/CustomersAPI/WebService.asmx",
                                        Sandbox->CustomerNamespace(), Sandbox->CustomerNamespace());
    const TSoap12TestClient::TAnswer Answer =
        NamespaceAsPrefix.Call(Remember, {{u"customerEmail"_s, u"owner@example.com"_s}});
    EXPECT_EQ(Answer.Status, 500);
    EXPECT_EQ(Answer.Field(u"soap:Value"_s), u"soap:Sender");
}

TEST(CustomerStateTest, PendingRegistrationAndNewAccountOutliveTheSandbox)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TSandboxOptions Options;
    // The state file lies in a temporary folder. The first sandbox lives in its own scope, so it
    // is destroyed before the second one starts on the same file.
    Options.StateFile = Folder.filePath(u"sandbox.json"_s);
    TRegistration First;
    TRegistration Second;
    Second.Login = u"second"_s;
    Second.Email = u"second@example.com"_s;
    Second.Phone = u"79007654321"_s;
    QString SecondCode;
    {
        TOperatorSandbox Sandbox(Options);
        ASSERT_TRUE(Sandbox.Start());
        TSoap12TestClient Client(Sandbox.BaseUrl(), "/CustomersAPI/WebService.asmx", Sandbox.CustomerNamespace(),
                                 Sandbox.CustomerActionPrefix());
        ASSERT_EQ(Client.CallResult(Add, First.Fields()), u"OK");
        ASSERT_EQ(Client.CallResult(Confirm, {{u"customerLogin"_s, First.Login},
                                              {u"registrationCode"_s, Sandbox.RegistrationCode(First.Login)}}),
                  u"OK");
        ASSERT_EQ(Client.CallResult(Add, Second.Fields()), u"OK");
        SecondCode = Sandbox.RegistrationCode(Second.Login);
        ASSERT_EQ(Client.CallResult(Remember, {{u"customerEmail"_s, First.Email}}), u"OK");
    }
    // The restarted sandbox still has the confirmed account with packets off, the second login's
    // pending code and the reminder. Registering the first login again is a duplicate, and the
    // saved code still confirms the second.
    TOperatorSandbox Later(Options);
    ASSERT_TRUE(Later.Start());
    const std::optional<TSandboxAccount> Account = Later.Account(First.Login);
    ASSERT_TRUE(Account.has_value());
    EXPECT_EQ(Account->Email, First.Email);
    EXPECT_EQ(Account->Phone, First.Phone);
    EXPECT_FALSE(Account->PacketsEnabled);
    EXPECT_EQ(Later.RegistrationCode(Second.Login), SecondCode);
    EXPECT_EQ(Later.Reminders(), QStringList{First.Email});
    TSoap12TestClient Client(Later.BaseUrl(), "/CustomersAPI/WebService.asmx", Later.CustomerNamespace(),
                             Later.CustomerActionPrefix());
    EXPECT_EQ(Client.CallResult(Add, First.Fields()), u"DuplicateUserName");
    EXPECT_EQ(Client.CallResult(Confirm, {{u"customerLogin"_s, Second.Login}, {u"registrationCode"_s, SecondCode}}),
              u"OK");
}

} // namespace

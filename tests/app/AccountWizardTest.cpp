/*
 * Drives TAccountWizard through its page, field and button calls against the sandbox operator. The
 * tests cover navigation, field checks, registration confirmed by an SMS code, the gateway check
 * of a login, the reminder of forgotten credentials, service refusals and the question about a
 * proxy. Sandbox faults make a chosen operation fail, and the boxes the wizard shows are read back
 * through BoxTexts and Interaction.Boxes. The fixture's Clock feeds the wizard its time, so each
 * test can set the hour.
 */
#include "tests/app/AppFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using F = TWizardField;
using P = TWizardPage;

// The first box when the customer service cannot be reached: the error followed by the proxy
// question. CannotConnect is the error alone, shown once the question is no longer asked.
const QString ProxyQuestion = u"Ошибка: Невозможно подключиться к серверу\r\nВы используете прокси-сервер?"_s;
const QString CannotConnect = u"Ошибка: Невозможно подключиться к серверу"_s;

// Drops the connection of the named operation for Count calls of it. The proxy tests count on
// this: with 2, two Next presses fail and the third gets through.
TSandboxFault Dropped(const QString &Operation, int Count)
{
    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::DropConnection;
    Fault.Operation = Operation;
    Fault.Count = Count;
    return Fault;
}

} // namespace

// Each test gets a new wizard on the fixture's deployment and interaction.
class AccountWizardTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The wizard reads the time through this lambda, so a later assignment to Clock changes
        // the greeting without rebuilding the wizard.
        Wizard = std::make_unique<TAccountWizard>(Deployment, Interaction, [this] { return Clock; });
    }

    // The registration data up to the phone page.
    void FillNewAccount(const QString &Login, const QString &Email = u"new@example.com"_s)
    {
        // Next from tsHaveAccount, with the existing-account choice left off, leads to tsLetsMeet.
        // The name then leads to tsNewAccount.
        Wizard->Show(P::tsHaveAccount);
        Wizard->Next();
        // The spaces around the name are trimmed: the registration request later carries it as
        // Анна.
        Wizard->SetText(F::ContactName, u"  Анна "_s);
        Wizard->Next();
        // A failed ASSERT here ends only this helper. The calling test goes on and fails on its
        // own later checks.
        ASSERT_EQ(Wizard->ActivePage(), P::tsNewAccount);
        Wizard->SetText(F::NewEmail, Email);
        Wizard->SetText(F::NewUserName, Login);
        Wizard->SetText(F::NewPassword, u"Secret#1"_s);
        Wizard->SetText(F::NewPassword2, u"Secret#1"_s);
        Wizard->Next();
        ASSERT_EQ(Wizard->ActivePage(), P::tsNewAccountPhone);
    }

    // An account with a fixed password, used to provoke duplicate-login or duplicate-e-mail
    // refusals, or to be found by a reminder.
    void AddAccountWithEmail(const QString &UserName, const QString &Email)
    {
        TSandboxAccount Account;
        Account.UserName = UserName;
        Account.Password = u"secret1"_s;
        Account.Email = Email;
        Sandbox->AddAccount(Account);
    }

    // The wizard's time: 09:00 unless a test sets another.
    QDateTime Clock = QDateTime(QDate(2013, 10, 1), QTime(9, 0));
    std::unique_ptr<TAccountWizard> Wizard;
};

TEST_F(AccountWizardTest, GreetingFollowsTheHour)
{
    // The edges of the periods: night runs from 23:00 to 5:59, morning from 6:00 to 11:59, day
    // from 12:00 to 16:59, and evening from 17:00 to 22:59. Each edge is tested on its last minute
    // and on the next period's first minute.
    const struct
    {
        QTime Time;
        QString Greeting;
    } Cases[] = {
        {QTime(23, 0), u"Доброй ночи!"_s},  {QTime(0, 0), u"Доброй ночи!"_s},   {QTime(5, 59), u"Доброй ночи!"_s},
        {QTime(6, 0), u"Доброе утро!"_s},   {QTime(11, 59), u"Доброе утро!"_s}, {QTime(12, 0), u"Добрый день!"_s},
        {QTime(16, 59), u"Добрый день!"_s}, {QTime(17, 0), u"Добрый вечер!"_s}, {QTime(22, 59), u"Добрый вечер!"_s},
    };
    Wizard->Show(P::tsLetsMeet);
    for (const auto &Case : Cases) {
        // Only the clock changes between checks, so the wizard must read it each time Greeting is
        // called, not once at Show.
        Clock = QDateTime(QDate(2013, 10, 1), Case.Time);
        EXPECT_EQ(Wizard->Greeting(), Case.Greeting + u" Это мы, команда Пеликаст:"_s)
            << Case.Time.toString().toStdString();
    }
}

// The name line and "Далее >" follow the name as it is typed.
TEST_F(AccountWizardTest, NameEnablesNext)
{
    Wizard->Show(P::tsLetsMeet);
    EXPECT_FALSE(Wizard->Buttons().NextEnabled);
    EXPECT_FALSE(Wizard->Buttons().BackEnabled); // not started on the first page
    EXPECT_EQ(Wizard->NameComment(), u"Будем рады познакомиться! :-)");
    Wizard->SetText(F::ContactName, u"  Анна "_s);
    EXPECT_TRUE(Wizard->Buttons().NextEnabled);
    // The comment line greets the user by the trimmed name.
    EXPECT_EQ(Wizard->NameComment(), u"Рады познакомиться, Анна! :-)");
    Wizard->SetText(F::ContactName, u"Анна-Мария Ивановна Петрова"_s);
    // The name is cut to 18 characters: the 27 typed become "Анна-Мария Ивановн".
    EXPECT_EQ(Wizard->Text(F::ContactName), u"Анна-Мария Ивановн");
    // A name of spaces counts as empty. Next is disabled, and pressing it stays on the page.
    Wizard->SetText(F::ContactName, u"   "_s);
    EXPECT_FALSE(Wizard->Buttons().NextEnabled);
    Wizard->Next();
    EXPECT_EQ(Wizard->ActivePage(), P::tsLetsMeet);
}

TEST_F(AccountWizardTest, FieldChecks)
{
    // Login: five characters fail, fifteen pass and sixteen fail, and a dot or Cyrillic letters
    // fail. Password: a space or a dot fails, while the listed punctuation passes. Phone: spaces
    // or dashes fail, eleven digits with a leading 8 or "+7" pass, and ten digits fail. E-mail: a
    // domain without a dot fails.
    const struct
    {
        F Field;
        QString Text;
        bool Passes;
    } Cases[] = {
        {F::NewUserName, u"abcde"_s, false},
        {F::NewUserName, u"abc.def"_s, false},
        {F::NewUserName, u"абвгдеж"_s, false},
        {F::NewUserName, u"Ab-_0123456789z"_s, true},
        {F::NewUserName, u"Ab-_0123456789zz"_s, false},
        {F::NewPassword, u"abc def"_s, false},
        {F::NewPassword, u"abc.def"_s, false},
        {F::NewPassword, u"ab!#cd"_s, true},
        {F::NewPassword, u"A=@^_%&()*+-9"_s, true},
        {F::Phone, u"8 900 123 45 67"_s, false},
        {F::Phone, u"8-900-123-45-67"_s, false},
        {F::Phone, u"89001234567"_s, true},
        {F::Phone, u"+79001234567"_s, true},
        {F::Phone, u"8900123456"_s, false},
        {F::NewEmail, u"a@b.ru"_s, true},
        {F::NewEmail, u"a@b"_s, false},
        {F::RememberEmail, u"me@example.com"_s, true},
    };
    // Every field is checked while the wizard is on tsHaveAccount, whatever page the field belongs
    // to.
    Wizard->Show(P::tsHaveAccount);
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Text.toStdString());
        Wizard->SetText(Case.Field, Case.Text);
        EXPECT_EQ(Wizard->FieldPasses(Case.Field), Case.Passes);
        // The error appears only after the field is left, and then exactly when the check fails.
        Wizard->LeaveField(Case.Field);
        EXPECT_EQ(Wizard->ErrorVisible(Case.Field), !Case.Passes);
    }
    // Typing hides the error as soon as the value passes; it never shows it.
    Wizard->SetText(F::NewPassword2, u"other"_s);
    Wizard->LeaveField(F::NewPassword2);
    EXPECT_TRUE(Wizard->ErrorVisible(F::NewPassword2));
    // Once the repeat matches the password, the field passes and its visible error goes away
    // without the field being left.
    Wizard->SetText(F::NewPassword2, Wizard->Text(F::NewPassword));
    EXPECT_FALSE(Wizard->ErrorVisible(F::NewPassword2));
    Wizard->SetText(F::NewPassword2, u"x"_s);
    EXPECT_FALSE(Wizard->ErrorVisible(F::NewPassword2));
    EXPECT_EQ(TAccountWizard::ErrorText(F::NewPassword2), u"Введите одинаковые пароли");
}

// The page's checks all run; the first failing field gets the focus.
TEST_F(AccountWizardTest, NewAccountPageShowsEveryError)
{
    Wizard->Show(P::tsLetsMeet);
    Wizard->SetText(F::ContactName, u"Анна"_s);
    Wizard->Next();
    Wizard->SetText(F::NewEmail, u"new@example.com"_s);
    // The login is too short, the password contains a space, and the repeat differs from the
    // password. That makes three failures, while the e-mail passes.
    Wizard->SetText(F::NewUserName, u"abc"_s);
    Wizard->SetText(F::NewPassword, u"abc def"_s);
    Wizard->SetText(F::NewPassword2, u"abc"_s);
    Wizard->Next();
    EXPECT_EQ(Wizard->ActivePage(), P::tsNewAccount);
    // The focus goes to NewUserName, the first failing field, even though three fields fail.
    EXPECT_EQ(Wizard->Focus(), F::NewUserName);
    EXPECT_FALSE(Wizard->ErrorVisible(F::NewEmail));
    EXPECT_TRUE(Wizard->ErrorVisible(F::NewUserName));
    EXPECT_TRUE(Wizard->ErrorVisible(F::NewPassword));
    EXPECT_TRUE(Wizard->ErrorVisible(F::NewPassword2));
    // Back and forth again: the errors are hidden on arrival.
    Wizard->Back();
    Wizard->Next();
    EXPECT_FALSE(Wizard->ErrorVisible(F::NewUserName));
}

// A new account: the customer is added with the phone in international form without "+", the code sent by
// SMS confirms it, and going back to the phone page and on again does not register twice.
TEST_F(AccountWizardTest, NewAccountConfirmedWithTheSmsCode)
{
    FillNewAccount(u"newshop1"_s);
    EXPECT_EQ(Wizard->Buttons().NextCaption, u"Далее >");
    // The spaces make the phone fail, so Next stays on the page and sends no registration request.
    Wizard->SetText(F::Phone, u"8 900 123 45 67"_s);
    Wizard->Next();
    EXPECT_EQ(Wizard->ActivePage(), P::tsNewAccountPhone);
    EXPECT_TRUE(Wizard->ErrorVisible(F::Phone));
    EXPECT_EQ(RequestCount(u"AddCustomerWithPhoneConfirmation"_s), 0);

    Wizard->SetText(F::Phone, u"89001234567"_s);
    Wizard->Next();
    ASSERT_EQ(Wizard->ActivePage(), P::tsNewAccountCode);
    // The button reads "Далее >" until the code page, where it becomes "Готово".
    EXPECT_EQ(Wizard->Buttons().NextCaption, u"Готово");
    ASSERT_EQ(RequestCount(u"AddCustomerWithPhoneConfirmation"_s), 1);
    for (const TRecordedRequest &Request : Sandbox->Requests()) {
        if (Request.Operation == u"AddCustomerWithPhoneConfirmation") {
            // The typed 89001234567 goes out as 79001234567, with the leading 8 turned into 7 and
            // no "+". The outcome later has +79001234567.
            EXPECT_TRUE(Request.Body.contains("<confirmationPhone>79001234567</confirmationPhone>"));
            EXPECT_TRUE(Request.Body.contains("<customerContactName>Анна</customerContactName>"));
        }
    }

    // Going back to the phone page and on again reaches the code page without a second
    // registration request, so the count stays 1.
    Wizard->Back();
    EXPECT_EQ(Wizard->ActivePage(), P::tsNewAccountPhone);
    Wizard->Next();
    EXPECT_EQ(Wizard->ActivePage(), P::tsNewAccountCode);
    EXPECT_EQ(RequestCount(u"AddCustomerWithPhoneConfirmation"_s), 1);

    const QString Code = Sandbox->RegistrationCode(u"newshop1"_s);
    ASSERT_FALSE(Code.isEmpty());
    // A code that is certain to differ from the real one: 000000, or 111111 when the real code is
    // 000000.
    Wizard->SetText(F::Code, Code == u"000000" ? u"111111"_s : u"000000"_s);
    Wizard->Next();
    // A wrong code keeps the wizard open, focuses the code field and shows one box.
    EXPECT_FALSE(Wizard->Closed());
    EXPECT_EQ(Wizard->Focus(), F::Code);
    EXPECT_EQ(BoxTexts(), QStringList({u"Ошибка: Неправильный код\r\nПожалуйста, введите код в точности так, как он "
                                       u"указан в СМС."_s}));

    Wizard->SetText(F::Code, Code);
    Wizard->Next();
    ASSERT_TRUE(Wizard->Closed());
    const TWizardOutcome Outcome = Wizard->Outcome();
    EXPECT_EQ(Outcome.Result, WizardResult::OK);
    EXPECT_EQ(Outcome.UserName, u"newshop1");
    EXPECT_EQ(Outcome.Password, u"Secret#1");
    EXPECT_EQ(Outcome.Email, u"new@example.com");
    EXPECT_EQ(Outcome.Phone, u"+79001234567");
    // The sandbox now holds the account under the chosen login.
    EXPECT_TRUE(Sandbox->Account(u"newshop1"_s).has_value());
}

// Answers of the service about the data send the user back to the field they concern.
TEST_F(AccountWizardTest, ServiceRefusalsFocusTheirField)
{
    // With this login and e-mail taken, the sandbox refuses either one as a duplicate.
    AddAccountWithEmail(u"existing1"_s, u"taken@example.com"_s);
    const struct
    {
        const char *Name;
        QString Login;
        QString Email;
        QString Message;
        P Page;
        F Focus;
    } Cases[] = {
        {"duplicate login", u"existing1"_s, u"new@example.com"_s,
         u"Ошибка: Неуникальный логин\r\nПользователь с таким логином уже зарегистрирован."_s, P::tsNewAccount,
         F::NewUserName},
        {"duplicate e-mail", u"newshop2"_s, u"taken@example.com"_s,
         u"Ошибка: Неуникальный адрес электронной почты\r\nПользователь с таким адресом электронной почты уже "
         u"зарегистрирован."_s,
         P::tsNewAccount, F::NewEmail},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The previous case's boxes are cleared, so BoxTexts holds only the box of this case.
        Interaction.Boxes.clear();
        // A new wizard for each case, so nothing from the previous registration attempt carries
        // over. This one is built without the clock.
        Wizard = std::make_unique<TAccountWizard>(Deployment, Interaction);
        FillNewAccount(Case.Login, Case.Email);
        Wizard->SetText(F::Phone, u"89005550000"_s);
        Wizard->Next();
        EXPECT_EQ(BoxTexts(), QStringList({Case.Message}));
        EXPECT_EQ(Interaction.Boxes.value(0).Title, u"Ошибка");
        // The refusal sends the wizard from the phone page back to tsNewAccount with the offending
        // field focused, and no user name is kept.
        EXPECT_EQ(Wizard->ActivePage(), Case.Page);
        EXPECT_EQ(Wizard->Focus(), Case.Focus);
        EXPECT_TRUE(Wizard->UserName().isEmpty());
    }
}

// An unreachable customer service asks about a proxy once per wizard; afterwards errors are only shown.
TEST_F(AccountWizardTest, ProxyQuestionOnlyOnce)
{
    FillNewAccount(u"newshop3"_s);
    Wizard->SetText(F::Phone, u"89001112233"_s);
    // Two dropped calls: the first and the second Next fail, and the third reaches the service.
    Sandbox->InjectFault(Dropped(u"AddCustomerWithPhoneConfirmation"_s, 2));
    // After No to the proxy question the plain error follows. The retry index moves to 1, so the
    // question is not asked again.
    Interaction.BoxAnswers = {TMsgResult::No};
    Wizard->Next();
    EXPECT_EQ(BoxTexts(), QStringList({ProxyQuestion, CannotConnect}));
    EXPECT_EQ(Wizard->Focus(), F::Phone);
    EXPECT_EQ(Wizard->CustAPIRetryIndex(), 1);

    Interaction.Boxes.clear();
    // The second failure shows only the error, without the question.
    Wizard->Next();
    EXPECT_EQ(BoxTexts(), QStringList({CannotConnect}));
    EXPECT_EQ(Wizard->ActivePage(), P::tsNewAccountPhone);

    Interaction.Boxes.clear();
    Wizard->Next(); // the service is back
    EXPECT_TRUE(Interaction.Boxes.isEmpty());
    EXPECT_EQ(Wizard->ActivePage(), P::tsNewAccountCode);
}

// "Yes" and a confirmed proxy dialog try again at once.
TEST_F(AccountWizardTest, ProxyConfirmedTriesAgain)
{
    FillNewAccount(u"newshop4"_s);
    Wizard->SetText(F::Phone, u"89001112244"_s);
    // One dropped call. After Yes and a confirmed proxy dialog the wizard retries within the same
    // Next, and the retry reaches the code page.
    Sandbox->InjectFault(Dropped(u"AddCustomerWithPhoneConfirmation"_s, 1));
    Interaction.BoxAnswers = {TMsgResult::Yes};
    Interaction.ProxyDialogAnswer = true;
    Wizard->Next();
    EXPECT_EQ(BoxTexts(), QStringList({ProxyQuestion}));
    EXPECT_EQ(Interaction.ProxyDialogs, 1);
    // The confirmed dialog has switched the proxy on; the fixture starts with it off.
    EXPECT_TRUE(ProxySettings().UseProxy());
    EXPECT_EQ(Wizard->ActivePage(), P::tsNewAccountCode);
}

// An existing login is verified against the gateway before the wizard closes.
TEST_F(AccountWizardTest, LoginIsVerifiedByTheGateway)
{
    Wizard->Show(P::tsGotAccount);
    EXPECT_FALSE(Wizard->Buttons().BackVisible);
    EXPECT_EQ(Wizard->Buttons().NextCaption, u"Готово");
    Wizard->SetText(F::UserName, DemoUser());
    // A wrong password is refused with one box. The login field gets the focus and the wizard
    // stays open.
    Wizard->SetText(F::Password, u"wrong"_s);
    Wizard->Next();
    EXPECT_FALSE(Wizard->Closed());
    EXPECT_EQ(Wizard->Focus(), F::UserName);
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_TRUE(Interaction.Boxes[0].Text.startsWith(u"Ошибка: Неправильный логин или пароль"_s));

    // An HTTP-status fault on GetRoubleBalance makes the gateway unreachable while the correct
    // password is checked.
    TSandboxFault Unreachable;
    Unreachable.Kind = TSandboxFault::TKind::HttpStatus;
    Unreachable.Operation = u"GetRoubleBalance"_s;
    Sandbox->InjectFault(Unreachable);
    Interaction.Boxes.clear();
    Interaction.BoxAnswers = {TMsgResult::No};
    Wizard->SetText(F::Password, DemoPassword());
    Wizard->Next();
    const QString GatewayUnreachable = u"Ошибка: Невозможно подключиться к СМС шлюзу"_s;
    EXPECT_EQ(BoxTexts(),
              QStringList({GatewayUnreachable + u"\r\nВы используете прокси-сервер?"_s, GatewayUnreachable}));
    // As with the customer service, No uses up the question (SMSGatewayRetryIndex 1). The next
    // Next passes the check and closes the wizard with the verified credentials.
    EXPECT_EQ(Wizard->SMSGatewayRetryIndex(), 1);

    Wizard->Next();
    ASSERT_TRUE(Wizard->Closed());
    EXPECT_EQ(*Wizard->ModalResult(), WizardResult::OK);
    EXPECT_EQ(Wizard->UserName(), DemoUser());
    EXPECT_EQ(Wizard->Password(), DemoPassword());
}

// The reminder page: "Отмена" returns to the login page; an accepted request closes with 7.
TEST_F(AccountWizardTest, ReminderOfForgottenCredentials)
{
    AddAccountWithEmail(u"existing2"_s, u"owner@example.com"_s);
    Wizard->Show(P::tsHaveAccount);
    // With the existing-account choice on, Next goes to tsGotAccount instead of tsLetsMeet.
    Wizard->SetGotAccountChosen(true);
    Wizard->Next();
    ASSERT_EQ(Wizard->ActivePage(), P::tsGotAccount);
    EXPECT_TRUE(Wizard->Buttons().BackEnabled);
    Wizard->RememberAccountClick();
    ASSERT_EQ(Wizard->ActivePage(), P::tsRememberAccount);
    EXPECT_FALSE(Wizard->Buttons().BackVisible);
    // Cancel on the reminder page returns to the login page instead of closing the wizard.
    Wizard->Cancel();
    EXPECT_EQ(Wizard->ActivePage(), P::tsGotAccount);
    EXPECT_FALSE(Wizard->Closed());

    Wizard->RememberAccountClick();
    // An incomplete address fails the field check, so no reminder request reaches the sandbox.
    Wizard->SetText(F::RememberEmail, u"owner@"_s);
    Wizard->Next();
    EXPECT_TRUE(Wizard->ErrorVisible(F::RememberEmail));
    EXPECT_TRUE(Sandbox->Reminders().isEmpty());

    // A well-formed address with no account behind it: the service's refusal is shown and the
    // field focused.
    Wizard->SetText(F::RememberEmail, u"nobody@example.com"_s);
    Wizard->Next();
    EXPECT_EQ(BoxTexts(), QStringList({u"Ошибка: Неправильный адрес электронной почты\r\nПользователь с таким "
                                       u"адресом электронной почты не найден."_s}));
    EXPECT_EQ(Wizard->Focus(), F::RememberEmail);

    Wizard->SetText(F::RememberEmail, u"owner@example.com"_s);
    Wizard->Next();
    ASSERT_TRUE(Wizard->Closed());
    // An accepted reminder closes the wizard with WizardResult::No and keeps the e-mail.
    EXPECT_EQ(Wizard->Outcome().Result, WizardResult::No);
    EXPECT_EQ(Wizard->Email(), u"owner@example.com");
    EXPECT_EQ(Sandbox->Reminders(), QStringList({u"owner@example.com"_s}));
}

// A cancelled wizard leaves nothing behind, even after a registration step succeeded.
TEST_F(AccountWizardTest, CancelClearsTheValues)
{
    FillNewAccount(u"newshop5"_s);
    Wizard->SetText(F::Phone, u"89001112255"_s);
    Wizard->Next();
    ASSERT_EQ(Wizard->ActivePage(), P::tsNewAccountCode);
    // The registration request has already succeeded, so UserName is set before Cancel.
    EXPECT_EQ(Wizard->UserName(), u"newshop5");
    Wizard->Cancel();
    // Cancel clears every value the wizard kept, including those from the successful step.
    EXPECT_EQ(Wizard->Outcome().Result, WizardResult::Cancel);
    EXPECT_TRUE(Wizard->UserName().isEmpty());
    EXPECT_TRUE(Wizard->Password().isEmpty());
    EXPECT_TRUE(Wizard->Email().isEmpty());
    EXPECT_TRUE(Wizard->Phone().isEmpty());
}

TEST_F(AccountWizardTest, BackFollowsThePageOrder)
{
    Wizard->Show(P::tsHaveAccount);
    EXPECT_FALSE(Wizard->Buttons().BackEnabled);
    Wizard->Next();
    EXPECT_EQ(Wizard->ActivePage(), P::tsLetsMeet);
    EXPECT_TRUE(Wizard->Buttons().BackEnabled);
    Wizard->Back();
    EXPECT_EQ(Wizard->ActivePage(), P::tsHaveAccount);
    Wizard->SetGotAccountChosen(true);
    Wizard->Next();
    EXPECT_EQ(Wizard->ActivePage(), P::tsGotAccount);
    Wizard->Back();
    EXPECT_EQ(Wizard->ActivePage(), P::tsHaveAccount);
    // The code field's key filter refuses a letter and accepts a digit and backspace.
    EXPECT_FALSE(TAccountWizard::CodeKeyAccepted(u'a'));
    EXPECT_TRUE(TAccountWizard::CodeKeyAccepted(u'7'));
    EXPECT_TRUE(TAccountWizard::CodeKeyAccepted(u'\b'));
}

// The header's log in with the real wizard on the sandbox: the account is the one the gateway verified.
TEST_F(AccountWizardTest, LogInThroughTheWizard)
{
    // The hook receives the start page that LogIn chooses. The demo credentials pass the gateway
    // check, so one Next closes the dialog with its outcome.
    State->SetAccountWizard([this](TWizardPage StartPage) {
        TAccountWizard Dialog(Deployment, Interaction);
        Dialog.Show(StartPage);
        Dialog.SetText(F::UserName, DemoUser());
        Dialog.SetText(F::Password, DemoPassword());
        Dialog.Next();
        return Dialog.Outcome();
    });
    State->Login().LogIn();
    // The login panel, user name and balance come from the account the gateway verified, and no
    // box was shown on the way.
    EXPECT_TRUE(State->LoginPanel().LoggedIn);
    EXPECT_EQ(State->UserName(), DemoUser());
    EXPECT_EQ(State->RoubleBalance(), TOperatorSandbox::DemoBalance());
    EXPECT_TRUE(Interaction.Boxes.isEmpty());
}

/*
 * Tests of the login state that TGatewayLogin keeps in State against the operator sandbox: the
 * start-up login, the account wizard, logging out, the balance shown, the proxy question, the
 * sender addresses and the rules for new ones, and the top-up page. Each test sets up accounts,
 * faults and stored values in Sandbox and canned answers in Interaction or the wizard, calls one
 * Login() method, then checks State, the recorded boxes, the opened URLs, the settings file and
 * how many requests of each operation reached the sandbox. Table tests share one fixture, so every
 * case resets what it changed before the next one.
 */
#include "app/WebRequests.h"
#include "core/SettingsKeys.h"
#include "tests/app/AppFixture.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace K = SettingsKeys;

namespace {

// The optional returned by FromDecimalText is dereferenced unchecked, so callers pass only literal
// decimal texts that parse, such as "0.35".
Currency Money(const char *Text)
{
    return *Currency::FromDecimalText(QString::fromLatin1(Text));
}

// A fault for the next Count calls of Operation; Kind picks how they fail, and ResultCode or
// DelayMs are filled in by the caller where needed.
TSandboxFault Fault(TSandboxFault::TKind Kind, const QString &Operation, int Count = 1)
{
    TSandboxFault Result;
    Result.Kind = Kind;
    Result.Operation = Operation;
    Result.Count = Count;
    return Result;
}

// Expected box texts: CannotConnect is also the first part of the proxy question, and InvalidLogin
// is shown after an "Ошибка: " prefix.
const QString CannotConnect = u"Ошибка: Невозможно подключиться к СМС шлюзу"_s;
const QString InvalidLogin =
    u"Неправильный логин или пароль\r\nЕсли вы забыли свой пароль, сообщите нам, и мы вам его напомним."_s;

} // namespace

class GatewayLoginTest : public AppTest
{
protected:
    TGatewayLogin &Login() { return State->Login(); }

    // Credentials and balance as the settings file of the last run left them.
    void StoreLogin(const QString &UserName, const QString &Password, Currency Balance, Currency Tariff)
    {
        State->SetCredentials(UserName, Password);
        State->SetRoubleBalance(Balance);
        State->SetTariff(Tariff);
    }

    void AddAccount(const QString &UserName, const QString &Password, Currency Balance, Currency Tariff,
                    const QStringList &Addresses = {})
    {
        TSandboxAccount Account;
        Account.UserName = UserName;
        Account.Password = Password;
        Account.Balance = Balance;
        Account.Tariff = Tariff;
        Account.SenderAddresses = Addresses;
        Sandbox->AddAccount(Account);
    }
};

// The start-up login: the stored balance decides whether the stored login is trusted; an unreachable
// gateway keeps what was stored.
TEST_F(GatewayLoginTest, StartupLoginCases)
{
    // An account whose tariff is not available, used by the last case: its balance of 3 must not
    // be shown.
    AddAccount(u"notariff"_s, u"secret"_s, Money("3"), Currency::NotAvailable());
    // Every case stores a tariff of 0.35; BalanceRequests counts GetRoubleBalance requests. A
    // stored balance of NotAvailable logs out with no request at all, an offline gateway keeps
    // both stored values, and a refused login keeps the stored tariff while clearing the balance.
    const struct
    {
        const char *Name;
        QString UserName;
        QString Password;
        Currency StoredBalance;
        std::optional<TSandboxFault> Fault;
        bool LoggedIn;
        Currency Balance;
        Currency Tariff;
        int BalanceRequests;
    } Cases[] = {
        {"stored -1 logs out without asking",
         DemoUser(),
         DemoPassword(),
         Currency::NotAvailable(),
         {},
         false,
         Currency::NotAvailable(),
         Money("0.35"),
         0},
        {"balance and tariff asked anew",
         DemoUser(),
         DemoPassword(),
         Money("10"),
         {},
         true,
         TOperatorSandbox::DemoBalance(),
         TOperatorSandbox::DemoTariff(),
         1},
        {"offline keeps the stored values", DemoUser(), DemoPassword(), Money("10"),
         Fault(TSandboxFault::TKind::HttpStatus, u"GetRoubleBalance"_s), true, Money("10"), Money("0.35"), 1},
        {"refused login logs out",
         DemoUser(),
         u"wrong"_s,
         Money("10"),
         {},
         false,
         Currency::NotAvailable(),
         Money("0.35"),
         1},
        {"no tariff: no balance, still logged in",
         u"notariff"_s,
         u"secret"_s,
         Money("10"),
         {},
         true,
         Currency::NotAvailable(),
         Currency::NotAvailable(),
         1},
    };
    // Requests are cleared before each case and faults after it, so counts and faults do not carry
    // over; StoreLogin restores the credentials a refused case cleared.
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Sandbox->ClearRequests();
        if (Case.Fault)
            Sandbox->InjectFault(*Case.Fault);
        StoreLogin(Case.UserName, Case.Password, Case.StoredBalance, Money("0.35"));
        // StartupLogin returns true in all these cases: it returns false only when the program
        // closes, as the next test shows.
        EXPECT_TRUE(Login().StartupLogin());
        EXPECT_EQ(State->LoggedIn(), Case.LoggedIn);
        // Logging out clears the password, so an empty password means logged out.
        EXPECT_EQ(State->Password().isEmpty(), !Case.LoggedIn);
        EXPECT_EQ(State->RoubleBalance(), Case.Balance);
        EXPECT_EQ(State->Tariff(), Case.Tariff);
        EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), Case.BalanceRequests);
        EXPECT_EQ(State->LoginPanel().LoggedIn, Case.LoggedIn);
        // Neither refusal nor an unreachable gateway shows a box at start-up.
        EXPECT_TRUE(Interaction.Boxes.isEmpty());
        Sandbox->ClearFaults();
    }
}

// A newer release found before the start-up login ends the program there.
TEST_F(GatewayLoginTest, StartupLoginStopsWhenTheProgramCloses)
{
    Sandbox->SetVersionFile("02.10.2013");
    StoreLogin(DemoUser(), DemoPassword(), Money("10"), Money("1"));
    Interaction.BoxAnswers = {TMsgResult::No};
    // With this version file and a No answer to the one box, StartupLogin returns false before any
    // balance request is sent.
    EXPECT_FALSE(Login().StartupLogin());
    EXPECT_TRUE(State->Closing());
    EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 0);
}

// Log in through the wizard: a verified login shows the balance and is saved; a login whose balance
// query fails returns to the logged-out header and is saved without the credentials.
TEST_F(GatewayLoginTest, LogInKeepsOnlyALoginWithABalance)
{
    // The wizard answer lists its result, user name and password, then an e-mail address and one
    // more text; LogIn opens the wizard on its tsGotAccount page.
    AnswerWizardWith({WizardResult::OK, DemoUser(), DemoPassword(), {}, {}});
    Login().LogIn();
    EXPECT_EQ(WizardStarts, QList<TWizardPage>({TWizardPage::tsGotAccount}));
    EXPECT_TRUE(State->LoginPanel().LoggedIn);
    EXPECT_EQ(State->LoginPanel().UserName, DemoUser());
    // The demo account's balance and tariff, shown with a comma as decimal separator.
    EXPECT_EQ(State->BalanceDisplay().Value, u"500,00");
    EXPECT_EQ(State->BalanceDisplay().Hint, u"Тариф: 2,50 руб. за СМС");
    EXPECT_EQ(TIniFile(GetIniFileName()).ReadString(K::SectionSettings, K::GatewayUser), DemoUser());

    // A second login with a wrong password replaces the first one.
    AnswerWizardWith({WizardResult::OK, DemoUser(), u"wrong"_s, {}, {}});
    Login().LogIn();
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text, u"Ошибка: "_s + InvalidLogin);
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Ошибка");
    EXPECT_EQ(Interaction.Boxes[0].Icon, TMsgIcon::Error);
    EXPECT_FALSE(State->LoginPanel().LoggedIn);
    EXPECT_FALSE(State->BalanceDisplay().Visible);
    EXPECT_EQ(State->RoubleBalance(), Currency::NotAvailable());
    // The "<absent>" default tells a missing key from an empty value: the keys are written, with
    // empty values.
    const TIniFile Ini(GetIniFileName());
    EXPECT_EQ(Ini.ReadString(K::SectionSettings, K::GatewayUser, u"<absent>"_s), QString());
    EXPECT_EQ(Ini.ReadString(K::SectionSettings, K::GatewayPassword, u"<absent>"_s), QString());
    // A balance of NotAvailable is saved as "-1", the value the first start-up case treats as
    // logged out.
    EXPECT_EQ(Ini.ReadString(K::SectionSettings, K::Balance), u"-1");
}

// The other wizard results: a reminder is reported and saved, a cancel changes nothing.
TEST_F(GatewayLoginTest, LogInReminderAndCancel)
{
    AnswerWizardWith({WizardResult::Cancel, {}, {}, {}, {}});
    Login().LogIn();
    // A cancelled wizard does not even create the settings file.
    EXPECT_FALSE(QFile::exists(GetIniFileName()));
    EXPECT_TRUE(Interaction.Boxes.isEmpty());

    // Result No is the reminder: the box repeats the e-mail address from the wizard's answer and
    // the settings are saved.
    AnswerWizardWith({WizardResult::No, {}, {}, u"me@example.com"_s, {}});
    Login().LogIn();
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text, u"После проверки менеджером ваши логин и пароль будут отправлены письмом по "
                                         u"электронной почте на адрес \"me@example.com\".");
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Информация");
    EXPECT_TRUE(QFile::exists(GetIniFileName()));
}

// The wizard for an action that needs a login: its result, saving unless cancelled.
TEST_F(GatewayLoginTest, RunAccountWizardResults)
{
    AnswerWizardWith({WizardResult::Cancel, {}, {}, {}, {}});
    // EnsureLoggedIn opens the wizard on tsHaveAccount, unlike LogIn, and returns false on cancel.
    EXPECT_FALSE(Login().EnsureLoggedIn());
    EXPECT_EQ(WizardStarts, QList<TWizardPage>({TWizardPage::tsHaveAccount}));
    EXPECT_FALSE(QFile::exists(GetIniFileName()));

    AnswerWizardWith({WizardResult::OK, DemoUser(), DemoPassword(), {}, u"+79001234567"_s});
    // RunAccountWizard returns the wizard's result; OK logs in and asks the balance at once.
    EXPECT_EQ(Login().RunAccountWizard(), WizardResult::OK);
    EXPECT_TRUE(State->LoggedIn());
    EXPECT_EQ(State->RoubleBalance(), TOperatorSandbox::DemoBalance());
    EXPECT_TRUE(QFile::exists(GetIniFileName()));
    // Logged in now: no wizard.
    WizardStarts.clear();
    EXPECT_TRUE(Login().EnsureLoggedIn());
    EXPECT_TRUE(WizardStarts.isEmpty());
}

// Log out: nothing is asked of the gateway for it; the addresses fall back to "TESTSMS".
TEST_F(GatewayLoginTest, LogOutForgetsTheLogin)
{
    AddAccount(u"shop"_s, u"secret"_s, Money("10"), Money("1"), {u"SHOP"_s});
    StoreLogin(u"shop"_s, u"secret"_s, Money("10"), Money("1"));
    State->SetSenderAddresses({u"TESTSMS"_s, u"SHOP"_s}, 1);
    // LogOut sends no request and resets the address box to "TESTSMS" alone, even though "SHOP"
    // was selected.
    Login().LogOut();
    EXPECT_FALSE(State->LoggedIn());
    EXPECT_TRUE(State->Password().isEmpty());
    EXPECT_EQ(State->RoubleBalance(), Currency::NotAvailable());
    EXPECT_FALSE(State->LoginPanel().LoggedIn);
    EXPECT_EQ(State->SenderAddressBox().Items, QStringList({u"TESTSMS"_s}));
    EXPECT_EQ(State->SenderAddressBox().Text, u"TESTSMS");
    EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 0);
    EXPECT_EQ(TIniFile(GetIniFileName()).ReadString(K::SectionSettings, K::Balance), u"-1");
}

// A failed refresh shows "?" and keeps the login; a tariff of −1 shows no hint.
TEST_F(GatewayLoginTest, BalanceDisplayFollowsTheQuery)
{
    LogInAsDemo();
    // The next GetRoubleBalance call answers InvalidCredentials.
    TSandboxFault Refused = Fault(TSandboxFault::TKind::ResultCode, u"GetRoubleBalance"_s);
    Refused.ResultCode = u"InvalidCredentials"_s;
    Sandbox->InjectFault(Refused);
    // RefreshBalance reports the refusal but, unlike LogIn, keeps the login and shows "?" for the
    // balance.
    Login().RefreshBalance();
    EXPECT_EQ(BoxTexts(), QStringList({u"Ошибка: "_s + InvalidLogin}));
    EXPECT_TRUE(State->LoginPanel().LoggedIn);
    EXPECT_EQ(State->BalanceDisplay().Value, u"?");

    // The fault covered one call, so this refresh succeeds.
    Login().RefreshBalance();
    EXPECT_EQ(State->BalanceDisplay().Value, u"500,00");
    State->SetTariff(Currency::NotAvailable());
    // The display is rebuilt explicitly here after the tariff changed in State.
    State->UpdateBalanceDisplay();
    EXPECT_EQ(State->BalanceDisplay().Hint, QString());
}

// The first unreachable gateway of one query asks about a proxy server once.
TEST_F(GatewayLoginTest, QueryBalanceAsksAboutAProxyOnce)
{
    LogInAsDemo();
    // The question is CannotConnect plus a line asking whether a proxy server is used, asked with
    // Yes and No buttons.
    const QString Question = CannotConnect + u"\r\nВы используете прокси-сервер?"_s;
    {
        SCOPED_TRACE("no proxy in use, answered No: the error is shown");
        // Two failures are queued but only one request is made: with no proxy in use, No ends the
        // query and the error box follows.
        Sandbox->InjectFault(Fault(TSandboxFault::TKind::HttpStatus, u"GetRoubleBalance"_s, 2));
        Interaction.BoxAnswers = {TMsgResult::No};
        // Tariff is an out parameter, filled only when the query succeeds.
        Currency Tariff = Currency::NotAvailable();
        EXPECT_EQ(Login().QueryBalance(Tariff), Currency::NotAvailable());
        EXPECT_EQ(BoxTexts(), QStringList({Question, CannotConnect}));
        EXPECT_EQ(Interaction.Boxes[0].Buttons, TMsgButtons::YesNo);
        EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 1);
    }
    {
        SCOPED_TRACE("Yes and the dialog confirmed: asked again once");
        Sandbox->ClearFaults();
        Sandbox->ClearRequests();
        Interaction.Boxes.clear();
        // One failure: Yes opens the proxy dialog, its confirmation turns the proxy on, and the
        // retry succeeds, so two requests in all.
        Sandbox->InjectFault(Fault(TSandboxFault::TKind::HttpStatus, u"GetRoubleBalance"_s, 1));
        Interaction.BoxAnswers = {TMsgResult::Yes};
        Interaction.ProxyDialogAnswer = true;
        Currency Tariff = Currency::NotAvailable();
        EXPECT_EQ(Login().QueryBalance(Tariff), TOperatorSandbox::DemoBalance());
        EXPECT_EQ(Tariff, TOperatorSandbox::DemoTariff());
        EXPECT_EQ(BoxTexts(), QStringList({Question}));
        EXPECT_TRUE(ProxySettings().UseProxy());
        EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 2);
    }
    {
        SCOPED_TRACE("offline twice: the second is only shown");
        Sandbox->ClearRequests();
        Interaction.Boxes.clear();
        // Both calls fail here: the proxy is in use from the scope before, so No turns it off and
        // the query is sent once more; that second failure is only reported, not asked about
        // again.
        Sandbox->InjectFault(Fault(TSandboxFault::TKind::HttpStatus, u"GetRoubleBalance"_s, 2));
        Interaction.BoxAnswers = {TMsgResult::No}; // switches the proxy in use off
        Currency Tariff = Currency::NotAvailable();
        EXPECT_EQ(Login().QueryBalance(Tariff), Currency::NotAvailable());
        EXPECT_EQ(BoxTexts(), QStringList({Question, CannotConnect}));
        EXPECT_FALSE(ProxySettings().UseProxy());
        EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 2);
    }
}

// The gateway's list without repeats; the remembered address stays selected, else "TESTSMS"; an unreachable
// gateway leaves "TESTSMS" alone.
TEST_F(GatewayLoginTest, SenderAddressesWithoutRepeats)
{
    // The gateway lists A twice and also "TESTSMS"; the box shows "TESTSMS" first, then each other
    // address once, in the order of its first appearance.
    AddAccount(u"shop"_s, u"secret"_s, Money("10"), Money("1"), {u"A"_s, u"B"_s, u"A"_s, u"TESTSMS"_s});
    StoreLogin(u"shop"_s, u"secret"_s, Money("10"), Money("1"));
    const struct
    {
        const char *Name;
        QString Remembered;
        std::optional<TSandboxFault> Fault;
        QStringList Items;
        QString Selected;
    } Cases[] = {
        {"remembered B", u"B"_s, {}, {u"TESTSMS"_s, u"A"_s, u"B"_s}, u"B"_s},
        {"remembered A", u"A"_s, {}, {u"TESTSMS"_s, u"A"_s, u"B"_s}, u"A"_s},
        {"remembered unknown", u"C"_s, {}, {u"TESTSMS"_s, u"A"_s, u"B"_s}, u"TESTSMS"_s},
        {"offline",
         u"B"_s,
         Fault(TSandboxFault::TKind::HttpStatus, u"GetSenderAddresses"_s),
         {u"TESTSMS"_s},
         u"TESTSMS"_s},
    };
    // Faults are not cleared in this loop: only the last case injects one, and it covers one call.
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.Fault)
            Sandbox->InjectFault(*Case.Fault);
        State->SetSenderAddressText(Case.Remembered);
        Login().RefreshSenderAddresses();
        EXPECT_EQ(State->SenderAddressBox().Items, Case.Items);
        EXPECT_EQ(State->SenderAddressBox().Text, Case.Selected);
        // ItemIndex points to the selected text, not only Text.
        EXPECT_EQ(State->SenderAddressBox().Items.value(State->SenderAddressBox().ItemIndex), Case.Selected);
        EXPECT_TRUE(Interaction.Boxes.isEmpty());
    }
    // Back online: choosing an entry makes it the sender address of messages; none chosen, none used.
    Login().RefreshSenderAddresses();
    // Index 2 of {"TESTSMS", "A", "B"} is "B"; index 3 is past the end and leaves the messages
    // with no address.
    State->SelectSenderAddress(2);
    EXPECT_EQ(State->GetGatewayProperties().Address, u"B");
    State->SelectSenderAddress(3);
    EXPECT_EQ(State->GetGatewayProperties().Address, QString());
}

TEST(SenderAddressCheckTest, AddressesTheDialogAccepts)
{
    // A plus sign followed by a phone number gets the extra hint to start with 8 instead; any
    // other address starting with a plus sign gets only Wrong.
    const QString Wrong = u"Адрес задан неверно!\r\nВ адресе может быть до 11 латинских символов (за исключением "
                          u"~\"'`^#{}[]|\\ и + в начале) или до 15 цифр."_s;
    const QString UseEight = Wrong + u"\r\n\r\nДля номера телефона в качестве адреса вместо телефонного кода "
                                     u"страны используйте 8 в начале номера, например, 89001234567."_s;
    const QString Missing = u"Адрес должен быть задан!"_s;
    const struct
    {
        QString Address;
        // No error means the address is accepted.
        std::optional<QString> Error;
    } Cases[] = {
        {QString(), Missing},
        {u"   "_s, Missing},
        {u"+79001234567"_s, UseEight},
        {u"+SHOP"_s, Wrong},
        {u"89001234567"_s, {}},
        {u"123456789012345"_s, {}},
        {u"1234567890123456"_s, Wrong},
        {u"ABCDEFGHIJK"_s, {}},
        {u"ABCDEFGHIJKL"_s, Wrong},
        {u"Shop-1.ru"_s, {}},
        {u"a b!$%&()*"_s, {}},
        {u"x@y_z:;<=>?!"_s, Wrong}, // 12 characters
        {u"x@y_z:<=>?"_s, {}},
        {u"Shop+"_s, {}},
        {u"Магазин"_s, Wrong},
        {u"A~B"_s, Wrong},
        {u"A\"B"_s, Wrong},
        {u"A#B"_s, Wrong},
        {u"A\\B"_s, Wrong},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Address.toStdString());
        EXPECT_EQ(TGatewayLogin::SenderAddressError(Case.Address), Case.Error);
    }
}

// A new address goes to the moderator as typed; the list stays as it was.
TEST_F(GatewayLoginTest, NewSenderAddressGoesToTheModerator)
{
    LogInAsDemo();
    State->SetSenderAddresses({u"TESTSMS"_s}, 0);
    ASSERT_TRUE(Login().BeginAddSenderAddress());
    // The check shows its error box itself and returns false.
    EXPECT_FALSE(Login().CheckSenderAddress(u"+79001234567"_s));
    EXPECT_EQ(Interaction.Boxes.value(0).Title, u"Ошибка");
    Interaction.Boxes.clear();

    ASSERT_TRUE(Login().CheckSenderAddress(u"Shop.ru"_s));
    // The address is sent to the moderator exactly as typed; the address box is not changed until
    // it is approved.
    Login().AddAddressWithModeration(u"Shop.ru"_s);
    EXPECT_EQ(Sandbox->Account(DemoUser())->PendingAddresses, QStringList({u"Shop.ru"_s}));
    EXPECT_EQ(BoxTexts(), QStringList({u"Адрес \"Shop.ru\" отправлен модератору для проверки. Когда он будет добавлен "
                                       u"или отклонен, вы получите письмо по электронной почте."_s}));
    EXPECT_EQ(State->SenderAddressBox().Items, QStringList({u"TESTSMS"_s}));

    Interaction.Boxes.clear();
    // A second request for an address still pending fails in the sandbox and is shown as an error
    // box.
    Login().AddAddressWithModeration(u"Shop.ru"_s); // already waiting for the moderator
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Interaction.Boxes[0].Text.startsWith(u"Ошибка: "_s));
}

// Without a login the dialog waits for the wizard.
TEST_F(GatewayLoginTest, NewSenderAddressNeedsALogin)
{
    AnswerWizardWith({WizardResult::Cancel, {}, {}, {}, {}});
    // BeginAddSenderAddress returns false when the login wizard is cancelled.
    EXPECT_FALSE(Login().BeginAddSenderAddress());
    EXPECT_EQ(WizardStarts.size(), 1);
}

// The top-up: the account site's key for the account opens the site logged in; a failed request opens
// the start page; any other answer opens nothing.
TEST_F(GatewayLoginTest, TopUpOpensThePageTheKeyRequestAllows)
{
    // SiteAnswer replaces the sandbox's own answer to the key request; nullopt keeps that answer,
    // which is what the wrong-password case gets.
    const struct
    {
        const char *Name;
        QString Password;
        std::optional<QByteArray> SiteAnswer;
        std::optional<TSandboxFault> Fault;
        TTopUpOutcome Outcome;
    } Cases[] = {
        {"a real key", DemoPassword(), {}, {}, TTopUpOutcome::KeyPage},
        {"two quotes only", u"wrong"_s, {}, {}, TTopUpOutcome::Nothing},
        {"unquoted text", DemoPassword(), QByteArray("Сервис недоступен"), {}, TTopUpOutcome::Nothing},
        {"quoted key with blanks around", DemoPassword(), QByteArray("  \"k1\"\r\n"), {}, TTopUpOutcome::KeyPage},
        {"HTTP error",
         DemoPassword(),
         {},
         Fault(TSandboxFault::TKind::HttpStatus, u"GetLoginOtp"_s),
         TTopUpOutcome::SitePage},
        {"no answer",
         DemoPassword(),
         {},
         Fault(TSandboxFault::TKind::DropConnection, u"GetLoginOtp"_s),
         TTopUpOutcome::SitePage},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Interaction.OpenedUrls.clear();
        // Set in every case, so an override from the case before never carries over.
        Sandbox->SetLoginOtpAnswer(Case.SiteAnswer);
        if (Case.Fault)
            Sandbox->InjectFault(*Case.Fault);
        State->SetCredentials(DemoUser(), Case.Password);
        EXPECT_EQ(Login().TopUpBalance(), Case.Outcome);
        // The waiting state is set whatever the outcome, and only TopUpTimerElapsed clears it.
        EXPECT_TRUE(State->BalanceDisplay().TopUpWaiting);
        Login().TopUpTimerElapsed();
        EXPECT_FALSE(State->BalanceDisplay().TopUpWaiting);
        EXPECT_TRUE(Interaction.Boxes.isEmpty());
        switch (Case.Outcome) {
        case TTopUpOutcome::KeyPage:
            ASSERT_EQ(Interaction.OpenedUrls.size(), 1);
            // The key page logs in on the account site with the key and redirects to the payment
            // page.
            EXPECT_TRUE(
                Interaction.OpenedUrls[0].startsWith(Sandbox->AccountSiteUrl() + u"/Auth/LoginByOtp?loginOtp="));
            EXPECT_TRUE(Interaction.OpenedUrls[0].endsWith(u"&redirectUrl=Payment%2fAddRubles"_s));
            break;
        case TTopUpOutcome::SitePage:
            EXPECT_EQ(Interaction.OpenedUrls, QStringList({Sandbox->AccountSiteUrl()}));
            break;
        case TTopUpOutcome::Nothing:
            EXPECT_TRUE(Interaction.OpenedUrls.isEmpty());
            break;
        }
        Sandbox->ClearFaults();
    }
    // Ends the override so that later requests get the sandbox's own answer again.
    Sandbox->SetLoginOtpAnswer(std::nullopt);
}

// The page opened with the key logs the account in on the site, once.
TEST_F(GatewayLoginTest, TopUpKeyLogsInOnTheSiteOnce)
{
    LogInAsDemo();
    ASSERT_EQ(Login().TopUpBalance(), TTopUpOutcome::KeyPage);
    ASSERT_EQ(Interaction.OpenedUrls.size(), 1);
    // A plain HTTP client standing for the browser that opens the URL.
    THttpTransport Browser;
    const THttpResponse First = Browser.Get(Interaction.OpenedUrls[0]);
    EXPECT_EQ(First.Status, 200);
    EXPECT_TRUE(QString::fromUtf8(First.Body).contains(u"demo: Payment/AddRubles"_s));
    // The key is accepted once; the same URL opened again is refused with 403.
    EXPECT_EQ(Browser.Get(Interaction.OpenedUrls[0]).Status, 403);
}

// User name and password reach the key request in Windows-1251, percent-encoded.
TEST_F(GatewayLoginTest, TopUpEncodesTheCredentials)
{
    TSandboxAccount Account;
    Account.UserName = u"Магазин"_s;
    // A password holding &, a space and = shows each of them percent-encoded rather than ending
    // the value.
    Account.Password = u"p&ss word=1"_s;
    Account.Balance = Money("1");
    Account.Tariff = Money("1");
    Sandbox->AddAccount(Account);
    State->SetCredentials(Account.UserName, Account.Password);

    EXPECT_EQ(Login().TopUpBalance(), TTopUpOutcome::KeyPage);
    QString Target;
    // The target of the last GetLoginOtp request recorded by the sandbox.
    for (const TRecordedRequest &Request : Sandbox->Requests()) {
        if (Request.Operation == u"GetLoginOtp")
            Target = Request.Target;
    }
    // The user name arrives as its Windows-1251 bytes percent-encoded with upper-case hex, and a
    // space becomes %20, not "+".
    EXPECT_EQ(Target, u"/Account/Auth/GetLoginOtp?userName=%CC%E0%E3%E0%E7%E8%ED&password=p%26ss%20word%3D1"_s);
}

TEST(TopUpTextsTest, KeyOfAnAnswer)
{
    // A key is the text between two quotes after the blanks around them are trimmed; an empty key,
    // a missing closing quote, a single quote or an empty answer give none.
    const struct
    {
        QString Answer;
        std::optional<QString> Key;
    } Cases[] = {
        {u"\"\""_s, {}}, {u"\"k\""_s, u"k"_s}, {u" \"abc\" "_s, u"abc"_s}, {u"abc"_s, {}}, {u"\"abc"_s, {}},
        {u"\""_s, {}},   {QString(), {}},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(TGatewayLogin::LoginKeyOf(Case.Answer), Case.Key) << Case.Answer.toStdString();
}

TEST(TopUpTextsTest, QueryValuesInWindows1251)
{
    // The punctuation in the second check stays as it is except "_" and "~"; each Cyrillic letter
    // becomes one Windows-1251 byte, and "/", "?", "=" and "%" are encoded.
    EXPECT_EQ(EncodeQueryValue(u"a&b c"_s), u"a%26b%20c");
    EXPECT_EQ(EncodeQueryValue(u"!$'()*,-._~"_s), u"!$'()*,-.%5F%7E");
    EXPECT_EQ(EncodeQueryValue(u"Яё"_s), u"%DF%B8");
    EXPECT_EQ(EncodeQueryValue(u"a/b?c=d%"_s), u"a%2Fb%3Fc%3Dd%25");
}

TEST(WebRequestProxyTest, HostAndNumericPortOnly)
{
    ResetProxySettings();
    // The proxy text is split at its last colon and the port must be a number, else no proxy is
    // used; the password is passed only together with a user name.
    const struct
    {
        const char *Name;
        bool Use;
        QString Proxy;
        QString UserName;
        THttpProxy Expected;
    } Cases[] = {
        {"host and port", true, u"proxy.local:3128"_s, QString(), {u"proxy.local"_s, 3128, {}, {}}},
        {"with credentials", true, u"proxy.local:3128"_s, u"user"_s, {u"proxy.local"_s, 3128, u"user"_s, u"pw"_s}},
        {"port not a number", true, u"proxy.local:abc"_s, u"user"_s, {}},
        {"no port", true, u"proxy.local"_s, QString(), {}},
        {"last colon", true, u"a:b:8080"_s, QString(), {u"a:b"_s, 8080, {}, {}}},
        {"switched off", false, u"proxy.local:3128"_s, QString(), {}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A fresh TProxySettings for each case, always with the password "pw", so the first case
        // shows that the password is dropped when there is no user name.
        TProxySettings Settings;
        Settings.SetUseProxy(Case.Use);
        Settings.SetProxy(Case.Proxy);
        Settings.SetProxyUserName(Case.UserName);
        Settings.SetProxyPassword(u"pw"_s);
        EXPECT_EQ(WebRequestProxy(Settings), Case.Expected);
    }
}

// The mailing runs reach the login state through it: the update check before sending, the balance after.
TEST_F(GatewayLoginTest, RunsSeeTheLoginState)
{
    LogInAsDemo();
    QTemporaryDir LockFolder;
    // The run context is built from the fixture's store, sender, interaction and state, with a
    // temporary folder for its locks.
    TRunContext Context{Store->Groups, Store->Composer, *Sender, Interaction, *State, nullptr, 10, LockFolder.path()};
    TMailingRun Mailing(Context);
    // No newer release is announced yet, so the check before sending passes.
    EXPECT_TRUE(Mailing.CheckBeforeSending());

    Sandbox->SetBalance(DemoUser(), Currency::FromInteger(7));
    // RefreshBalance uses the sender as it is given, so the test initialises it with the login's
    // properties around the call; the new balance then reaches State and the display.
    Sender->Initialize(State->GetGatewayProperties());
    RefreshBalance(Context);
    Sender->Finalize();
    EXPECT_EQ(State->BalanceDisplay().Value, u"7,00");

    // The same version file and No answer that end the start-up login end the mailing run's check
    // too, and the program is marked as closing.
    Sandbox->SetVersionFile("02.10.2013");
    Interaction.BoxAnswers = {TMsgResult::No};
    EXPECT_FALSE(Mailing.CheckBeforeSending());
    EXPECT_TRUE(State->Closing());
}

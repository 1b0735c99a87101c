/*
 * Drives the account wizard as a state machine: it holds the current page, button states, focused
 * field, each field's text and whether its error shows. Next dispatches on the page: the
 * new-account path goes through contact name, credentials and phone, where the customer is added,
 * to a confirmation code. The existing-account path checks the login by asking the gateway for a
 * balance, and the reminder page asks the customer service to send the account by email. The
 * network clients are created when their page is entered and dropped on close, and Outcome gives
 * the result and remembered credentials.
 */
#include "app/AccountWizard.h"

#include "app/ProxyQuestion.h"
#include "core/Interaction.h"
#include "core/Phone.h"
#include "core/Platform.h"
#include "core/ProxySettings.h"
#include "core/StringUtils.h"
#include "core/Validation.h"
#include "gateways/CustApi.h"
#include "gateways/ZeqSmsGateway.h"
#include "runs/RunTexts.h"
#include "sending/SmsErrors.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Digits = u"0123456789"_s;
const QString UpperLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
const QString LowerLetters = u"abcdefghijklmnopqrstuvwxyz"_s;
// Login and password characters as AllCharsInSet checks them, with lengths from 6 to 15 as the
// error texts say.
const QString LoginChars = u"-"_s + Digits + UpperLetters + u"_"_s + LowerLetters;
const QString PasswordChars = u"!#$%&()*+-"_s + Digits + u"=@"_s + UpperLetters + u"^_"_s + LowerLetters;
constexpr int MinCredentialLength = 6;
constexpr int MaxCredentialLength = 15;

// Pages with no page before them return themselves, which Back treats as nothing to do;
// tsRememberAccount is left through Cancel instead.
TWizardPage PreviousPage(TWizardPage Page)
{
    switch (Page) {
    case TWizardPage::tsLetsMeet:
        return TWizardPage::tsHaveAccount;
    case TWizardPage::tsNewAccount:
        return TWizardPage::tsLetsMeet;
    case TWizardPage::tsNewAccountPhone:
        return TWizardPage::tsNewAccount;
    case TWizardPage::tsNewAccountCode:
        return TWizardPage::tsNewAccountPhone;
    case TWizardPage::tsGotAccount:
        return TWizardPage::tsHaveAccount;
    case TWizardPage::tsHaveAccount:
    case TWizardPage::tsRememberAccount:
        break;
    }
    return Page;
}

} // namespace

TAccountWizard::TAccountWizard(const TDeployment &Deployment, TInteraction &Interaction, TClock Clock)
    : FDeployment(Deployment)
    , FInteraction(Interaction)
    , FClock(Clock ? std::move(Clock) : TClock([] { return QDateTime::currentDateTime(); }))
{
}

TAccountWizard::~TAccountWizard() = default;

QString TAccountWizard::NextCaption()
{
    return Translate("Далее >");
}

QString TAccountWizard::DoneCaption()
{
    return Translate("Готово");
}

// Clears the result and remembered credentials but not the field texts; the start page is kept in
// FActivePage, which decides whether Back is offered on tsLetsMeet and tsGotAccount.
void TAccountWizard::Show(TWizardPage StartPage)
{
    FModalResult.reset();
    ClearRemembered();
    FActivePage = StartPage;
    GoTo(StartPage);
}

TWizardOutcome TAccountWizard::Outcome() const
{
    // Until the wizard closes, the result reads as Cancel.
    return {FModalResult.value_or(WizardResult::Cancel), FUserName, FPassword, FEmail, FPhone};
}

void TAccountWizard::ClearRemembered()
{
    FContactName.clear();
    FEmail.clear();
    FUserName.clear();
    FPassword.clear();
    FPhone.clear();
}

void TAccountWizard::CloseWith(int Result)
{
    FModalResult = Result;
    FCustAPI.reset();
    FSMSGateway.reset();
    // Credentials stay for OK and No; any other result clears them. Both clients were dropped
    // above, so the next Show creates them anew.
    if (Result != WizardResult::OK && Result != WizardResult::No)
        ClearRemembered();
}

void TAccountWizard::EnsureCustAPI()
{
    if (FCustAPI)
        return;
    FCustAPI = std::make_unique<TCustAPI>(TCustAPI::TConfig{FDeployment.CustomerHost, FDeployment.CustomerNamespace,
                                                            FDeployment.CustomerActionPrefix, FDeployment.Dealer,
                                                            FDeployment.CustomerComments, HttpOptionsOf(FDeployment)});
    // The retry index is reset only with a new client, so the proxy question comes at most once
    // per client.
    FCustAPIRetryIndex = 0;
}

void TAccountWizard::GoTo(TWizardPage Page)
{
    FPage = Page;
    // Every visit starts from all buttons shown and enabled with the Next caption; the cases below
    // change only what differs.
    FButtons = TWizardButtons{true, true, NextCaption(), true};
    switch (Page) {
    case TWizardPage::tsHaveAccount:
        FButtons.BackEnabled = false;
        FFocus = TWizardField::HaveAccount;
        break;
    case TWizardPage::tsLetsMeet:
        FButtons.BackEnabled = FActivePage == TWizardPage::tsHaveAccount;
        FButtons.NextEnabled = !Text(TWizardField::ContactName).trimmed().isEmpty();
        FFocus = TWizardField::ContactName;
        break;
    case TWizardPage::tsNewAccount:
        EnsureCustAPI();
        // Error flags on this page are hidden on entry, while texts typed before are kept for
        // going back and forth.
        for (const TWizardField Field :
             {TWizardField::NewEmail, TWizardField::NewUserName, TWizardField::NewPassword, TWizardField::NewPassword2})
            FErrorVisible[Field] = false;
        FFocus = TWizardField::NewEmail;
        break;
    case TWizardPage::tsNewAccountPhone:
        FErrorVisible[TWizardField::Phone] = false;
        FFocus = TWizardField::Phone;
        break;
    case TWizardPage::tsNewAccountCode:
        FButtons.NextCaption = DoneCaption();
        FFocus = TWizardField::Code;
        break;
    case TWizardPage::tsGotAccount:
        // The gateway is made once and kept while the wizard is open, so returning to this page
        // does not reset its retry index.
        if (!FSMSGateway) {
            FSMSGateway = std::make_unique<TZEQSMSGateway>(FDeployment.GatewayHost, FDeployment.GatewayNamespace,
                                                           HttpOptionsOf(FDeployment));
            FSMSGatewayRetryIndex = 0;
        }
        FButtons.BackVisible = FActivePage == TWizardPage::tsHaveAccount;
        FButtons.BackEnabled = FButtons.BackVisible;
        FButtons.NextCaption = DoneCaption();
        FFocus = TWizardField::UserName;
        break;
    case TWizardPage::tsRememberAccount:
        EnsureCustAPI();
        FButtons.BackVisible = false;
        FButtons.BackEnabled = false;
        FButtons.NextCaption = DoneCaption();
        FErrorVisible[TWizardField::RememberEmail] = false;
        FFocus = TWizardField::RememberEmail;
        break;
    }
}

QString TAccountWizard::GreetingForHour(int Hour)
{
    // Hours 6–11 give morning, 12–16 day, 17–22 evening; 23 and 0–5 fall through to night.
    if (Hour >= 6 && Hour <= 11)
        return Translate("Доброе утро!");
    if (Hour >= 12 && Hour <= 16)
        return Translate("Добрый день!");
    if (Hour >= 17 && Hour <= 22)
        return Translate("Добрый вечер!");
    return Translate("Доброй ночи!");
}

QString TAccountWizard::Greeting() const
{
    return Translate("%1 Это мы, команда %2:").arg(GreetingForHour(FClock().time().hour()), FDeployment.OperatorName);
}

QString TAccountWizard::NameComment() const
{
    const QString Name = Text(TWizardField::ContactName).trimmed();
    if (Name.isEmpty())
        return Translate("Будем рады познакомиться! :-)");
    return FormatText(Translate("Рады познакомиться, %s! :-)"), {Name});
}

void TAccountWizard::SetText(TWizardField Field, const QString &Value)
{
    // A contact name longer than MaxContactNameLength is cut; on tsLetsMeet the Next button
    // follows whether the trimmed name is empty.
    const QString Text = Field == TWizardField::ContactName ? Value.left(MaxContactNameLength) : Value;
    FTexts[Field] = Text;
    if (Field == TWizardField::ContactName && FPage == TWizardPage::tsLetsMeet)
        FButtons.NextEnabled = !Text.trimmed().isEmpty();
    // An error shown clears as soon as the text passes, but typing never shows a new one; only
    // CheckField does.
    if (ErrorVisible(Field) && FieldPasses(Field))
        FErrorVisible[Field] = false;
}

QString TAccountWizard::Text(TWizardField Field) const
{
    const auto Found = FTexts.find(Field);
    return Found == FTexts.end() ? QString() : Found->second;
}

void TAccountWizard::LeaveField(TWizardField Field)
{
    CheckField(Field);
}

bool TAccountWizard::ErrorVisible(TWizardField Field) const
{
    const auto Found = FErrorVisible.find(Field);
    return Found != FErrorVisible.end() && Found->second;
}

QString TAccountWizard::ErrorText(TWizardField Field)
{
    switch (Field) {
    case TWizardField::NewEmail:
    case TWizardField::RememberEmail:
        return Translate("Введите правильный адрес электронной почты");
    case TWizardField::NewUserName:
        return Translate("Введите от 6 до 15 латинских букв или цифр в логине");
    case TWizardField::NewPassword:
        return Translate("Введите от 6 до 15 латинских символов или цифр в пароле");
    case TWizardField::NewPassword2:
        return Translate("Введите одинаковые пароли");
    case TWizardField::Phone:
        return Translate("Введите правильный номер мобильного телефона");
    default:
        return {};
    }
}

bool TAccountWizard::FieldPasses(TWizardField Field) const
{
    const QString Value = Text(Field);
    switch (Field) {
    case TWizardField::NewEmail:
    case TWizardField::RememberEmail:
        return IsEmail(Value);
    case TWizardField::NewUserName:
        return AllCharsInSet(Value, LoginChars, MinCredentialLength, MaxCredentialLength);
    case TWizardField::NewPassword:
        return AllCharsInSet(Value, PasswordChars, MinCredentialLength, MaxCredentialLength);
    case TWizardField::NewPassword2:
        return Value == Text(TWizardField::NewPassword);
    case TWizardField::Phone:
        return IsValidRecipientPhone(Value);
    default:
        return true;
    }
}

bool TAccountWizard::CheckField(TWizardField Field)
{
    const bool Passes = FieldPasses(Field);
    // Fields with no error text, such as the contact name or code, never get an error flag.
    if (!ErrorText(Field).isEmpty())
        FErrorVisible[Field] = !Passes;
    return Passes;
}

bool TAccountWizard::CodeKeyAccepted(QChar Key)
{
    // The code field takes digits and backspace only.
    return (Key >= u'0' && Key <= u'9') || Key == u'\b';
}

void TAccountWizard::ShowError(const QString &Message)
{
    // The global ErrorText is named with :: because the member ErrorText(TWizardField) would hide
    // it here.
    FInteraction.ShowError(::ErrorText(Message));
}

void TAccountWizard::ApplyProxy(TCustAPI &Client)
{
    // Settings are read on each call, so a proxy entered in the proxy question applies when the
    // call is retried.
    Client.SetProxy(ProxySettings().Proxy());
    Client.SetProxyUserName(ProxySettings().ProxyUserName());
    Client.SetProxyPassword(ProxySettings().ProxyPassword());
}

void TAccountWizard::Next()
{
    // Ignored once closed or while Next is disabled.
    if (Closed() || !FButtons.NextEnabled)
        return;
    switch (FPage) {
    case TWizardPage::tsHaveAccount:
        GoTo(FGotAccountChosen ? TWizardPage::tsGotAccount : TWizardPage::tsLetsMeet);
        break;
    case TWizardPage::tsLetsMeet:
        GoTo(TWizardPage::tsNewAccount);
        break;
    case TWizardPage::tsNewAccount:
        NextOnNewAccount();
        break;
    case TWizardPage::tsNewAccountPhone:
        NextOnPhone();
        break;
    case TWizardPage::tsNewAccountCode:
        NextOnCode();
        break;
    case TWizardPage::tsGotAccount:
        NextOnGotAccount();
        break;
    case TWizardPage::tsRememberAccount:
        NextOnRemember();
        break;
    }
}

void TAccountWizard::NextOnNewAccount()
{
    TWizardField FirstFailing = TWizardField::None;
    // All four fields are checked so each failing one shows its error, and focus goes to the
    // first: with a bad email and a short password, both show and the email field gets focus.
    for (const TWizardField Field :
         {TWizardField::NewEmail, TWizardField::NewUserName, TWizardField::NewPassword, TWizardField::NewPassword2}) {
        if (!CheckField(Field) && FirstFailing == TWizardField::None)
            FirstFailing = Field;
    }
    if (FirstFailing != TWizardField::None) {
        FFocus = FirstFailing;
        return;
    }
    GoTo(TWizardPage::tsNewAccountPhone);
}

void TAccountWizard::NextOnPhone()
{
    if (!CheckField(TWizardField::Phone)) {
        FFocus = TWizardField::Phone;
        return;
    }
    const QString Name = Text(TWizardField::ContactName).trimmed();
    // The phone is normalised with the default country code before comparing, so two spellings of
    // one number count as the same data.
    const QString Phone = NormalizePhone(Text(TWizardField::Phone), DefaultCountryCode());
    const QString Email = Text(TWizardField::NewEmail);
    const QString Login = Text(TWizardField::NewUserName);
    const QString Password = Text(TWizardField::NewPassword);
    // Back from the code page and on again with the same data: the customer is already added.
    if (Name == FContactName && Email == FEmail && Login == FUserName && Password == FPassword && Phone == FPhone) {
        GoTo(TWizardPage::tsNewAccountCode);
        return;
    }
    // Remembered data is cleared before the call, so if adding fails the next Next calls the
    // service again rather than skipping to the code page.
    ClearRemembered();
    for (;;) {
        try {
            ApplyProxy(*FCustAPI);
            FCustAPI->AddCustomer(Login, Password, Email, Phone, Name);
            FContactName = Name;
            FEmail = Email;
            FUserName = Login;
            FPassword = Password;
            FPhone = Phone;
            GoTo(TWizardPage::tsNewAccountCode);
            return;
        } catch (const ECustAPIError &E) {
            ShowError(E.Message());
            const QString &Code = E.ErrorStr();
            // Errors about the email, login or password send the user back to the credentials page
            // on that field; any other service error stays on the phone page.
            if (Code == u"InvalidEmail" || Code == u"DuplicateEmail") {
                GoTo(TWizardPage::tsNewAccount);
                FFocus = TWizardField::NewEmail;
            } else if (Code == u"InvalidUserName" || Code == u"DuplicateUserName") {
                GoTo(TWizardPage::tsNewAccount);
                FFocus = TWizardField::NewUserName;
            } else if (Code == u"InvalidPassword") {
                GoTo(TWizardPage::tsNewAccount);
                FFocus = TWizardField::NewPassword;
            } else {
                FFocus = TWizardField::Phone;
            }
            return;
        } catch (const ECustAPIOfflineError &E) {
            // The first offline error asks about a proxy and, when the settings changed, the loop
            // tries again; otherwise, and on any later offline error, the message is shown.
            if (FCustAPIRetryIndex == 0) {
                const bool Changed = AskUseProxy(FInteraction, E.Message());
                ++FCustAPIRetryIndex;
                if (Changed)
                    continue;
            }
            ShowError(E.Message());
            FFocus = TWizardField::Phone;
            return;
        } catch (const Exception &E) {
            ShowError(E.Message());
            FFocus = TWizardField::Phone;
            return;
        }
    }
}

void TAccountWizard::NextOnCode()
{
    try {
        FCustAPI->ConfirmCustomer(Text(TWizardField::Code));
        CloseWith(WizardResult::OK);
    } catch (const Exception &E) {
        ShowError(E.Message());
        FFocus = TWizardField::Code;
    }
}

// Runs Call until it succeeds or fails for good: the first TOfflineError on this RetryIndex asks
// about a proxy and repeats Call if the settings changed, and other failures show their message
// and return false. RetryIndex is the client's counter, so the question comes once per client.
template <typename TOfflineError, typename TCall>
bool TAccountWizard::CallAskingProxy(int &RetryIndex, const TCall &Call)
{
    for (;;) {
        try {
            Call();
            return true;
        } catch (const TOfflineError &E) {
            if (RetryIndex == 0) {
                const bool Changed = AskUseProxy(FInteraction, E.Message());
                ++RetryIndex;
                if (Changed)
                    continue;
            }
            ShowError(E.Message());
        } catch (const Exception &E) {
            ShowError(E.Message());
        }
        return false;
    }
}

void TAccountWizard::NextOnGotAccount()
{
    const QString Login = Text(TWizardField::UserName);
    const QString Password = Text(TWizardField::Password);
    // A successful balance query is what accepts the login; the credentials are remembered only
    // after it.
    FSMSGateway->SetUserName(Login);
    FSMSGateway->SetPassword(Password);
    const bool Done = CallAskingProxy<ESMSOffline>(FSMSGatewayRetryIndex, [this] {
        // The proxy is set inside the call so a retry after the proxy question uses the new
        // settings.
        FSMSGateway->SetProxy(ProxySettings().Proxy());
        FSMSGateway->SetProxyUserName(ProxySettings().ProxyUserName());
        FSMSGateway->SetProxyPassword(ProxySettings().ProxyPassword());
        FSMSGateway->GetRoubleBalance();
    });
    if (!Done) {
        FFocus = TWizardField::UserName;
        return;
    }
    FUserName = Login;
    FPassword = Password;
    CloseWith(WizardResult::OK);
}

void TAccountWizard::NextOnRemember()
{
    if (!CheckField(TWizardField::RememberEmail)) {
        FFocus = TWizardField::RememberEmail;
        return;
    }
    const QString Email = Text(TWizardField::RememberEmail);
    const bool Done = CallAskingProxy<ECustAPIOfflineError>(FCustAPIRetryIndex, [this, &Email] {
        ApplyProxy(*FCustAPI);
        FCustAPI->RememberCustomer(Email);
    });
    if (!Done) {
        FFocus = TWizardField::RememberEmail;
        return;
    }
    FEmail = Email;
    // No marks the reminder path; the email stays in the outcome since CloseWith keeps credentials
    // for No.
    CloseWith(WizardResult::No);
}

void TAccountWizard::Back()
{
    // Back works only while shown and enabled, which tsHaveAccount and tsRememberAccount never
    // are.
    if (Closed() || !FButtons.BackVisible || !FButtons.BackEnabled)
        return;
    const TWizardPage Previous = PreviousPage(FPage);
    if (Previous != FPage)
        GoTo(Previous);
}

void TAccountWizard::Cancel()
{
    if (Closed())
        return;
    // Cancel on the reminder page returns to the login page instead of closing.
    if (FPage == TWizardPage::tsRememberAccount) {
        GoTo(TWizardPage::tsGotAccount);
        return;
    }
    CloseWith(WizardResult::Cancel);
}

void TAccountWizard::RememberAccountClick()
{
    // The reminder page is reachable only from the login page of an open wizard.
    if (!Closed() && FPage == TWizardPage::tsGotAccount)
        GoTo(TWizardPage::tsRememberAccount);
}

#pragma once

#include "core/Deployment.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class TCustAPI;
class TInteraction;
class TSMSGateway;

// The modal results of the account wizard.
namespace WizardResult {
inline constexpr int OK = 1;     // a login was verified or a registration confirmed
inline constexpr int Cancel = 2; // closed without a login
inline constexpr int No = 7;     // the forgotten credentials are to be sent by e-mail
} // namespace WizardResult

// The pages of the wizard, in their order.
enum class TWizardPage
{
    tsHaveAccount,
    tsLetsMeet,
    tsNewAccount,
    tsNewAccountPhone,
    tsNewAccountCode,
    tsGotAccount,
    tsRememberAccount
};

// The inputs of the wizard. HaveAccount stands for the choice on tsHaveAccount, which is set with
// SetGotAccountChosen.
enum class TWizardField
{
    None,
    HaveAccount,
    ContactName,  // tsLetsMeet
    NewEmail,     // tsNewAccount
    NewUserName,  // tsNewAccount
    NewPassword,  // tsNewAccount
    NewPassword2, // tsNewAccount
    Phone,        // tsNewAccountPhone
    Code,         // tsNewAccountCode
    UserName,     // tsGotAccount
    Password,     // tsGotAccount
    RememberEmail // tsRememberAccount
};

// What the wizard hands back when it closes.
struct TWizardOutcome
{
    int Result = WizardResult::Cancel;
    QString UserName;
    QString Password;
    QString Email;
    QString Phone;
};

// Opens the account wizard on its start page (tsHaveAccount, tsLetsMeet or tsGotAccount) and returns when it
// has closed: the window shows its dialog, headless callers drive a TAccountWizard themselves.
using TAccountWizardOpener = std::function<TWizardOutcome(TWizardPage StartPage)>;

// The buttons at the bottom of the wizard.
struct TWizardButtons
{
    bool BackVisible = true;
    bool BackEnabled = false;
    QString NextCaption; // "Далее >" or "Готово"
    bool NextEnabled = true;
};

// The account wizard "Учетная запись" without its widgets: the page shown, the buttons, the field checks
// with their error texts, the focus, and the requests to the customer service and the gateway that the
// pages make. The dialog shows what this object holds and hands every click and edit to it.
class TAccountWizard
{
public:
    using TClock = std::function<QDateTime()>;
    // The contact name field takes at most this many characters.
    static constexpr int MaxContactNameLength = 18;

    // Clock gives the local time of the greeting (the system clock when empty).
    TAccountWizard(const TDeployment &Deployment, TInteraction &Interaction, TClock Clock = {});
    ~TAccountWizard();
    TAccountWizard(const TAccountWizard &) = delete;
    TAccountWizard &operator=(const TAccountWizard &) = delete;

    // ShowFirst, ShowNewAccount, ShowGotAccount: the remembered values are cleared and StartPage opened.
    void Show(TWizardPage StartPage = TWizardPage::tsHaveAccount);
    // The modal result once the wizard has closed.
    std::optional<int> ModalResult() const { return FModalResult; }
    bool Closed() const { return FModalResult.has_value(); }
    // The result with the properties the caller reads after closing.
    TWizardOutcome Outcome() const;

    TWizardPage ActivePage() const { return FPage; }
    TWizardPage StartPage() const { return FActivePage; }
    const TWizardButtons &Buttons() const { return FButtons; }
    TWizardField Focus() const { return FFocus; }

    // The texts of tsLetsMeet: the greeting with the team's introduction, and the line under the name field.
    QString Greeting() const;
    QString NameComment() const;
    // "Доброе утро!", "Добрый день!", "Добрый вечер!" or "Доброй ночи!" for an hour of the day.
    static QString GreetingForHour(int Hour);

    // Inputs: typing (the error text is hidden as soon as the value passes), leaving a field (its check
    // shows or hides the error text).
    void SetText(TWizardField Field, const QString &Text);
    QString Text(TWizardField Field) const;
    void LeaveField(TWizardField Field);
    void SetGotAccountChosen(bool GotAccount) { FGotAccountChosen = GotAccount; }
    bool GotAccountChosen() const { return FGotAccountChosen; }
    bool ErrorVisible(TWizardField Field) const;
    // The error text of a field's check; empty for a field without one.
    static QString ErrorText(TWizardField Field);
    // The check of a field (true for a field without one).
    bool FieldPasses(TWizardField Field) const;
    // The code field takes digits and backspace only.
    static bool CodeKeyAccepted(QChar Key);

    // Buttons and the link "Вспомнить логин и пароль".
    void Next();
    void Back();
    void Cancel();
    void RememberAccountClick();

    // Values of the last successful step.
    const QString &Email() const { return FEmail; }
    const QString &UserName() const { return FUserName; }
    const QString &Password() const { return FPassword; }
    const QString &Phone() const { return FPhone; }

    // Proxy-question counters (0 until the question was asked for that client).
    int CustAPIRetryIndex() const { return FCustAPIRetryIndex; }
    int SMSGatewayRetryIndex() const { return FSMSGatewayRetryIndex; }

    static QString NextCaption();
    static QString DoneCaption();

private:
    void GoTo(TWizardPage Page);
    void CloseWith(int Result);
    void ClearRemembered();
    // Shows or hides the field's error text by its check; true when it passes.
    bool CheckField(TWizardField Field);
    void NextOnNewAccount();
    void NextOnPhone();
    void NextOnCode();
    void NextOnGotAccount();
    void NextOnRemember();
    void EnsureCustAPI();
    void ApplyProxy(TCustAPI &Client);
    void ShowError(const QString &Message);
    // Runs Call until it succeeds or fails for good: the first "unreachable" of the service (counted in
    // RetryIndex) asks the proxy question and tries again when the settings changed. False after the error
    // was shown.
    template <typename TOfflineError, typename TCall>
    bool CallAskingProxy(int &RetryIndex, const TCall &Call);

    const TDeployment &FDeployment;
    TInteraction &FInteraction;
    TClock FClock;

    QString FContactName;
    QString FEmail;
    QString FUserName;
    QString FPassword;
    QString FPhone;
    TWizardPage FActivePage = TWizardPage::tsHaveAccount; // the page the wizard starts on
    std::unique_ptr<TCustAPI> FCustAPI;
    int FCustAPIRetryIndex = 0;
    std::unique_ptr<TSMSGateway> FSMSGateway;
    int FSMSGatewayRetryIndex = 0;

    TWizardPage FPage = TWizardPage::tsHaveAccount;
    TWizardButtons FButtons;
    TWizardField FFocus = TWizardField::None;
    bool FGotAccountChosen = false;
    std::map<TWizardField, QString> FTexts;
    std::map<TWizardField, bool> FErrorVisible;
    std::optional<int> FModalResult;
};

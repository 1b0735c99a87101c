#pragma once

#include "core/Currency.h"

#include <QString>

#include <optional>

class TAppState;
struct TWizardOutcome;

// What the balance top-up opened in the browser.
enum class TTopUpOutcome
{
    KeyPage,  // the account site logged in with the one-time key, on its payment page
    SitePage, // the key request failed: the account site's start page
    Nothing   // the site answered something other than a key
};

// The login to the operator's web gateway as the header of the main window drives it: log in, register,
// log out, refresh the balance, the start-up login, the balance and tariff query, the account wizard for
// actions that need a login, the sender-address list and a new sender address for moderation, and the
// balance top-up on the account site. Messages and questions go through the state's interaction; the
// header is refreshed through the state (UpdateLoginPanel, UpdateBalanceDisplay). Every operation that
// initialises the sender finalises it before it returns.
class TGatewayLogin
{
public:
    explicit TGatewayLogin(TAppState &State);

    // Logs in with the current account and returns the balance, or −1 (the error has been shown); the
    // tariff is written only when the balance is 0 or more. Runs the online update check first.
    Currency QueryBalance(Currency &Tariff);

    // The header's handlers.
    void LogIn();          // "Войти"
    void Register();       // "Зарегистрироваться"
    void LogOut();         // "Выйти"
    void RefreshBalance(); // the refresh button of the balance panel

    // The wizard from its first page for an action that needs a login: its result (WizardResult::OK when
    // the user is now logged in); the settings are saved unless it was cancelled.
    int RunAccountWizard();
    // GetGatewayProperties has a user name, or RunAccountWizard gave one: true when the caller may go on.
    bool EnsureLoggedIn();

    // At start-up, with a stored user name: the stored balance decides whether the login is still trusted,
    // the gateway is asked again unless offline. No message is shown. False when the update check closes
    // the program.
    bool StartupLogin();

    // Reloads the sender-address list from the gateway ("TESTSMS" alone when it cannot be reached), without
    // repeated entries, and selects the remembered address, else "TESTSMS", else the first.
    void RefreshSenderAddresses();

    // "Добавить адрес отправителя": Begin runs the update check and makes sure of a login (false: stop,
    // no dialog); the dialog's "ОК" is checked with CheckSenderAddress (which shows the error and keeps the
    // dialog open on false); AddAddressWithModeration sends the address as typed.
    bool BeginAddSenderAddress();
    bool CheckSenderAddress(const QString &Address);
    void AddAddressWithModeration(const QString &Address);
    // The error text for a sender address; nothing when it is acceptable.
    static std::optional<QString> SenderAddressError(const QString &Address);
    // Texts of the dialog.
    static QString AddAddressCaption(); // "Добавление адреса отправителя"
    static QString AddAddressDescription(); // "В адресе отправителя может быть до 11 латинских символов..."
    static QString AddAddressLabel(); // "Адрес:"

    // "Пополнить баланс": the one-time key for the account from the account site, then the site logged in
    // with it opened in the browser (or the site's start page when the request fails). The caller shows
    // the waiting text and hides it again after TopUpWaitingMs (TopUpTimerElapsed).
    TTopUpOutcome TopUpBalance();
    void TopUpTimerElapsed();
    static constexpr int TopUpWaitingMs = 5000;
    // The key request and the page logged in with a key.
    QString LoginOtpUrl(const QString &UserName, const QString &Password) const;
    QString LoginByOtpUrl(const QString &Key) const;
    // The key of an answer: the text between the double quotes of a trimmed answer of at least three
    // characters that begins and ends with one; nothing otherwise.
    static std::optional<QString> LoginKeyOf(const QString &Answer);

    // "После проверки менеджером ваши логин и пароль будут отправлены ... на адрес "<Email>"."
    static QString RemindSentText(const QString &Email);

private:
    // Step 3 of a login through the wizard: the credentials, the balance, the header, the addresses.
    void ApplyWizardLogin(const TWizardOutcome &Outcome);
    void FinalizeSender();

    TAppState &FState;
};

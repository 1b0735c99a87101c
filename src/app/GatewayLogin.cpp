/*
 * Drives the login to the web gateway through the shared application state. Most operations run a
 * single cycle: initialise the state's sender with the current gateway properties, make one or
 * more gateway calls, then finalise it, and show any error through the state's interaction. The
 * wizard paths store the credentials and ask for the balance, clearing the login again when the
 * balance comes back below zero. They then refresh the header and the sender-address list and save
 * the settings. The balance top-up works differently: it requests a one-time key over the web and
 * opens a browser page built from it.
 */
#include "app/GatewayLogin.h"

#include "app/AppState.h"
#include "app/ProxyQuestion.h"
#include "app/WebRequests.h"
#include "core/Interaction.h"
#include "core/Platform.h"
#include "core/StringUtils.h"
#include "core/Validation.h"
#include "runs/RunTexts.h"
#include "sending/Sender.h"
#include "sending/SmsErrors.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The address offered when the gateway's list cannot be loaded, and the fallback selection when
// the remembered address is not in the list.
const QString FreeSenderAddress = u"TESTSMS"_s;

// The characters of a Latin sender address.
const QString SenderAddressChars =
    u" !$%&()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"_s;

// Keeps the first occurrence of each entry in its original order, comparing case-sensitively. For
// example, A, B, A, a gives A, B, a.
QStringList WithoutRepeats(const QStringList &List)
{
    QStringList Result;
    for (const QString &Item : List) {
        if (!Result.contains(Item, Qt::CaseSensitive))
            Result.append(Item);
    }
    return Result;
}

} // namespace

TGatewayLogin::TGatewayLogin(TAppState &State)
    : FState(State)
{
}

void TGatewayLogin::FinalizeSender()
{
    // Finalize is called after every Initialize, including on error paths, so any exception it
    // throws is swallowed here.
    try {
        FState.Sender().Finalize();
    } catch (const Exception &) {
        // Disconnecting the web gateway has nothing to report.
    }
}

Currency TGatewayLogin::QueryBalance(Currency &Tariff)
{
    // A failed update check returns an unavailable balance without touching the sender or the
    // tariff.
    if (!FState.CheckForNewVersion(true))
        return Currency::NotAvailable();
    TSender &Sender = FState.Sender();
    TInteraction &Interaction = FState.Interaction();
    try {
        Sender.Initialize(FState.GetGatewayProperties());
    } catch (const Exception &E) {
        Interaction.ShowError(ErrorText(E.Message()));
        return Currency::NotAvailable();
    }
    // The proxy question is asked at most once per query. A second offline error is shown and ends
    // the loop instead of asking again.
    bool OfflineSeen = false;
    Currency Result = Currency::NotAvailable();
    for (;;) {
        try {
            const Currency Balance = Sender.GetRoubleBalance();
            // The tariff is fetched only for a balance of zero or more. A negative balance leaves
            // the caller's tariff as it was.
            if (Balance >= Currency())
                Tariff = Sender.GetTariff();
            Result = Balance;
        } catch (const ESMSOffline &E) {
            if (!OfflineSeen) {
                OfflineSeen = true;
                // If the user agrees to a proxy, the sender is finalised and initialised again
                // with the properties re-read from the state, and the balance request is retried
                // once. Declining falls through to showing the offline error.
                if (AskUseProxy(Interaction, E.Message())) {
                    FinalizeSender();
                    try {
                        Sender.Initialize(FState.GetGatewayProperties());
                    } catch (const Exception &Again) {
                        Interaction.ShowError(ErrorText(Again.Message()));
                        break;
                    }
                    continue;
                }
            }
            Interaction.ShowError(ErrorText(E.Message()));
        } catch (const Exception &E) {
            Interaction.ShowError(ErrorText(E.Message()));
        }
        // Every path except the proxy retry leaves the loop here, so the loop runs at most twice.
        break;
    }
    // Reached after the loop, including the failed re-initialise; the single Initialize failure
    // before the loop returns without it.
    FinalizeSender();
    return Result;
}

QString TGatewayLogin::RemindSentText(const QString &Email)
{
    return FormatText(Translate("После проверки менеджером ваши логин и пароль будут отправлены письмом по "
                                "электронной почте на адрес \"%s\"."),
                      {Email});
}

void TGatewayLogin::ApplyWizardLogin(const TWizardOutcome &Outcome)
{
    // The credentials must be set before QueryBalance, which initialises the sender from
    // GetGatewayProperties.
    FState.SetCredentials(Outcome.UserName, Outcome.Password);
    Currency Tariff = FState.Tariff();
    // The tariff starts as the stored one, so a failed query writes the unchanged value back.
    const Currency Balance = QueryBalance(Tariff);
    FState.SetTariff(Tariff);
    FState.SetRoubleBalance(Balance);
    // The gateway did not take the login: nobody is logged in.
    if (Balance < Currency())
        FState.SetCredentials(QString(), QString());
    FState.UpdateLoginPanel();
    // Runs after the login state is settled, so a rejected login loads the list with empty
    // credentials.
    RefreshSenderAddresses();
}

void TGatewayLogin::LogIn()
{
    if (!FState.CheckForNewVersion(true))
        return;
    const TWizardOutcome Outcome = FState.OpenAccountWizard(TWizardPage::tsGotAccount);
    if (Outcome.Result == WizardResult::OK) {
        ApplyWizardLogin(Outcome);
        FState.SaveSettings();
    } else if (Outcome.Result == WizardResult::No) {
        FState.Interaction().ShowInformation(RemindSentText(Outcome.Email));
        FState.SaveSettings();
    }
}

void TGatewayLogin::Register()
{
    if (!FState.CheckForNewVersion(true))
        return;
    const TWizardOutcome Outcome = FState.OpenAccountWizard(TWizardPage::tsLetsMeet);
    if (Outcome.Result == WizardResult::OK) {
        ApplyWizardLogin(Outcome);
        FState.SaveSettings();
    }
}

int TGatewayLogin::RunAccountWizard()
{
    const TWizardOutcome Outcome = FState.OpenAccountWizard(TWizardPage::tsHaveAccount);
    // Cancel and any other result return at once without saving, which matches the header's
    // promise.
    if (Outcome.Result == WizardResult::OK)
        ApplyWizardLogin(Outcome);
    else if (Outcome.Result == WizardResult::No)
        FState.Interaction().ShowInformation(RemindSentText(Outcome.Email));
    else
        return Outcome.Result;
    FState.SaveSettings();
    return Outcome.Result;
}

bool TGatewayLogin::EnsureLoggedIn()
{
    // Only the user name is checked, after trimming; a name made of spaces counts as no login.
    if (!FState.GetGatewayProperties().UserName.trimmed().isEmpty())
        return true;
    return RunAccountWizard() == WizardResult::OK;
}

void TGatewayLogin::LogOut()
{
    FState.SetCredentials(QString(), QString());
    FState.SetRoubleBalance(Currency::NotAvailable());
    FState.UpdateLoginPanel();
    RefreshSenderAddresses();
    FState.SaveSettings();
}

void TGatewayLogin::RefreshBalance()
{
    Currency Tariff = FState.Tariff();
    const Currency Balance = QueryBalance(Tariff);
    FState.SetTariff(Tariff);
    FState.SetRoubleBalance(Balance);
    FState.UpdateBalanceDisplay();
}

bool TGatewayLogin::StartupLogin()
{
    // With no stored login there is nothing to check, and start-up continues.
    if (!FState.LoggedIn())
        return true;
    if (!FState.CheckForNewVersion(true))
        return false;
    TSender &Sender = FState.Sender();
    Currency Balance = FState.RoubleBalance();
    Currency Tariff = FState.Tariff();
    try {
        // A failed initialise marks the balance unavailable. That skips the gateway call and leads
        // to the credentials being cleared below.
        Sender.Initialize(FState.GetGatewayProperties());
    } catch (const Exception &) {
        Balance = Currency::NotAvailable();
    }
    // A stored negative balance also skips the call, so a login that was already rejected is not
    // retried at start-up.
    if (Balance >= Currency()) {
        try {
            const Currency NewBalance = Sender.GetRoubleBalance();
            // The stored tariff is kept when the new balance is negative; both values are assigned
            // only after both calls have succeeded.
            const Currency NewTariff = NewBalance >= Currency() ? Sender.GetTariff() : Tariff;
            Balance = NewBalance;
            Tariff = NewTariff;
        } catch (const ESMSOffline &) {
            // Started without a connection: the stored balance and tariff stay, and so does the login.
        } catch (const Exception &) {
            Balance = Currency::NotAvailable();
        }
    }
    FinalizeSender();
    // A usable balance with a negative tariff only marks the balance unavailable and leaves the
    // login in place. Only a negative balance clears the credentials.
    if (Balance >= Currency() && Tariff < Currency()) {
        Balance = Currency::NotAvailable();
    } else if (Balance < Currency()) {
        FState.SetCredentials(QString(), QString());
    }
    FState.SetRoubleBalance(Balance);
    FState.SetTariff(Tariff);
    FState.UpdateLoginPanel();
    return true;
}

void TGatewayLogin::RefreshSenderAddresses()
{
    // Read before the sender call so the user's current choice can be selected again in the
    // reloaded list.
    const QString Remembered = FState.SenderAddressBox().Text;
    TSender &Sender = FState.Sender();
    try {
        Sender.Initialize(FState.GetGatewayProperties());
    } catch (const Exception &) {
        FState.SetSenderAddresses({FreeSenderAddress}, 0);
        return;
    }
    QStringList Addresses;
    try {
        Sender.GetAddresses(Addresses);
    } catch (const Exception &) {
        FState.SetSenderAddresses({FreeSenderAddress}, 0);
        FinalizeSender();
        return;
    }
    FinalizeSender();
    Addresses = WithoutRepeats(Addresses);
    // After WithoutRepeats each address occurs once, so the last index is the only one. An empty
    // list falls through every branch with an index of -1.
    qsizetype Index = LastIndexOf(Addresses, Remembered);
    if (Index < 0)
        Index = LastIndexOf(Addresses, FreeSenderAddress);
    if (Index < 0 && !Addresses.isEmpty())
        Index = 0;
    FState.SetSenderAddresses(Addresses, Index);
}

bool TGatewayLogin::BeginAddSenderAddress()
{
    if (!FState.CheckForNewVersion(true))
        return false;
    return EnsureLoggedIn();
}

QString TGatewayLogin::AddAddressCaption()
{
    return Translate("Добавление адреса отправителя");
}

QString TGatewayLogin::AddAddressDescription()
{
    return Translate("В адресе отправителя может быть до 11 латинских символов или до 15 цифр. Адрес будет "
                     "отправлен модератору для проверки.");
}

QString TGatewayLogin::AddAddressLabel()
{
    return Translate("Адрес:");
}

std::optional<QString> TGatewayLogin::SenderAddressError(const QString &Address)
{
    // Blank input is rejected first. A non-blank address is checked as typed, so surrounding
    // spaces count towards the length and must be in the allowed set.
    if (Address.trimmed().isEmpty())
        return Translate("Адрес должен быть задан!");
    const QString Wrong = Translate("Адрес задан неверно!\r\nВ адресе может быть до 11 латинских символов (за "
                                    "исключением ~\"'`^#{}[]|\\ и + в начале) или до 15 цифр.");
    // A leading plus sign is always rejected. When the rest reads as a phone number, the text adds
    // a hint to start with 8 instead. For example, a phone number in +7 form gets the hint, while
    // "+shop" gets only the plain error.
    if (Address.startsWith(u'+')) {
        if (IsPhone(Address))
            return Wrong + u"\r\n\r\n"_s +
                   Translate("Для номера телефона в качестве адреса вместо телефонного кода страны используйте 8 "
                             "в начале номера, например, 89001234567.");
        return Wrong;
    }
    // Accepted if every character is a digit within the length bounds 1 to 15, or every character
    // is from the Latin set within 1 to 11. For example, "89001234567" passes as digits and "My
    // Shop" passes as Latin.
    if (AllCharsInSet(Address, u"0123456789"_s, 1, 15) || AllCharsInSet(Address, SenderAddressChars, 1, 11))
        return std::nullopt;
    return Wrong;
}

bool TGatewayLogin::CheckSenderAddress(const QString &Address)
{
    const std::optional<QString> Error = SenderAddressError(Address);
    if (Error)
        FState.Interaction().ShowError(*Error);
    return !Error;
}

void TGatewayLogin::AddAddressWithModeration(const QString &Address)
{
    TSender &Sender = FState.Sender();
    TInteraction &Interaction = FState.Interaction();
    try {
        Sender.Initialize(FState.GetGatewayProperties());
    } catch (const Exception &E) {
        Interaction.ShowError(ErrorText(E.Message()));
        return;
    }
    try {
        Sender.AddAddressWithModeration(Address);
    } catch (const Exception &E) {
        Interaction.ShowError(ErrorText(E.Message()));
        FinalizeSender();
        return;
    }
    FinalizeSender();
    // Shown only after the gateway has accepted the address. A failure shows the error instead and
    // returns earlier.
    Interaction.ShowInformation(FormatText(Translate("Адрес \"%s\" отправлен модератору для проверки. Когда он "
                                                     "будет добавлен или отклонен, вы получите письмо по "
                                                     "электронной почте."),
                                           {Address}));
}

QString TGatewayLogin::LoginOtpUrl(const QString &UserName, const QString &Password) const
{
    // Both the user name and the password are percent-encoded as query values, so characters such
    // as & or spaces cannot split the query.
    return FState.Deployment().AccountSite + u"/Auth/GetLoginOtp?userName="_s + EncodeQueryValue(UserName) +
           u"&password="_s + EncodeQueryValue(Password);
}

QString TGatewayLogin::LoginByOtpUrl(const QString &Key) const
{
    // The redirect target is already encoded, so the site lands on its payment page after the key
    // login.
    return FState.Deployment().AccountSite + u"/Auth/LoginByOtp"_s + u"?loginOtp="_s + EncodeQueryValue(Key) +
           u"&redirectUrl=Payment%2fAddRubles"_s;
}

std::optional<QString> TGatewayLogin::LoginKeyOf(const QString &Answer)
{
    const QString Text = Answer.trimmed();
    // At least three characters are required, so "" with nothing between the quotes gives no key.
    // For example, a trimmed answer of "abc" in quotes gives abc, and "x" in quotes gives x.
    if (Text.size() < 3 || !Text.startsWith(u'"') || !Text.endsWith(u'"'))
        return std::nullopt;
    return Text.mid(1, Text.size() - 2);
}

TTopUpOutcome TGatewayLogin::TopUpBalance()
{
    // The link comes back after TopUpWaitingMs whatever happens here.
    FState.SetTopUpWaiting(true);
    // The gateway properties are copied once, so the request uses the credentials as they were
    // when the top-up began.
    const TSMSGatewayProperties Properties = FState.GetGatewayProperties();
    const std::optional<QByteArray> Answer =
        GetWebText(LoginOtpUrl(Properties.UserName, Properties.Password), FState.Deployment());
    // If there is no answer, the site's start page is opened in the browser. An answer that is not
    // a key opens nothing.
    if (!Answer) {
        FState.Interaction().OpenUrl(FState.Deployment().AccountSite);
        return TTopUpOutcome::SitePage;
    }
    const std::optional<QString> Key = LoginKeyOf(QString::fromUtf8(*Answer));
    if (!Key)
        return TTopUpOutcome::Nothing;
    FState.Interaction().OpenUrl(LoginByOtpUrl(*Key));
    return TTopUpOutcome::KeyPage;
}

void TGatewayLogin::TopUpTimerElapsed()
{
    FState.SetTopUpWaiting(false);
}

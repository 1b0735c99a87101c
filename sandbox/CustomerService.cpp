/*
 * Runs the customer service calls on state it shares with the host. AddCustomer validates a new
 * customer and queues a pending registration with a random six-digit code. ConfirmCustomer turns a
 * pending registration whose code matches into a host account with the demo tariff and a starting
 * balance. RememberCustomer records an e-mail address that belongs to an account. Pending
 * registrations and reminders live in this object, ToJson and Load carry them across saves, and
 * every change calls the host's StateChanged.
 */
#include "sandbox/CustomerService.h"

#include "core/Validation.h"
#include "sandbox/OperatorSandbox.h"
#include "sandbox/SandboxHost.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Digits = u"0123456789"_s;
const QString LatinLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
// Logins may hold a hyphen, an underscore, ASCII digits and Latin letters only.
const QString LoginChars = u"-_"_s + Digits + LatinLetters;
// Passwords allow the login characters plus the listed punctuation. Spaces and non-Latin letters
// are rejected.
const QString PasswordChars = u"!#$%&()*+-=@^_"_s + Digits + LatinLetters;
// Both limits are passed to AllCharsInSet for the login and for the password alike.
constexpr int MinCredentialLength = 6;
constexpr int MaxCredentialLength = 15;
// Registered customers get ten SMS at the demo price to try the service.
constexpr int FreeTestMessages = 10;

// Drops a single leading plus, so "+7900" and "7900" compare equal. Spaces and dashes are kept, so
// numbers formatted differently still differ.
QString PhoneDigits(const QString &Phone)
{
    return Phone.startsWith(u'+') ? Phone.mid(1) : Phone;
}

bool SameText(const QString &First, const QString &Second)
{
    return First.compare(Second, Qt::CaseInsensitive) == 0;
}

} // namespace

TCustomerService::TCustomerService(TSandboxHost &Host)
    : FHost(Host)
{
}

const QStringList &TCustomerService::Operations()
{
    static const QStringList List = {u"AddCustomerWithPhoneConfirmation"_s, u"AddDealerCustomerWithPhoneConfirmation"_s,
                                     u"ConfirmCustomer"_s, u"RememberCustomer"_s};
    return List;
}

// Any other name, including both Add… operations, goes to AddCustomer, which tells the two apart
// itself.
QString TCustomerService::Execute(const TSoap12Call &Call)
{
    if (Call.Operation == u"ConfirmCustomer")
        return ConfirmCustomer(Call);
    if (Call.Operation == u"RememberCustomer")
        return RememberCustomer(Call);
    return AddCustomer(Call);
}

QString TCustomerService::AddCustomer(const TSoap12Call &Call)
{
    TRegistration Registration;
    // The dealer must be an existing account key. This is an exact, case-sensitive map lookup,
    // unlike the duplicate checks below. A miss returns InvalidCredentials before any customer
    // field is read.
    if (Call.Operation == u"AddDealerCustomerWithPhoneConfirmation") {
        Registration.Dealer = Call.Value(u"dealerLogin"_s);
        if (!FHost.Accounts().contains(Registration.Dealer))
            return u"InvalidCredentials"_s;
    }
    Registration.Name = Call.Value(u"customerName"_s);
    Registration.Login = Call.Value(u"customerLogin"_s);
    Registration.Password = Call.Value(u"customerPassword"_s);
    Registration.Email = Call.Value(u"customerEmail"_s);
    Registration.Phone = Call.Value(u"confirmationPhone"_s);
    Registration.ContactName = Call.Value(u"customerContactName"_s);
    Registration.ContactSurname = Call.Value(u"customerContactSurname"_s);
    Registration.ContactPhone = Call.Value(u"customerContactPhone"_s);
    Registration.Comments = Call.Value(u"customerComments"_s);

    // The checks run in a fixed order and the first failure names the result, so a call with a bad
    // e-mail and a bad login gets InvalidEmail.
    if (!IsEmail(Registration.Email))
        return u"InvalidEmail"_s;
    if (!AllCharsInSet(Registration.Login, LoginChars, MinCredentialLength, MaxCredentialLength))
        return u"InvalidUserName"_s;
    if (!AllCharsInSet(Registration.Password, PasswordChars, MinCredentialLength, MaxCredentialLength))
        return u"InvalidPassword"_s;
    if (!IsValidRecipientPhone(Registration.Phone))
        return u"InvalidPhone"_s;

    const QMap<QString, TSandboxAccount> &Accounts = FHost.Accounts();
    const auto AnyAccount = [&](const auto &Matches) {
        return std::any_of(Accounts.cbegin(), Accounts.cend(), Matches);
    };
    const auto AnyRegistration = [&](const auto &Matches) {
        return std::any_of(FRegistrations.cbegin(), FRegistrations.cend(), Matches);
    };
    // Duplicates are checked against pending registrations as well as accounts, so two pending
    // registrations can never confirm to the same login. The order is login, then e-mail, then
    // phone.
    if (AnyAccount([&](const TSandboxAccount &A) { return SameText(A.UserName, Registration.Login); }) ||
        AnyRegistration([&](const TRegistration &R) { return SameText(R.Login, Registration.Login); }))
        return u"DuplicateUserName"_s;
    if (AnyAccount([&](const TSandboxAccount &A) { return SameText(A.Email, Registration.Email); }) ||
        AnyRegistration([&](const TRegistration &R) { return SameText(R.Email, Registration.Email); }))
        return u"DuplicateEmail"_s;
    const QString Phone = PhoneDigits(Registration.Phone);
    // Accounts with no phone are skipped so they don't match. Registrations are compared without
    // that skip.
    if (AnyAccount([&](const TSandboxAccount &A) { return !A.Phone.isEmpty() && PhoneDigits(A.Phone) == Phone; }) ||
        AnyRegistration([&](const TRegistration &R) { return PhoneDigits(R.Phone) == Phone; }))
        return u"DuplicatePhone"_s;

    // bounded(1000000) gives 0 to 999999, and padding keeps the code six digits long: 4217 becomes
    // "004217".
    Registration.Code = QString::number(QRandomGenerator::global()->bounded(1000000)).rightJustified(6, u'0');
    FRegistrations.append(Registration);
    FHost.StateChanged();
    return u"OK"_s;
}

QString TCustomerService::ConfirmCustomer(const TSoap12Call &Call)
{
    // The login lookup is case-insensitive.
    const TRegistration *Registration = FindRegistration(Call.Value(u"customerLogin"_s));
    if (!Registration)
        return u"InvalidUserName"_s;
    // Only the submitted code is trimmed. A wrong code leaves the registration pending, so the
    // customer can try again.
    if (Call.Value(u"registrationCode"_s).trimmed() != Registration->Code)
        return u"WrongCode"_s;
    QMap<QString, TSandboxAccount> &Accounts = FHost.Accounts();
    // An account of that name may have been made by other means since the registration began.
    if (std::any_of(Accounts.cbegin(), Accounts.cend(),
                    [&](const TSandboxAccount &A) { return SameText(A.UserName, Registration->Login); }))
        return u"Error"_s;

    TSandboxAccount Account;
    Account.UserName = Registration->Login;
    Account.Password = Registration->Password;
    Account.Email = Registration->Email;
    Account.Phone = Registration->Phone;
    Account.Tariff = TOperatorSandbox::DemoTariff();
    // The starting balance pays for ten messages at the demo tariff; a tariff of 1.5 gives 15.
    Account.Balance = TOperatorSandbox::DemoTariff() * FreeTestMessages;
    Accounts.insert(Account.UserName, Account);
    // Removal is by address, so only this entry goes. Registration dangles after this line, which
    // is why its fields were copied into Account first.
    FRegistrations.removeIf([&](const TRegistration &R) { return &R == Registration; });
    FHost.StateChanged();
    return u"OK"_s;
}

QString TCustomerService::RememberCustomer(const TSoap12Call &Call)
{
    const QString Email = Call.Value(u"customerEmail"_s).trimmed();
    const QMap<QString, TSandboxAccount> &Accounts = FHost.Accounts();
    if (Email.isEmpty() || std::none_of(Accounts.cbegin(), Accounts.cend(),
                                        [&](const TSandboxAccount &A) { return SameText(A.Email, Email); }))
        return u"InvalidEmail"_s;
    // The same address can be appended again; each call adds one reminder.
    FReminders.append(Email);
    FHost.StateChanged();
    return u"OK"_s;
}

// Returns the first entry whose login matches case-insensitively. The pointer stays valid only
// until FRegistrations changes.
const TCustomerService::TRegistration *TCustomerService::FindRegistration(const QString &Login) const
{
    const auto Found = std::find_if(FRegistrations.cbegin(), FRegistrations.cend(),
                                    [&](const TRegistration &R) { return SameText(R.Login, Login); });
    return Found == FRegistrations.cend() ? nullptr : &*Found;
}

QString TCustomerService::RegistrationCode(const QString &Login) const
{
    const TRegistration *Registration = FindRegistration(Login);
    return Registration ? Registration->Code : QString();
}

QStringList TCustomerService::Reminders() const
{
    return FReminders;
}

// Passwords and codes are included so that Load can restore pending registrations in full.
QJsonObject TCustomerService::ToJson() const
{
    QJsonArray Registrations;
    for (const TRegistration &R : FRegistrations) {
        Registrations.append(QJsonObject{
            {u"Dealer"_s, R.Dealer},
            {u"Name"_s, R.Name},
            {u"Login"_s, R.Login},
            {u"Password"_s, R.Password},
            {u"Email"_s, R.Email},
            {u"Phone"_s, R.Phone},
            {u"ContactName"_s, R.ContactName},
            {u"ContactSurname"_s, R.ContactSurname},
            {u"ContactPhone"_s, R.ContactPhone},
            {u"Comments"_s, R.Comments},
            {u"Code"_s, R.Code},
        });
    }
    return {{u"Registrations"_s, Registrations}, {u"Reminders"_s, QJsonArray::fromStringList(FReminders)}};
}

// Appends to the current state rather than replacing it. Entries without a login or a code, or
// whose login already has a registration, are dropped. A non-string reminder becomes an empty
// string.
void TCustomerService::Load(const QJsonObject &Object)
{
    for (const QJsonValue &Value : Object.value(u"Registrations"_s).toArray()) {
        const QJsonObject Item = Value.toObject();
        TRegistration R;
        R.Dealer = Item.value(u"Dealer"_s).toString();
        R.Name = Item.value(u"Name"_s).toString();
        R.Login = Item.value(u"Login"_s).toString();
        R.Password = Item.value(u"Password"_s).toString();
        R.Email = Item.value(u"Email"_s).toString();
        R.Phone = Item.value(u"Phone"_s).toString();
        R.ContactName = Item.value(u"ContactName"_s).toString();
        R.ContactSurname = Item.value(u"ContactSurname"_s).toString();
        R.ContactPhone = Item.value(u"ContactPhone"_s).toString();
        R.Comments = Item.value(u"Comments"_s).toString();
        R.Code = Item.value(u"Code"_s).toString();
        if (!R.Login.isEmpty() && !R.Code.isEmpty() && !FindRegistration(R.Login))
            FRegistrations.append(R);
    }
    for (const QJsonValue &Value : Object.value(u"Reminders"_s).toArray())
        FReminders.append(Value.toString());
}

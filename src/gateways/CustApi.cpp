/*
 * Wraps the customer service's SOAP operations for registration, confirmation and recovery of
 * forgotten credentials. Each public operation goes through Call, which opens the SOAP client on
 * first use through Connect and turns transport failures into ECustAPIOfflineError. CheckResult
 * then looks up the returned result code in that operation's table. A changed proxy value drops
 * the client, so the next call reconnects. AddCustomer stores the login only on success and
 * ConfirmCustomer sends that stored login, so a confirmation must follow a successful registration
 * on the same object.
 */
#include "gateways/CustApi.h"

#include "core/Platform.h"
#include "gateways/Soap12Client.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One known result code of an operation and the message shown for it. Entries that are not Named
// raise their message with an empty ErrorStr, so callers can tell only the specific codes apart.
struct TCustomerResult
{
    const char16_t *Code;
    bool Named; // the code travels as ErrorStr
    const char *Message;
};

// Shared by the entries that give the user no detail and used as the general failure of both
// registration steps.
const char *const RegistrationError = TranslateLater("Ошибка при регистрации");

// Result codes of AddCustomer. Codes missing from the table fall through to RegistrationError with
// an empty ErrorStr.
const TCustomerResult AddCustomerResults[] = {
    {u"InvalidCredentials", false, RegistrationError},
    {u"ErrorWhileLogin", false, RegistrationError},
    {u"ErrorWhileAddingCustomer", false, RegistrationError},
    {u"DuplicateEmail", true,
     TranslateLater("Неуникальный адрес электронной почты\r\nПользователь с таким адресом электронной почты уже "
                    "зарегистрирован.")},
    {u"DuplicateUserName", true,
     TranslateLater("Неуникальный логин\r\nПользователь с таким логином уже зарегистрирован.")},
    {u"InvalidEmail", true, TranslateLater("Некорректный адрес электронной почты")},
    {u"InvalidUserName", true,
     TranslateLater("Некорректный логин\r\nВ логине может быть от 6 до 15 латинских букв или цифр.")},
    {u"InvalidPassword", true,
     TranslateLater("Некорректный пароль\r\nВ пароле может быть от 6 до 15 латинских символов или цифр.")},
    {u"InvalidBalance", false, RegistrationError},
    {u"DuplicatePhone", true,
     TranslateLater("Неуникальный номер телефона\r\nПользователь с таким номером телефоном уже зарегистрирован.")},
    {u"InvalidPhone", true,
     TranslateLater("Некорректный номер телефона\r\nНомер телефона должен быть задан в виде \"+79001234567\".")},
};

// Result codes of ConfirmCustomer; only a wrong code is reported to the caller by name.
const TCustomerResult ConfirmCustomerResults[] = {
    {u"InvalidUserName", false, RegistrationError},
    {u"WrongCode", true,
     TranslateLater("Неправильный код\r\nПожалуйста, введите код в точности так, как он указан в СМС.")},
    {u"Error", false, RegistrationError},
};

// Result codes of RememberCustomer; only an unknown address is reported by name.
const TCustomerResult RememberCustomerResults[] = {
    {u"InvalidEmail", true,
     TranslateLater(
         "Неправильный адрес электронной почты\r\nПользователь с таким адресом электронной почты не найден.")},
    {u"Error", false, TranslateLater("Ошибка при запросе")},
};

// Raises the error of a result other than "OK". A value the service does not define is reported like
// the operation's general failure.
template <size_t N>
void CheckResult(const TCustomerResult (&Table)[N], const QString &Code, const char *GeneralFailure)
{
    // "OK" is the only success; every other text, including an empty one, throws.
    if (Code == u"OK"_s)
        return;
    for (const TCustomerResult &Entry : Table) {
        // The comparison is exact and case-sensitive, so "ok" or "duplicateemail" ends in the
        // general failure.
        if (Code == QStringView(Entry.Code))
            throw ECustAPIError(Entry.Named ? Code : QString(), Translate(Entry.Message));
    }
    throw ECustAPIError(QString(), Translate(GeneralFailure));
}

// A value starting with "!" counts as unset. An empty value does not start with "!", so it counts
// as set and is sent as it is.
bool IsSet(const QString &ConfigurationText)
{
    return !ConfigurationText.startsWith(u'!');
}

} // namespace

TCustAPI::TCustAPI(TConfig Config)
    : FConfig(std::move(Config))
    , FHostHTTPURL(FConfig.HostUrl.endsWith(u'/') ? FConfig.HostUrl.chopped(1) : FConfig.HostUrl)
    , FWebServiceHTTPURL(FHostHTTPURL + u"/CustomersAPI/WebService.asmx"_s)
{
}

TCustAPI::~TCustAPI() = default;

// Only a real change drops the client. Setting the same value keeps the open connection.
void TCustAPI::SetProxyValue(QString &Field, const QString &Value)
{
    if (Field == Value)
        return;
    Field = Value;
    FCustAPISoap.reset();
}

void TCustAPI::SetProxy(const QString &Value)
{
    SetProxyValue(FProxy, Value);
}

void TCustAPI::SetProxyUserName(const QString &Value)
{
    SetProxyValue(FProxyUserName, Value);
}

void TCustAPI::SetProxyPassword(const QString &Value)
{
    SetProxyValue(FProxyPassword, Value);
}

// Any Exception while the client is built or connected is reported as the offline error. The
// client is kept only when both steps succeed.
void TCustAPI::Connect()
{
    if (FCustAPISoap)
        return;
    try {
        auto Client = std::make_unique<TSoap12Client>(FWebServiceHTTPURL, FConfig.Options);
        Client->Connect(MakeHttpProxy(FProxy, FProxyUserName, FProxyPassword));
        FCustAPISoap = std::move(Client);
    } catch (const Exception &) {
        FCustAPISoap.reset();
    }
    if (!FCustAPISoap)
        throw ECustAPIOfflineError(Translate("Невозможно подключиться к серверу"));
}

// The SOAP action is ActionPrefix followed by the operation name. Only the answer's text comes
// back, and the caller interprets it as a result code.
QString TCustAPI::Call(const QString &Operation, const QList<QPair<QString, QString>> &Parameters)
{
    Connect();
    try {
        return FCustAPISoap->Call(FConfig.Namespace, FConfig.ActionPrefix + Operation, Operation, Parameters).Text;
    } catch (const ESoapCallError &) {
        throw ECustAPIOfflineError(Translate("Невозможно подключиться к серверу"));
    }
}

void TCustAPI::AddCustomer(const QString &UserName, const QString &Password, const QString &Email, const QString &Phone,
                           const QString &ContactName)
{
    // Cleared first, so a failed registration leaves no login for a later ConfirmCustomer.
    FUserName.clear();
    Connect();
    // The service takes the confirmation phone without "+": "+79001234567" becomes "79001234567".
    const QString ConfirmationPhone = Phone.startsWith(u'+') ? Phone.mid(1) : Phone;
    const QString Comments = IsSet(FConfig.CustomerComments) ? FConfig.CustomerComments : QString();
    TSoapParameters Parameters = {
        {u"customerName"_s, QString()},
        {u"customerLogin"_s, UserName},
        {u"customerPassword"_s, Password},
        {u"customerEmail"_s, Email},
        {u"confirmationPhone"_s, ConfirmationPhone},
        {u"customerContactName"_s, ContactName},
        {u"customerContactSurname"_s, QString()},
        {u"customerContactPhone"_s, QString()},
        {u"customerComments"_s, Comments},
    };
    QString Operation = u"AddCustomerWithPhoneConfirmation"_s;
    // With a dealer configured, the dealer operation is called and "dealerLogin" becomes the first
    // parameter.
    if (IsSet(FConfig.Dealer)) {
        Operation = u"AddDealerCustomerWithPhoneConfirmation"_s;
        Parameters.prepend({u"dealerLogin"_s, FConfig.Dealer});
    }
    CheckResult(AddCustomerResults, Call(Operation, Parameters), RegistrationError);
    // Reached only when CheckResult did not throw, so FUserName holds a login the service
    // accepted.
    FUserName = UserName;
}

void TCustAPI::ConfirmCustomer(const QString &Code)
{
    // Sends the login stored by the last successful AddCustomer, or an empty one if there was
    // none.
    const QString Result = Call(u"ConfirmCustomer"_s, {{u"customerLogin"_s, FUserName}, {u"registrationCode"_s, Code}});
    CheckResult(ConfirmCustomerResults, Result, RegistrationError);
}

void TCustAPI::RememberCustomer(const QString &Email)
{
    CheckResult(RememberCustomerResults, Call(u"RememberCustomer"_s, {{u"customerEmail"_s, Email}}),
                "Ошибка при запросе");
}

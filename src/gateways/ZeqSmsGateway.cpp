/*
 * Implements the SMS gateway over the operator's SOAP 1.1 web service and maps the service's
 * result codes to the sending exceptions. Each public operation builds its elements from the
 * escaped credentials plus its own values. Call checks the login, posts the envelope through
 * PostSoapRequest and raises on a result other than "OK" before the answer readers parse it.
 * EnsureConnection makes the HTTP transport on first use, and it is kept until ProxyChanged drops
 * it. ResultCodes is the single table behind both RaiseGatewayResult and GetErrorMsg.
 */
#include "gateways/ZeqSmsGateway.h"

#include "core/Platform.h"
#include "gateways/XmlText.h"
#include "gateways/ZeqAnswers.h"
#include "sending/SmsErrors.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

enum class TErrorClass
{
    Message,    // ESMSException
    Fatal,      // ESMSFatalException
    FinalFatal, // ESMSFinalFatalException
    NoCredits,  // ESMSNotEnoughCredits
};

// One service result code, the exception class it raises and its untranslated message; Translate
// is applied only when the message is used.
struct TResultCode
{
    const char16_t *Code;
    TErrorClass Class;
    const char *Message;
};

const char *const UnexpectedError = TranslateLater("Непредвиденная ошибка СМС шлюза");
const char *const CannotConnect = TranslateLater("Невозможно подключиться к СМС шлюзу");

// The service's result codes other than "OK", in the service's order.
const TResultCode ResultCodes[] = {
    {u"InvalidCredentials", TErrorClass::FinalFatal,
     TranslateLater(
         "Неправильный логин или пароль\r\nЕсли вы забыли свой пароль, сообщите нам, и мы вам его напомним.")},
    {u"UserDisabled", TErrorClass::FinalFatal,
     TranslateLater("Логин заблокирован\r\nПожалуйста, свяжитесь с нами, чтобы устранить проблему.")},
    {u"InvalidFlashMessage", TErrorClass::Message,
     TranslateLater(
         "Некорректное флэш-СМС\r\nФлэш-СМС может содержать не более 70 кириллических символов или 160 латинских.")},
    {u"InvalidSenderAddress", TErrorClass::FinalFatal,
     TranslateLater(
         "Неправильный адрес отправителя\r\nЕсли вы хотите использовать этот адрес отправителя, добавьте его в ваш "
         "список разрешенных адресов.\r\nПо умолчанию разрешен только адрес \"TESTSMS\".")},
    {u"InvalidReceiverAddress", TErrorClass::Message,
     TranslateLater(
         "Некорректный номер телефона получателя\r\nНомер телефона должен быть задан в виде \"+79001234567\".")},
    {u"EmptyMessage", TErrorClass::Message, TranslateLater("Пустое сообщение\r\nТекст сообщения должен быть задан.")},
    {u"TooLongMessage", TErrorClass::Message,
     TranslateLater("Слишком длинное сообщение\r\nСообщение не может состоять из слишком большого количества частей.")},
    {u"MessageBlocked", TErrorClass::Message,
     TranslateLater(
         "Сообщение отклонено\r\nТекст сообщения содержит запрещенные слова или отправка сообщений на этот номер "
         "телефона запрещена.")},
    {u"InvalidBalance", TErrorClass::NoCredits,
     TranslateLater("Недостаточный баланс\r\nПополните баланс и завершите рассылку.")},
    {u"DuplicateSenderAddress", TErrorClass::FinalFatal,
     TranslateLater(
         "Неуникальный адрес отправителя\r\nЭтот адрес отправителя уже есть в вашем списке разрешенных адресов.")},
    {u"WrongSenderAddress", TErrorClass::FinalFatal,
     TranslateLater(
         "Некорректный адрес отправителя\r\nВ адресе отправителя может быть до 11 латинских символов или до 15 цифр.")},
    {u"DatabaseOffline", TErrorClass::Fatal, TranslateLater("Сервер базы данных недоступен")},
    {u"Unknown", TErrorClass::Fatal, UnexpectedError},
    {u"Error", TErrorClass::Fatal, UnexpectedError},
};

// An exact, case-sensitive linear search; "OK" has no entry, so it yields nullptr like any unknown
// text.
const TResultCode *FindResultCode(const QString &Code)
{
    for (const TResultCode &Entry : ResultCodes) {
        if (Code == QStringView(Entry.Code))
            return &Entry;
    }
    return nullptr;
}

[[noreturn]] void Raise(TErrorClass Class, const QString &Message)
{
    switch (Class) {
    case TErrorClass::Message:
        throw ESMSException(Message);
    case TErrorClass::Fatal:
        throw ESMSFatalException(Message);
    case TErrorClass::FinalFatal:
        throw ESMSFinalFatalException(Message);
    case TErrorClass::NoCredits:
        throw ESMSNotEnoughCredits(Message);
    }
    // Reached only for a value outside the four enumerators, which the switch does not cover.
    throw ESMSFatalException(Translate(UnexpectedError));
}

} // namespace

// Every text other than "OK" ends in an exception. A listed code raises its class with its
// translated message, and anything else raises ESMSFatalException with the unexpected-error
// message. For example, "InvalidBalance" reaches the caller as ESMSNotEnoughCredits.
void RaiseGatewayResult(const QString &ResultCode)
{
    if (ResultCode == u"OK"_s)
        return;
    if (const TResultCode *Entry = FindResultCode(ResultCode))
        Raise(Entry->Class, Translate(Entry->Message));
    throw ESMSFatalException(Translate(UnexpectedError));
}

// A host ending in "/" loses that slash, so joining adds exactly one before SMSWebService.asmx;
// only one trailing slash is removed.
TZEQSMSGateway::TZEQSMSGateway(const QString &HostUrl, QString Namespace, THttpOptions Options)
    : FHostHTTPURL(HostUrl.endsWith(u'/') ? HostUrl.chopped(1) : HostUrl)
    , FWebServiceHTTPURL(FHostHTTPURL + u"/SMSWebService.asmx"_s)
    , FNamespace(std::move(Namespace))
    , FOptions(std::move(Options))
{
}

TZEQSMSGateway::~TZEQSMSGateway() = default;

QString TZEQSMSGateway::GatewayType() const
{
    return u"ZEQ"_s;
}

// Drops the transport so that the next EnsureConnection builds one with the new proxy settings.
void TZEQSMSGateway::ProxyChanged()
{
    FHTTPReqResp.reset();
}

// A login of only whitespace is rejected here, before any request is sent, with the final fatal
// error.
void TZEQSMSGateway::CheckUserName() const
{
    if (UserName().trimmed().isEmpty())
        throw ESMSFinalFatalException(Translate("Пустой логин\r\nЕсли у вас нет логина, зарегистрируйтесь."));
}

// The values are escaped here because BuildEnvelope inserts element values as they are.
QList<TZEQSMSGateway::TElement> TZEQSMSGateway::Credentials() const
{
    return {{u"userName"_s, XmlEscape(UserName())}, {u"password"_s, XmlEscape(Password())}};
}

// Element values go in unchanged, so each caller passes them already escaped; FNamespace becomes
// the default namespace of the operation element.
QString TZEQSMSGateway::BuildEnvelope(const QString &Operation, const QList<TElement> &Elements) const
{
    QString Envelope = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       u"<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       u"xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       u"<soap:Body>"_s;
    Envelope += u'<' + Operation + u" xmlns=\""_s + FNamespace + u"\">"_s;
    for (const TElement &Element : Elements)
        Envelope += u'<' + Element.Name + u'>' + Element.Value + u"</"_s + Element.Name + u'>';
    Envelope += u"</"_s + Operation + u"></soap:Body></soap:Envelope>"_s;
    return Envelope;
}

// Any Exception while making or probing the transport is swallowed and leaves FHTTPReqResp empty,
// and PostSoapRequest then reports the gateway as offline. A failed attempt is tried again on the
// next call.
void TZEQSMSGateway::EnsureConnection()
{
    if (FHTTPReqResp)
        return;
    try {
        auto Transport = std::make_unique<THttpTransport>(FOptions);
        Transport->SetProxy(MakeHttpProxy(Proxy(), ProxyUserName(), ProxyPassword()));
        Transport->ProbeProxy(FWebServiceHTTPURL);
        FHTTPReqResp = std::move(Transport);
    } catch (const Exception &) {
        FHTTPReqResp.reset();
    }
}

QString TZEQSMSGateway::PostSoapRequest(const QString &Request, const QString &Operation)
{
    EnsureConnection();
    if (!FHTTPReqResp)
        throw ESMSOffline(Translate(CannotConnect));
    // The SOAPAction is FNamespace followed directly by the operation name, with nothing put
    // between them.
    const QList<QByteArray> Headers = {
        "Content-Type: text/xml; charset=utf-8",
        "SOAPAction: \"" + (FNamespace + Operation).toUtf8() + '"',
    };
    THttpResponse Response;
    try {
        Response = FHTTPReqResp->Post(FWebServiceHTTPURL, Request.toUtf8(), Headers);
    } catch (const EHttpError &) {
        throw ESMSOffline(Translate(CannotConnect));
    }
    // Transport errors, a status outside 200–299 and an empty body all give ESMSOffline with the
    // same message, so an answer with status 500 also counts as offline.
    if (Response.Status < 200 || Response.Status > 299 || Response.Body.isEmpty())
        throw ESMSOffline(Translate(CannotConnect));
    return QString::fromUtf8(Response.Body);
}

QString TZEQSMSGateway::Call(const QString &Operation, const QList<TElement> &Elements)
{
    // The order matters here. The login is checked before any network use, and the result code is
    // checked before any reader parses the answer.
    CheckUserName();
    const QString Response = PostSoapRequest(BuildEnvelope(Operation, Elements), Operation);
    CheckZeqResult(Response);
    return Response;
}

void TZEQSMSGateway::GetAddresses(QStringList &Addresses)
{
    // The service's addresses come first: with [A, B] from the service and [C] already in
    // Addresses, the result is [A, B, C].
    Addresses = ReadZeqAddresses(Call(u"GetSenderAddresses"_s, Credentials())) + Addresses;
}

void TZEQSMSGateway::AddAddressWithModeration(const QString &Address)
{
    QList<TElement> Elements = Credentials();
    Elements.append({u"address"_s, XmlEscape(Address)});
    Call(u"AddSenderAddressWithModeration"_s, Elements);
}

Currency TZEQSMSGateway::GetRoubleBalance()
{
    return ReadZeqDecimal(Call(u"GetRoubleBalance"_s, Credentials()), u"RoubleBalance"_s);
}

Currency TZEQSMSGateway::GetTariff()
{
    return ReadZeqDecimal(Call(u"GetTariff"_s, Credentials()), u"SegmentPrice"_s);
}

void TZEQSMSGateway::SendRoubleMessage(const QString &AText, const QString &APhone, bool AFlashSms, int &SentCount,
                                       int LifeTimeInHours, QString &MessageIds)
{
    // The outputs are cleared first, so an exception below never leaves the values of an earlier
    // call in them.
    SentCount = 0;
    MessageIds.clear();
    CheckUserName();
    // The service takes the lifetime in minutes; these bounds keep LifeTimeInHours * 60 inside
    // int. For example, 24 hours is sent as 1440.
    if (LifeTimeInHours > std::numeric_limits<int>::max() / 60 ||
        LifeTimeInHours < std::numeric_limits<int>::min() / 60)
        throw EOverflow(Translate("Переполнение при вычислении срока жизни сообщения"));
    // One leading "+" is dropped: "+79001234567" is sent as "79001234567".
    const QString Phone = APhone.startsWith(u'+') ? APhone.mid(1) : APhone;
    QList<TElement> Elements = Credentials();
    Elements.append({u"isFlash"_s, AFlashSms ? u"true"_s : u"false"_s});
    Elements.append({u"lifeTime"_s, QString::number(LifeTimeInHours * 60)});
    // The number and the identifier are digits and plain tokens in practice; they are escaped all the
    // same so that no value can ever break the envelope.
    Elements.append({u"destNumber"_s, XmlEscape(Phone)});
    Elements.append({u"senderAddr"_s, XmlEscape(Address())});
    Elements.append({u"text"_s, XmlEscape(AText)});
    // The outputs are filled only after Call has checked the result, so a rejected message leaves
    // them at zero and empty.
    ReadZeqSentMessage(Call(u"SendRoubleMessage"_s, Elements), MessageIds, SentCount);
}

bool TZEQSMSGateway::GetMessageStatus(const QString &MessageId)
{
    QList<TElement> Elements = Credentials();
    Elements.append({u"messageID"_s, XmlEscape(MessageId)});
    return ReadZeqDelivered(Call(u"GetMessageStatus"_s, Elements));
}

// Uses the same table as RaiseGatewayResult, so the text matches the message that an exception for
// this code carries.
QString TZEQSMSGateway::GetErrorMsg(const QString &ErrorText) const
{
    if (const TResultCode *Entry = FindResultCode(ErrorText))
        return Translate(Entry->Message);
    return {};
}

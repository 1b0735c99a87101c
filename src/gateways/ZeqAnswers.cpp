/*
 * Each reader checks the answer's <Result> code before cutting out its own values with
 * ExtractBetween, so an answer that is not "OK" never reaches value parsing.
 */
#include "gateways/ZeqAnswers.h"

#include "core/Exception.h"
#include "core/Platform.h"
#include "gateways/XmlText.h"
#include "gateways/ZeqSmsGateway.h"
#include "sending/SmsErrors.h"

using namespace Qt::Literals::StringLiterals;

void CheckZeqResult(const QString &Response)
{
    // A missing <Result> element gives an empty code, which is not "OK" and matches no table
    // entry, so it raises the unexpected gateway error.
    RaiseGatewayResult(ExtractBetween(Response, u"<Result>"_s, u"</Result>"_s));
}

Currency ReadZeqDecimal(const QString &Response, const QString &Element)
{
    CheckZeqResult(Response);
    const QString Text = ExtractBetween(Response, u'<' + Element + u'>', u"</"_s + Element + u'>');
    const std::optional<Currency> Value = Currency::FromDecimalText(Text.trimmed());
    if (!Value)
        throw ESMSFatalException(Translate("Непредвиденная ошибка СМС шлюза"));
    return *Value;
}

QStringList ReadZeqAddresses(const QString &Response)
{
    CheckZeqResult(Response);
    QString List = ExtractBetween(Response, u"<Addresses>"_s, u"</Addresses>"_s);
    List.remove(u'\n');
    List.remove(u'\r');
    // Line breaks are removed first because "\n" then becomes the separator.
    // "<string>A</string><string>B</string>" turns into "<string>A\nB</string>"; the cut below
    // leaves "A\nB", which splits into A and B.
    List.replace(u"</string><string>"_s, u"\n"_s);
    List = ExtractBetween(List, u"<string>"_s, u"</string>"_s);
    if (List.isEmpty())
        return {};
    QStringList Addresses = List.split(u'\n');
    for (QString &Address : Addresses)
        Address = XmlUnescape(Address);
    return Addresses;
}

void ReadZeqSentMessage(const QString &Response, QString &MessageIds, int &SentCount)
{
    CheckZeqResult(Response);
    // MessageIds is set before the segment count is parsed, so on a conversion error it already
    // holds the identifiers while SentCount keeps its old value.
    MessageIds = ExtractBetween(Response, u"<MessageID>"_s, u"</MessageID>"_s);
    const QString Segments = ExtractBetween(Response, u"<SegmentsNumber>"_s, u"</SegmentsNumber>"_s);
    bool Ok = false;
    const int Count = Segments.trimmed().toInt(&Ok, 10);
    if (!Ok)
        throw EConvertError(Translate("\"%1\" не является целым числом").arg(Segments));
    SentCount = Count;
}

bool ReadZeqDelivered(const QString &Response)
{
    CheckZeqResult(Response);
    // The status must equal "Delivered" exactly, case and whitespace included; any other status
    // reads as not delivered.
    return ExtractBetween(Response, u"<MessageStatus>"_s, u"</MessageStatus>"_s) == u"Delivered"_s;
}

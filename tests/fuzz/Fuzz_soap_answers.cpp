// Answers of the operator's services: any bytes, read as an answer of the SMS web service (SOAP 1.1, read by
// text search) or of the packet and customer services (SOAP 1.2, read with an XML parser), give a value or
// the documented error, nothing else. Answers written the way the sandbox writes them read back as the values
// put in.

#include "gateways/Soap12Client.h"
#include "gateways/ZeqAnswers.h"
#include "sandbox/Soap12.h"
#include "sandbox/XmlNodes.h"
#include "sending/SmsErrors.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Namespace = u"http://sandbox.test/"_s;

// Every reader of the SMS web service over one answer: a value or a sending error.
void ReadSoap11(const QString &Response)
{
    const auto Guard = [](auto Read) {
        try {
            Read();
        } catch (const ESMSException &) {
        } catch (const EConvertError &) {
        }
    };
    Guard([&] { CheckZeqResult(Response); });
    Guard([&] { ReadZeqDecimal(Response, u"RoubleBalance"_s); });
    Guard([&] { ReadZeqAddresses(Response); });
    Guard([&] {
        QString Ids;
        int Count = 0;
        ReadZeqSentMessage(Response, Ids, Count);
    });
    Guard([&] { ReadZeqDelivered(Response); });
}

void ReadSoap12(const QByteArray &Body)
{
    for (const QString &Operation : {u"SendRoubleMessagesPacketHeader"_s, u"AddCustomer"_s, u"R"_s}) {
        try {
            TSoap12Client::ReadAnswer(Body, Operation);
        } catch (const ESoapCallError &) {
        }
    }
}

QString Soap11Answer(const QString &Operation, const QString &Fields)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           u"xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><"_s +
           Operation + u"Response xmlns=\""_s + Namespace + u"\"><"_s + Operation + u"Result><Result>OK</Result>"_s +
           Fields + u"</"_s + Operation + u"Result></"_s + Operation + u"Response></soap:Body></soap:Envelope>"_s;
}

// A text that can stand in XML 1.0: no control characters but tab and line breaks, no U+FFFE or U+FFFF.
bool IsXmlText(const QString &Text)
{
    for (const QChar Ch : Text) {
        const char16_t C = Ch.unicode();
        if ((C < 32 && C != u'\t' && C != u'\n' && C != u'\r') || C == 0xFFFE || C == 0xFFFF)
            return false;
    }
    return true;
}

// What an XML reader gives for a text written with its line breaks as they are: CR LF and CR read as LF.
QString AfterLineEnds(QString Text)
{
    return Text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
}

bool IsXmlBlank(const QString &Text)
{
    return std::all_of(Text.begin(), Text.end(),
                       [](QChar Ch) { return Ch == u' ' || Ch == u'\t' || Ch == u'\n' || Ch == u'\r'; });
}

void CheckWrittenAnswers(TFuzzInput &Input)
{
    QStringList Values;
    while (!Input.AtEnd() && Values.size() < 6) {
        const QString Value = QString::fromUtf8(Input.Until('\x01'));
        if (IsXmlText(Value))
            Values.append(Value);
    }
    if (Values.isEmpty())
        return;

    // SOAP 1.2: a plain result and a structured one.
    const TSoapResult Plain =
        TSoap12Client::ReadAnswer(Soap12Answer(Namespace, u"R"_s, Soap12Escape(Values[0])), u"R"_s);
    const QString ExpectedText = AfterLineEnds(Values[0]).trimmed();
    FUZZ_CHECK(Plain.Text == ExpectedText,
               u"SOAP 1.2 result '"_s + Visible(Values[0]) + u"' read as '"_s + Visible(Plain.Text) + u'\'');
    QString Fields;
    for (qsizetype I = 0; I < Values.size(); ++I)
        Fields += u"<F"_s + QString::number(I) + u'>' + Soap12Escape(Values[I]) + u"</F"_s + QString::number(I) + u'>';
    const TSoapResult Structured = TSoap12Client::ReadAnswer(Soap12Answer(Namespace, u"R"_s, Fields), u"R"_s);
    for (qsizetype I = 0; I < Values.size(); ++I) {
        const QString Expected = IsXmlBlank(Values[I]) ? QString() : AfterLineEnds(Values[I]);
        FUZZ_CHECK(Structured.Field(u"F"_s + QString::number(I)) == Expected,
                   u"SOAP 1.2 field '"_s + Visible(Values[I]) + u"' read as '"_s +
                       Visible(Structured.Field(u"F"_s + QString::number(I))) + u'\'');
    }

    // SOAP 1.1: the sender addresses (line breaks inside an address are dropped by the reader).
    QStringList Addresses;
    QString List;
    for (const QString &Value : Values) {
        QString Address = Value;
        Address.remove(u'\r').remove(u'\n');
        if (Address.isEmpty())
            continue;
        Addresses.append(Address);
        List += u"<string>"_s + EscapeXmlText(Value) + u"</string>"_s;
    }
    if (!Addresses.isEmpty()) {
        const QStringList Read =
            ReadZeqAddresses(Soap11Answer(u"GetSenderAddresses"_s, u"<Addresses>"_s + List + u"</Addresses>"_s));
        FUZZ_CHECK(Read == Addresses, u"sender addresses '"_s + Visible(Addresses.join(u'|')) + u"' read as '"_s +
                                          Visible(Read.join(u'|')) + u'\'');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    const uint8_t Choice = Input.Byte();
    if (Choice & 1) {
        CheckWrittenAnswers(Input);
        return 0;
    }
    const QByteArray Body = Input.Rest();
    ReadSoap11(QString::fromUtf8(Body));
    ReadSoap12(Body);
    return 0;
}

// SMS through a GSM modem: any text is sent as PDUs (the modem's answers fed back here, no serial port) that
// the modem simulator's own decoder reads back as the same text, in as many parts as the program's count of
// the modem's parts says, each part complete (no escape or surrogate pair cut in two) and every header field
// as sent.

#include "core/Exception.h"
#include "core/MessageText.h"
#include "modem/GsmModem.h"
#include "sandbox/ModemSimulator.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text a phone shows for a message sent in the GSM alphabet: the control characters the alphabet lacks
// (all but line feed, carriage return and form feed) go out as spaces.
QString SentIn7Bit(const QString &Text)
{
    QString Result = Text;
    for (QChar &Ch : Result) {
        const char16_t C = Ch.unicode();
        if ((C < 32 && C != u'\n' && C != u'\r' && C != u'\f') || C == 127)
            Ch = u' ';
    }
    return Result;
}

const QString Phones[] = {u"+79001234567"_s, u"89001234567"_s, u"+1202555010"_s, u"112"_s};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    const uint8_t Choice = Input.Byte();
    const int Hours = Input.Byte() * 4;
    const QByteArray Bytes = Input.Rest();
    // UTF-8, or UTF-16 units as they are (lone surrogates too, as a damaged value may hold them).
    const QString Text = (Choice & 1) ? QString::fromUtf8(Bytes)
                                      : QString(reinterpret_cast<const QChar *>(Bytes.constData()), Bytes.size() / 2);
    const QString &Phone = Phones[(Choice >> 1) % std::size(Phones)];
    const bool Flash = Choice & 0x40;

    TGSMModem Modem(TGSMModemTiming{0, 60000, 60000});
    QString Pending;
    QStringList Pdus;
    QList<int> Declared;
    Modem.OnWriteToLog = [](const QString &, bool) {};
    Modem.OnSendCommand = [&](const QString &Command) {
        if (Command.startsWith(u"AT+CMGS="_s)) {
            Declared.append(Command.mid(8).trimmed().toInt());
            Pending = u"\r\n> "_s;
        } else if (Command.endsWith(QChar(26))) {
            Pdus.append(Command.chopped(1));
            Pending = u"\r\n+CMGS: "_s + QString::number(Pdus.size()) + u"\r\n\r\nOK\r\n"_s;
        }
    };
    Modem.OnWaitForData = [&](int) {
        if (!Pending.isEmpty())
            Modem.ModemReadStr(std::exchange(Pending, QString()));
    };

    int Sent = 0;
    try {
        Modem.SendSms(Text, Phone, Flash, Hours, Sent);
    } catch (const EOverflow &) {
        FUZZ_CHECK(CountSmsParts(Text, TSmsRoute::Modem) > TGSMModem::MaxParts,
                   u"a text of few parts refused as too long"_s);
        return 0;
    }
    FUZZ_CHECK(Sent == Pdus.size() && Declared.size() == Pdus.size(), u"parts sent and PDUs differ"_s);

    QString Received;
    bool SevenBit = true;
    int Reference = -1;
    for (qsizetype I = 0; I < Pdus.size(); ++I) {
        QString Problem;
        const std::optional<TDecodedSms> Sms = TModemSimulator::DecodeSubmitPdu(Pdus[I], Declared[I], Problem);
        FUZZ_CHECK(Sms.has_value(), u"part "_s + QString::number(I + 1) + u" refused: "_s + Problem);
        // The decoder warns of a part that ends or starts with half a surrogate pair; whether a pair was cut
        // is checked below on the parts, since a damaged text may hold halves without their pair.
        QStringList Warnings = Problem.split(u"; "_s, Qt::SkipEmptyParts);
        Warnings.removeIf([](const QString &Warning) { return Warning.contains(u"surrogate"_s); });
        FUZZ_CHECK(Warnings.isEmpty(),
                   u"part "_s + QString::number(I + 1) + u" of '"_s + Visible(Text) + u"': "_s + Problem);
        FUZZ_CHECK(Received.isEmpty() || Sms->Text.isEmpty() ||
                       !(Received.back().isHighSurrogate() && Sms->Text.front().isLowSurrogate()),
                   u"a surrogate pair cut between parts "_s + QString::number(I) + u" and "_s + QString::number(I + 1) +
                       u" of '"_s + Visible(Text) + u'\'');
        FUZZ_CHECK(Sms->Number == Phone && Sms->ValidityPeriod == TGSMModem::ValidityPeriodFromHours(Hours) &&
                       (Sms->MessageClass == 0) == Flash,
                   u"the header of part "_s + QString::number(I + 1) + u" differs"_s);
        FUZZ_CHECK(Sms->Concatenated == (Pdus.size() > 1) && Sms->PartNumber == I + 1 &&
                       Sms->PartCount == Pdus.size() && (I == 0 || Sms->Reference == Reference),
                   u"the concatenation header of part "_s + QString::number(I + 1) + u" is wrong"_s);
        Reference = Sms->Reference;
        if (I == 0)
            SevenBit = Sms->Coding == TSimulatedCoding::Gsm7Bit;
        FUZZ_CHECK(Sms->Coding == (SevenBit ? TSimulatedCoding::Gsm7Bit : TSimulatedCoding::UCS2),
                   u"parts in different alphabets"_s);
        Received += Sms->Text;
    }
    const QString Expected = SevenBit ? SentIn7Bit(Text) : Text;
    FUZZ_CHECK(Received == Expected,
               u"sent '"_s + Visible(Text) + u"', the modem received '"_s + Visible(Received) + u'\'');
    const int Counted = CountSmsParts(Text, TSmsRoute::Modem);
    FUZZ_CHECK(Counted == Pdus.size(), u"'"_s + Visible(Text) + u"' went out in "_s + QString::number(Pdus.size()) +
                                           u" parts, the part count says "_s + QString::number(Counted));
    return 0;
}

/*
 * Sends SMS through an AT-command modem in PDU mode. SendSms takes the coding and the part lengths
 * from TSmsParts and builds one SMS-SUBMIT PDU per part. It sends each part as AT+CMGS followed by
 * the PDU and Ctrl-Z through WriteCommandAndGetResponse. Commands leave through OnSendCommand, and
 * received text arrives through ModemReadStr into _resp under FRespLock. Wait lets the owner
 * deliver data between completion checks, and a stop flag that can be set from another thread is
 * polled between steps.
 */
#include "modem/GsmModem.h"

#include "core/Exception.h"
#include "core/GsmAlphabet.h"
#include "core/Platform.h"
#include "sending/SmsErrors.h"

#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char16_t CtrlZ = 26;
constexpr char16_t Esc = 27;

QString Hex2(int Value)
{
    return QString::number(Value & 0xFF, 16).toUpper().rightJustified(2, u'0');
}

// Only ASCII a to z are raised, so non-Latin letters in an answer are left as they are.
QString UpperAscii(const QString &S)
{
    QString Result = S;
    for (QChar &C : Result) {
        if (C >= u'a' && C <= u'z')
            C = QChar(C.unicode() - u'a' + u'A');
    }
    return Result;
}

} // namespace

TGSMModem::TGSMModem(const TGSMModemTiming &Timing)
    : FTiming(Timing)
{
}

bool TGSMModem::Is7BitString(const QString &S, bool SendSpecial7BitCharactsInUnicode)
{
    return IsGsm7BitText(S, SendSpecial7BitCharactsInUnicode);
}

QString TGSMModem::ToGsmAlphabet(const QString &S)
{
    return ToGsmSeptets(S);
}

int TGSMModem::ValidityPeriodFromHours(int Hours)
{
    // Below one hour (also a negative lifetime, which would give no valid octet) the shortest period.
    if (Hours < 1)
        Hours = 1;
    // Relative format: up to 143 the value counts five-minute steps, so 1 hour gives 11 and 12
    // hours give 143. From 144 to 167 it adds half hours past 12 hours, so 13 gives 145 and 24
    // gives 167. From 168 it counts days, rounded down, so 25 gives 167, 48 gives 168 and 672
    // gives 194. Longer lifetimes get 196, which is 30 days.
    if (Hours <= 12)
        return 12 * Hours - 1;
    if (Hours <= 24)
        return 2 * (Hours - 12) + 143;
    if (Hours <= 672)
        return Hours / 24 + 166;
    return 196;
}

// The last line that names an error, for the user; "+CMS ERROR: 38" gets a hint on the likely cause.
// An empty answer means the modem said nothing; an answer without an error gives an empty text.
QString TGSMModem::GetErrorText(const QString &Response)
{
    if (Response.contains(u"ERROR"_s)) {
        static const QRegularExpression LineBreak(u"\r\n|\r|\n"_s);
        const QStringList Lines = Response.split(LineBreak);
        QString Result;
        for (const QString &Line : Lines) {
            // The last line containing ERROR is kept, so when there are several error lines the
            // final one is reported.
            if (Line.contains(u"ERROR"_s))
                Result = Line;
        }
        if (Result.contains(u"CMS ERROR"_s) && Result.contains(u"38"_s))
            Result = Translate("%1 (неправильный номер телефона )").arg(Result);
        return Result;
    }
    if (Response.trimmed().isEmpty())
        return Translate("Нет ответа от модема");
    return QString();
}

QByteArray TGSMModem::Pack7Bit(const QString &Septets, bool FillBit)
{
    if (FillBit) {
        // Seven zero septets in front take 49 bits: the first six octets (48 bits) are dropped and one
        // zero bit stays in front of the text.
        QByteArray Packed = Pack7Bit(QString(7, QChar(0)) + Septets, false);
        return Packed.mid(6);
    }
    QByteArray Result;
    const qsizetype Count = Septets.size();
    Result.reserve(Count * 7 / 8 + 1);
    qsizetype I = 0;
    // J counts output octets. Octet J takes the current septet shifted right by J % 7, plus the
    // low bits of the next septet. When Shift is 6, that next septet is used up completely, so 8
    // septets make 7 octets. Example: septets 0x31 and 0x32 give 0x31, because 0x32 << 7 leaves
    // nothing in the low byte, and then 0x32 >> 1 = 0x19.
    for (int J = 0; I < Count; ++J) {
        const int Shift = J % 7;
        const unsigned Current = Septets[I].unicode() & 0x7F;
        unsigned Octet = Current >> Shift;
        if (I + 1 < Count)
            Octet |= (unsigned(Septets[I + 1].unicode() & 0x7F) << (7 - Shift)) & 0xFF;
        Result.append(char(Octet));
        ++I;
        if (Shift == 6)
            ++I; // the next septet went wholly into this octet
    }
    return Result;
}

QString TGSMModem::BuildPdu(const QString &Piece, const QString &Phone, TSmsCoding Coding, int Reference,
                            int PartNumber, int PartCount, bool Multipart, bool FlashSms, int ValidityPeriod)
{
    QString Pdu = u"00"_s;                // the modem's stored service centre
    Pdu += Multipart ? u"51"_s : u"11"_s; // SMS-SUBMIT, relative validity, user data header when multipart
    Pdu += u"00"_s;                       // message reference, set by the modem

    QString Digits = Phone;
    // 0x81 marks an unknown number type and 0x91 an international one, used once a leading "+" has
    // been removed.
    int AddressType = 0x81;
    if (Digits.startsWith(u'+')) {
        Digits.remove(0, 1);
        AddressType = 0x91;
    }
    // The address length counts digits, not octets. The digits go in swapped pairs, padded with F
    // when their count is odd: "+79161234567" gives "0B91" and then "9761214365F7".
    Pdu += Hex2(int(Digits.size())) + Hex2(AddressType);
    for (qsizetype I = 0; I < Digits.size(); I += 2) {
        Pdu += I + 1 < Digits.size() ? Digits[I + 1] : QChar(u'F');
        Pdu += Digits[I];
    }

    Pdu += u"00"_s; // protocol identifier
    // Any coding other than 7-bit or UCS2 gets 0x04, 8-bit data.
    int Dcs = Coding == TSmsCoding::scGsm7Bit ? 0x00 : Coding == TSmsCoding::scUCS2 ? 0x08 : 0x04;
    if (FlashSms)
        Dcs |= 0x10; // message class 0: shown at once, not stored
    Pdu += Hex2(Dcs) + Hex2(ValidityPeriod);

    QByteArray UserData;
    int UserDataLength = 0;
    switch (Coding) {
    case TSmsCoding::scGsm7Bit:
        UserData = Pack7Bit(Piece, Multipart);
        // In 7-bit coding the length is counted in septets. The 6-octet header plus the fill bit
        // count as 7 septets, so a 153-septet piece of a multipart message gives 160.
        UserDataLength = int(Piece.size()) + (Multipart ? 7 : 0);
        break;
    case TSmsCoding::scUCS2:
        for (const QChar Unit : Piece) {
            UserData.append(char(Unit.unicode() >> 8));
            UserData.append(char(Unit.unicode() & 0xFF));
        }
        UserDataLength = int(UserData.size()) + (Multipart ? 6 : 0);
        break;
    case TSmsCoding::scData8Bit:
        for (const QChar Unit : Piece)
            UserData.append(char(Unit.unicode() & 0xFF));
        UserDataLength = int(UserData.size()) + (Multipart ? 6 : 0);
        break;
    }
    Pdu += Hex2(UserDataLength);
    if (Multipart)
        Pdu += u"050003"_s + Hex2(Reference) + Hex2(PartCount) + Hex2(PartNumber);
    Pdu += QString::fromLatin1(UserData.toHex().toUpper());
    return Pdu;
}

QStringList TGSMModem::SplitIntoParts(const QString &Text, TSmsCoding Coding)
{
    const QList<qsizetype> Lengths = TSmsParts::PartLengths(Text, Coding, TSmsRoute::Modem);
    // A higher part count would not fit the one-octet count and number fields of the header.
    if (Lengths.size() > MaxParts)
        throw EOverflow(u"Range check error"_s);
    QStringList Pieces;
    Pieces.reserve(Lengths.size());
    qsizetype Pos = 0;
    for (const qsizetype Length : Lengths) {
        Pieces.append(Text.mid(Pos, Length));
        Pos += Length;
    }
    return Pieces;
}

void TGSMModem::CheckEvents() const
{
    // OnWaitForData is optional, since Wait falls back to sleeping. The other two callbacks must
    // be set before any exchange.
    if (!OnSendCommand || !OnWriteToLog)
        throw Exception(u"GsmModem.OnSendCommand is not assigned"_s);
}

void TGSMModem::Log(const QString &Text) const
{
    OnWriteToLog(Text, true);
}

void TGSMModem::Wait(int Milliseconds) const
{
    if (OnWaitForData)
        OnWaitForData(Milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

QString TGSMModem::CollectedResponse() const
{
    QMutexLocker Lock(&FRespLock);
    return _resp;
}

bool TGSMModem::ResponseComplete() const
{
    QMutexLocker Lock(&FRespLock);
    // An answer is complete at a final OK, at an ERROR once its line break has arrived, or at the
    // "> " prompt that follows AT+CMGS.
    return _resp.contains(u"OK\r\n"_s) || (_resp.contains(u"ERROR"_s) && _resp.endsWith(u"\r\n"_s)) ||
           _resp.contains(u"\r\n> "_s);
}

void TGSMModem::ModemReadStr(const QString &S)
{
    QMutexLocker Lock(&FRespLock);
    _resp += S;
}

void TGSMModem::WriteCommandAndGetResponse(const QString &Command, QString &Response, int Timeout, bool AddCR)
{
    CheckEvents();
    using Clock = std::chrono::steady_clock; // monotonic: a clock change never moves the deadline
    const Clock::time_point Start = Clock::now();
    {
        QMutexLocker Lock(&FRespLock);
        // The buffer is cleared before the command is written. An answer that arrives at once is
        // therefore kept, while leftovers from the previous command are discarded.
        _resp.clear();
    }
    QString Sent = Command;
    if (AddCR)
        Sent += u'\r';
    OnSendCommand(Sent);
    Response.clear();
    Log(u"WRITE\t"_s + Sent);
    Log(u"<<<<< Waiting for response"_s);

    for (;;) {
        if (StopSending())
            return;
        Wait(WaitStepMs);
        if (ResponseComplete())
            break;
        if (Clock::now() - Start > std::chrono::milliseconds(Timeout))
            break;
    }

    // One more step after completion or timeout collects trailing bytes that are still arriving.
    Wait(WaitStepMs);
    Log(u">>>>> Got response"_s);
    Response = UpperAscii(CollectedResponse());
    if (!Response.isEmpty())
        return;

    // A modem that said nothing may still sit at the PDU prompt: ESC takes it back to command mode.
    Log(u"NO RESPONSE - TIMEOUT. WRITING ESC"_s);
    OnSendCommand(QString(QChar(Esc)));
    Log(u"ESC SENT"_s);
    if (StopSending())
        return;
    Wait(WaitStepMs);
    // This may still be empty, which SendSms reports as no answer from the modem.
    Response = UpperAscii(CollectedResponse());
}

void TGSMModem::SendSms(const QString &AText, const QString &APhone, bool AFlashSms, int LifeTimeInHours,
                        int &SentCount)
{
    CheckEvents();
    SentCount = 0;
    Log(u"Sending SMS\tPhone: "_s + APhone + u"\tText: "_s + AText + u"\tFlash: "_s + (AFlashSms ? u"-1"_s : u"0"_s) +
        u"\tLifetime: "_s + QString::number(LifeTimeInHours));

    // The same decision as every count of the modem's parts.
    const TSmsCoding Coding = TSmsParts::CodingOf(AText, TSmsRoute::Modem);
    const QString Text = TSmsParts::UnitsOf(AText, Coding, TSmsRoute::Modem);
    // All parts of this message share one random reference from 0 to 254, which is how the
    // receiver joins them.
    const int Reference = int(QRandomGenerator::global()->bounded(255));
    const QStringList Pieces = SplitIntoParts(Text, Coding);
    const int Parts = int(Pieces.size());
    const bool Multipart = Parts > 1;
    const int ValidityPeriod = ValidityPeriodFromHours(LifeTimeInHours);

    // An OK counts the part; any other answer throws. SentCount then keeps the parts already
    // accepted.
    for (int Part = 1; Part <= Parts; ++Part) {
        Wait(FTiming.PartDelayMs);
        const QString Pdu =
            BuildPdu(Pieces[Part - 1], APhone, Coding, Reference, Part, Parts, Multipart, AFlashSms, ValidityPeriod);
        if (StopSending())
            return;
        QString Response;
        // The prompt's answer is not examined: a modem that refused it will refuse the PDU as well.
        WriteCommandAndGetResponse(u"AT+CMGS="_s + QString::number((Pdu.size() - 2) / 2), Response,
                                   FTiming.CmgsTimeoutMs, true);
        if (StopSending())
            return;
        WriteCommandAndGetResponse(Pdu + QChar(CtrlZ), Response, FTiming.PduTimeoutMs, false);
        if (StopSending())
            return;
        if (Response.contains(u"OK"_s)) {
            ++SentCount;
            continue;
        }
        const QString Answer = Response.trimmed();
        if (Answer.isEmpty())
            throw ESMSNotResponding(Translate("Нет ответа от модема"));
        static const QString CmsError = u"+CMS ERROR:"_s;
        // Only code 500 exactly, after trimming, gets its own error class. Every other code
        // becomes ESMSException.
        if (Answer.startsWith(CmsError) && Answer.mid(CmsError.size()).trimmed() == u"500"_s)
            throw ESMSError500(GetErrorText(Answer));
        throw ESMSException(GetErrorText(Answer));
    }
}

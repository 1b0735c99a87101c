#include "modem/GsmModem.h"

#include "core/Exception.h"
#include "core/Platform.h"
#include "sending/SmsErrors.h"

#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char16_t EscapeSeptet = 27;
constexpr char16_t CtrlZ = 26;
constexpr char16_t Esc = 27;

QString Hex2(int Value)
{
    return QString::number(Value & 0xFF, 16).toUpper().rightJustified(2, u'0');
}

// The extension-table code behind the escape septet, or -1 when C is not an extension character.
int ExtensionCode(char16_t C)
{
    switch (C) {
    case u'\f':
        return 10;
    case u'^':
        return 20;
    case u'{':
        return 40;
    case u'}':
        return 41;
    case u'\\':
        return 47;
    case u'[':
        return 60;
    case u'~':
        return 61;
    case u']':
        return 62;
    case u'|':
        return 64;
    case u'\u20AC':
        return 101;
    default:
        return -1;
    }
}

// The default-alphabet septet of C, or -1 when only the extension table or nothing has it.
int DefaultSeptet(char16_t C)
{
    switch (C) {
    case u'@':
        return 0;
    case u'$':
        return 2;
    case u'_':
        return 17;
    case u'\n':
        return 10;
    case u'\r':
        return 13;
    case u'`':
        return 39; // the alphabet has no backquote; the apostrophe is the nearest
    // Latin-1 letters the alphabet has
    case u'\u00A3':
        return 1; // £
    case u'\u00A5':
        return 3; // ¥
    case u'\u00E8':
        return 4;
    case u'\u00E9':
        return 5;
    case u'\u00F9':
        return 6;
    case u'\u00EC':
        return 7;
    case u'\u00F2':
        return 8;
    case u'\u00C7':
    case u'\u00E7':
        return 9;
    case u'\u00D8':
        return 11;
    case u'\u00F8':
        return 12;
    case u'\u00C5':
        return 14;
    case u'\u00E5':
        return 15;
    case u'\u00C6':
        return 28;
    case u'\u00E6':
        return 29;
    case u'\u00DF':
        return 30;
    case u'\u00C9':
        return 31;
    case u'\u00A4':
        return 36;
    case u'\u00A1':
        return 64;
    case u'\u00C4':
        return 91;
    case u'\u00D6':
        return 92;
    case u'\u00D1':
        return 93;
    case u'\u00DC':
        return 94;
    case u'\u00A7':
        return 95;
    case u'\u00BF':
        return 96;
    case u'\u00E4':
        return 123;
    case u'\u00F6':
        return 124;
    case u'\u00F1':
        return 125;
    case u'\u00FC':
        return 126;
    case u'\u00E0':
        return 127;
    default:
        break;
    }
    if (C >= 32 && C < 127)
        return ExtensionCode(C) >= 0 ? -1 : C;
    if (C < 32 && C != u'\f')
        return 32; // other control characters have no place in a message
    if (C == 127)
        return 32;
    if (C >= 128 && C < 256 && ExtensionCode(C) < 0) {
        // The usual approximations for the remaining Latin-1 letters: their base letter.
        const QString Decomposed = QString(QChar(C)).normalized(QString::NormalizationForm_D);
        if (!Decomposed.isEmpty() && Decomposed[0].unicode() < 128 && Decomposed[0].isLetter())
            return Decomposed[0].unicode();
        return u'?';
    }
    return -1;
}

bool IsSpecial7BitChar(char16_t C)
{
    return C == u'[' || C == u'\\' || C == u']' || C == u'^' || C == u'{' || C == u'|' || C == u'}' || C == u'~';
}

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
    for (const QChar Ch : S) {
        const char16_t C = Ch.unicode();
        if (C >= 128 || C == u'`')
            return false;
        if (SendSpecial7BitCharactsInUnicode && IsSpecial7BitChar(C))
            return false;
    }
    return true;
}

QString TGSMModem::ToGsmAlphabet(const QString &S)
{
    QString Result;
    Result.reserve(S.size());
    for (const QChar Ch : S) {
        const char16_t C = Ch.unicode();
        const int Septet = DefaultSeptet(C);
        if (Septet >= 0) {
            Result += QChar(char16_t(Septet));
            continue;
        }
        const int Extension = ExtensionCode(C);
        if (Extension >= 0) {
            Result += QChar(EscapeSeptet);
            Result += QChar(char16_t(Extension));
        } else {
            Result += QChar(u'?');
        }
    }
    return Result;
}

int TGSMModem::ValidityPeriodFromHours(int Hours)
{
    // Below one hour (also a negative lifetime, which would give no valid octet) the shortest period.
    if (Hours < 1)
        Hours = 1;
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
            if (Line.contains(u"ERROR"_s))
                Result = Line;
        }
        if (Result.contains(u"CMS ERROR"_s) && Result.contains(u"38"_s))
            Result += u" ("_s + Translate("неправильный номер телефона") + u" )"_s;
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
    int AddressType = 0x81;
    if (Digits.startsWith(u'+')) {
        Digits.remove(0, 1);
        AddressType = 0x91;
    }
    Pdu += Hex2(int(Digits.size())) + Hex2(AddressType);
    for (qsizetype I = 0; I < Digits.size(); I += 2) {
        Pdu += I + 1 < Digits.size() ? Digits[I + 1] : QChar(u'F');
        Pdu += Digits[I];
    }

    Pdu += u"00"_s; // protocol identifier
    int Dcs = Coding == TSmsCoding::scGsm7Bit ? 0x00 : Coding == TSmsCoding::scUCS2 ? 0x08 : 0x04;
    if (FlashSms)
        Dcs |= 0x10; // message class 0: shown at once, not stored
    Pdu += Hex2(Dcs) + Hex2(ValidityPeriod);

    QByteArray UserData;
    int UserDataLength = 0;
    switch (Coding) {
    case TSmsCoding::scGsm7Bit:
        UserData = Pack7Bit(Piece, Multipart);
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
    int Single = Septets7BitSingle;
    int PerPart = Septets7BitPerPart;
    if (Coding == TSmsCoding::scUCS2) {
        Single = CharsUCS2Single;
        PerPart = CharsUCS2PerPart;
    } else if (Coding == TSmsCoding::scData8Bit) {
        Single = Octets8BitSingle;
        PerPart = Octets8BitPerPart - 6; // the concatenation header takes 6 of the 140 octets
    }
    if (Text.size() <= Single)
        return {Text};
    if ((Text.size() + PerPart - 1) / PerPart > MaxParts)
        throw EOverflow(u"Range check error"_s);

    QStringList Pieces;
    qsizetype Pos = 0;
    while (Pos < Text.size()) {
        qsizetype Length = std::min<qsizetype>(PerPart, Text.size() - Pos);
        if (Pos + Length < Text.size()) {
            // A piece must not end between the escape septet and its code, nor between the halves of a
            // surrogate pair: the receiving phone would show garbage on both sides of the cut.
            if (Coding == TSmsCoding::scGsm7Bit) {
                qsizetype I = Pos;
                while (I < Pos + Length) {
                    const qsizetype Step = Text[I].unicode() == EscapeSeptet && I + 1 < Text.size() ? 2 : 1;
                    if (I + Step > Pos + Length)
                        break;
                    I += Step;
                }
                Length = I - Pos;
            } else if (Coding == TSmsCoding::scUCS2) {
                if (Text[Pos + Length - 1].isHighSurrogate() && Text[Pos + Length].isLowSurrogate())
                    --Length;
            }
        }
        Pieces.append(Text.mid(Pos, Length));
        Pos += Length;
    }
    if (Pieces.size() > MaxParts)
        throw EOverflow(u"Range check error"_s);
    return Pieces;
}

void TGSMModem::CheckEvents() const
{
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
    Response = UpperAscii(CollectedResponse());
}

void TGSMModem::SendSms(const QString &AText, const QString &APhone, bool AFlashSms, int LifeTimeInHours,
                        int &SentCount)
{
    CheckEvents();
    SentCount = 0;
    Log(u"Sending SMS\tPhone: "_s + APhone + u"\tText: "_s + AText + u"\tFlash: "_s + (AFlashSms ? u"-1"_s : u"0"_s) +
        u"\tLifetime: "_s + QString::number(LifeTimeInHours));

    const TSmsCoding Coding = Is7BitString(AText, false) ? TSmsCoding::scGsm7Bit : TSmsCoding::scUCS2;
    const QString Text = Coding == TSmsCoding::scGsm7Bit ? ToGsmAlphabet(AText) : AText;
    const int Reference = int(QRandomGenerator::global()->bounded(255));
    const QStringList Pieces = SplitIntoParts(Text, Coding);
    const int Parts = int(Pieces.size());
    const bool Multipart = Parts > 1;
    const int ValidityPeriod = ValidityPeriodFromHours(LifeTimeInHours);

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
        if (Answer.startsWith(CmsError) && Answer.mid(CmsError.size()).trimmed() == u"500"_s)
            throw ESMSError500(GetErrorText(Answer));
        throw ESMSException(GetErrorText(Answer));
    }
}

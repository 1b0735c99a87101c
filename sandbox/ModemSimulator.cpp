/*
 * Simulates a serial modem on a pseudo-terminal for tests. Start opens a pty pair, and a thread in
 * Run polls the master side. HandleInput splits what the program writes into AT command lines or,
 * after AT+CMGS, into one hexadecimal PDU ended by Ctrl-Z, and answers go back through the master.
 * Each PDU is decoded by DecodeSubmitPdu as an SMS-SUBMIT, recorded with any problem found, and
 * answered as the queued or default reply says. Settings and records shared with the test thread
 * sit behind FLock, and WaitForPdus blocks until enough PDUs arrived; parser state such as
 * FBuffer, FPduLength and FEcho is used only on the worker thread.
 */
#include "sandbox/ModemSimulator.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ctrl-Z ends a PDU; ESC abandons the PDU in PDU mode or the line typed so far in command mode.
constexpr char CtrlZ = 26;
constexpr char Escape = 27;

// GSM 03.38 default alphabet, septet value to character.
constexpr char16_t DefaultAlphabet[128] = {
    u'@',      u'\u00A3', u'$',      u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC', u'\u00F2', u'\u00C7',
    u'\n',     u'\u00D8', u'\u00F8', u'\r',     u'\u00C5', u'\u00E5', u'\u0394', u'_',      u'\u03A6', u'\u0393',
    u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8', u'\u03A3', u'\u0398', u'\u039E', u'\u00A0', u'\u00C6', u'\u00E6',
    u'\u00DF', u'\u00C9', u' ',      u'!',      u'"',      u'#',      u'\u00A4', u'%',      u'&',      u'\'',
    u'(',      u')',      u'*',      u'+',      u',',      u'-',      u'.',      u'/',      u'0',      u'1',
    u'2',      u'3',      u'4',      u'5',      u'6',      u'7',      u'8',      u'9',      u':',      u';',
    u'<',      u'=',      u'>',      u'?',      u'\u00A1', u'A',      u'B',      u'C',      u'D',      u'E',
    u'F',      u'G',      u'H',      u'I',      u'J',      u'K',      u'L',      u'M',      u'N',      u'O',
    u'P',      u'Q',      u'R',      u'S',      u'T',      u'U',      u'V',      u'W',      u'X',      u'Y',
    u'Z',      u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7', u'\u00BF', u'a',      u'b',      u'c',
    u'd',      u'e',      u'f',      u'g',      u'h',      u'i',      u'j',      u'k',      u'l',      u'm',
    u'n',      u'o',      u'p',      u'q',      u'r',      u's',      u't',      u'u',      u'v',      u'w',
    u'x',      u'y',      u'z',      u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};

// The extension table behind the escape septet; 0 where it defines nothing.
char16_t ExtensionCharacter(int Septet)
{
    // A septet without an entry gives 0, which the decoder turns into a space.
    switch (Septet) {
    case 0x0A:
        return u'\f';
    case 0x14:
        return u'^';
    case 0x28:
        return u'{';
    case 0x29:
        return u'}';
    case 0x2F:
        return u'\\';
    case 0x3C:
        return u'[';
    case 0x3D:
        return u'~';
    case 0x3E:
        return u']';
    case 0x40:
        return u'|';
    case 0x65:
        return u'\u20AC';
    default:
        return 0;
    }
}

// Reads the octets one by one, refusing to run past the end.
class TOctetReader
{
public:
    // Keeps a reference to Data, so the array must outlive the reader.
    explicit TOctetReader(const QByteArray &Data, qsizetype Start = 0)
        : FData(Data)
        , FPos(Start)
    {
    }
    bool Read(int &Value)
    {
        if (FPos >= FData.size())
            return false;
        // The cast to unsigned char makes octets above 0x7F read as 128 to 255 instead of negative
        // values.
        Value = static_cast<unsigned char>(FData[FPos++]);
        return true;
    }
    qsizetype Pos() const { return FPos; }
    QByteArray Rest() const { return FData.mid(FPos); }

private:
    const QByteArray &FData;
    qsizetype FPos;
};

// Septet Index of the user data, counted from the first bit of the user data.
int SeptetAt(const QByteArray &UserData, int Index)
{
    int Value = 0;
    for (int Bit = 0; Bit < 7; ++Bit) {
        const int Position = Index * 7 + Bit;
        const int Octet = static_cast<unsigned char>(UserData[Position / 8]);
        if ((Octet >> (Position % 8)) & 1)
            Value |= 1 << Bit;
    }
    return Value;
}

} // namespace

TModemSimulator::TModemSimulator() = default;

TModemSimulator::~TModemSimulator()
{
    Stop();
}

bool TModemSimulator::Start()
{
    char Name[256] = {};
    // openpty fills Name with the slave's device path; on failure only FErrorText changes.
    if (openpty(&FMaster, &FSlave, Name, nullptr, nullptr) != 0) {
        FErrorText = u"openpty: "_s + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Raw line discipline, so that nothing is echoed or translated before a program configures the port.
    termios Settings{};
    if (tcgetattr(FSlave, &Settings) == 0) {
        cfmakeraw(&Settings);
        tcsetattr(FSlave, TCSANOW, &Settings);
    }
    // The simulator keeps its own slave descriptor open: without one, the master side reports a hang-up
    // whenever the program under test closes the port.
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    // The path the program under test is to open.
    FDeviceName = QString::fromLocal8Bit(Name);
    FStopping = false;
    // The thread starts last, once the descriptors and the name are set.
    FThread = std::thread([this] { Run(); });
    return true;
}

void TModemSimulator::Stop()
{
    // Run notices the flag within one 20 ms poll, and Reply stops mid-write; the descriptors close
    // only after the join, and resetting them to -1 makes a second call skip the closes.
    FStopping = true;
    if (FThread.joinable())
        FThread.join();
    if (FMaster >= 0)
        close(FMaster);
    if (FSlave >= 0)
        close(FSlave);
    FMaster = -1;
    FSlave = -1;
}

void TModemSimulator::SetSendReply(TModemSendReply Reply)
{
    std::lock_guard Lock(FLock);
    FSendReply = Reply;
}

// Queued replies are used one per decoded PDU, oldest first, before the SetSendReply default
// applies.
void TModemSimulator::QueueSendReplies(const QList<TModemSendReply> &Replies)
{
    std::lock_guard Lock(FLock);
    FQueuedReplies += Replies;
}

// With Supported false, the first OkAnswersFirst AT+CMGF=0 commands still get OK and later ones
// ERROR.
void TModemSimulator::SetPduModeSupported(bool Supported, int OkAnswersFirst)
{
    std::lock_guard Lock(FLock);
    FPduModeSupported = Supported;
    FPduModeOkAnswers = OkAnswersFirst;
}

void TModemSimulator::SetAnswersCommands(bool Answers)
{
    std::lock_guard Lock(FLock);
    FAnswersCommands = Answers;
}

QStringList TModemSimulator::Commands() const
{
    std::lock_guard Lock(FLock);
    return FCommands;
}

QList<TDecodedSms> TModemSimulator::Messages() const
{
    std::lock_guard Lock(FLock);
    return FMessages;
}

QStringList TModemSimulator::Problems() const
{
    std::lock_guard Lock(FLock);
    return FProblems;
}

// HandlePdu notifies FArrived after each PDU, undecodable ones included; the result is true once
// the count since the last ClearRecords reaches Count, and false on timeout.
bool TModemSimulator::WaitForPdus(int Count, int TimeoutMs) const
{
    std::unique_lock Lock(FLock);
    return FArrived.wait_for(Lock, std::chrono::milliseconds(TimeoutMs), [&] { return FPdusReceived >= Count; });
}

// Queued replies and settings are kept.
void TModemSimulator::ClearRecords()
{
    std::lock_guard Lock(FLock);
    FCommands.clear();
    FMessages.clear();
    FProblems.clear();
    FPdusReceived = 0;
}

void TModemSimulator::Run()
{
    while (!FStopping) {
        pollfd Poll{FMaster, POLLIN, 0};
        // The 20 ms timeout bounds how long Stop waits; a read of 0 or an error is ignored and
        // polling goes on.
        const int Ready = poll(&Poll, 1, 20);
        if (Ready <= 0 || !(Poll.revents & POLLIN))
            continue;
        char Chunk[4096];
        const ssize_t Count = read(FMaster, Chunk, sizeof Chunk);
        if (Count > 0)
            HandleInput(QByteArray(Chunk, Count));
    }
}

void TModemSimulator::Reply(const QByteArray &Text)
{
    qsizetype Done = 0;
    while (Done < Text.size() && !FStopping) {
        // The master is non-blocking, so a full buffer gives EAGAIN; the loop then waits up to 20
        // ms for room and retries, giving up on any other error.
        const ssize_t Written = write(FMaster, Text.constData() + Done, size_t(Text.size() - Done));
        if (Written > 0) {
            Done += Written;
        } else if (errno == EAGAIN || errno == EINTR) {
            pollfd Poll{FMaster, POLLOUT, 0};
            poll(&Poll, 1, 20);
        } else {
            return;
        }
    }
}

void TModemSimulator::HandleInput(const QByteArray &Data)
{
    bool Answers = false;
    {
        std::lock_guard Lock(FLock);
        Answers = FAnswersCommands;
    }
    if (!Answers)
        return; // a dead device: everything vanishes
    // Only command mode echoes, and it echoes the raw data as received, before any line splitting.
    if (FPduLength < 0 && FEcho)
        Reply(Data);
    // FBuffer carries partial lines and PDUs over from one read to the next.
    FBuffer += Data;

    for (;;) {
        if (FPduLength >= 0) {
            const qsizetype End = FBuffer.indexOf(CtrlZ);
            const qsizetype Cancel = FBuffer.indexOf(Escape);
            // An ESC before the Ctrl-Z cancels the PDU; without a Ctrl-Z the PDU waits for more
            // input.
            if (Cancel >= 0 && (End < 0 || Cancel < End)) {
                // ESC abandons the message; the modem returns to command mode without a word.
                FBuffer.remove(0, Cancel + 1);
                FPduLength = -1;
                continue;
            }
            if (End < 0)
                return;
            // Everything before Ctrl-Z goes to the decoder, which trims only the ends, so a CR
            // inside fails as a non-hexadecimal character.
            const QByteArray Hex = FBuffer.left(End);
            FBuffer.remove(0, End + 1);
            HandlePdu(Hex);
            // Reset only after HandlePdu, which reads FPduLength as the declared length.
            FPduLength = -1;
            continue;
        }
        const qsizetype Cancel = FBuffer.indexOf(Escape);
        // Lines end at CR; the LF of a CRLF is trimmed off the start of the next line.
        const qsizetype End = FBuffer.indexOf('\r');
        if (Cancel >= 0 && (End < 0 || Cancel < End)) {
            FBuffer.remove(0, Cancel + 1); // ESC in command mode discards the line typed so far
            continue;
        }
        if (End < 0)
            return;
        const QByteArray Line = FBuffer.left(End).trimmed();
        FBuffer.remove(0, End + 1);
        // Empty lines, such as a bare CR, get no answer.
        if (!Line.isEmpty())
            HandleCommand(Line);
    }
}

void TModemSimulator::HandleCommand(const QByteArray &Line)
{
    bool PduMode = true;
    {
        std::lock_guard Lock(FLock);
        // Every line is recorded, non-AT lines included.
        FCommands.append(QString::fromLatin1(Line));
        if (Line.toUpper() == "AT+CMGF=0") {
            // PduMode stays true for every command but AT+CMGF=0, where the countdown is also
            // spent.
            PduMode = FPduModeSupported || FPduModeOkAnswers > 0;
            if (FPduModeOkAnswers > 0)
                --FPduModeOkAnswers;
        }
    }
    const QByteArray Command = Line.toUpper();
    static const QByteArray Ok = "\r\nOK\r\n";
    static const QByteArray Error = "\r\nERROR\r\n";
    // Command is upper-cased, so the prefix is matched case-insensitively; anything else gets
    // ERROR.
    if (!Command.startsWith("AT")) {
        Reply(Error);
        return;
    }
    if (Command.startsWith("AT+CMGS=")) {
        bool Valid = false;
        // Example: "AT+CMGS=23" gives 23, which must later match the PDU's octets after the
        // service centre; a non-number, 0 or anything above 164 gets CMS ERROR 304 and stays in
        // command mode.
        const int Length = Command.mid(8).toInt(&Valid);
        if (!Valid || Length < 1 || Length > 164) {
            Reply("\r\n+CMS ERROR: 304\r\n");
            return;
        }
        // Switches HandleInput to PDU mode, and the prompt invites the PDU.
        FPduLength = Length;
        Reply("\r\n> ");
        return;
    }
    if (Command == "AT+CMGF=0") {
        Reply(PduMode ? Ok : Error);
        return;
    }
    // The command line itself was already echoed under the old setting; the change applies from
    // the next input.
    if (Command == "ATE0")
        FEcho = false;
    else if (Command == "ATE1")
        FEcho = true;
    // Any other command starting with AT gets OK.
    Reply(Ok);
}

void TModemSimulator::HandlePdu(const QByteArray &Hex)
{
    QString Problem;
    // FPduLength still holds the length announced with AT+CMGS.
    std::optional<TDecodedSms> Sms = DecodeSubmitPdu(QString::fromLatin1(Hex), FPduLength, Problem);
    TModemSendReply Answer = TModemSendReply::Accept;
    {
        std::lock_guard Lock(FLock);
        // Counted even when decoding fails, so WaitForPdus also wakes for bad PDUs.
        ++FPdusReceived;
        if (!Problem.isEmpty())
            FProblems.append(Problem);
        if (Sms) {
            // A reply is used up only by a decoded PDU.
            Answer = FQueuedReplies.isEmpty() ? FSendReply : FQueuedReplies.takeFirst();
            Sms->Reply = Answer;
            FMessages.append(*Sms);
        }
    }
    FArrived.notify_all();

    if (!Sms) {
        Reply("\r\n+CMS ERROR: 304\r\n"); // invalid PDU mode parameter
        return;
    }
    switch (Answer) {
    case TModemSendReply::Accept:
        // References run from 0 to 255, wrap, and advance only on Accept; NoAnswer writes nothing.
        Reply("\r\n+CMGS: " + QByteArray::number(FNextReference) + "\r\n\r\nOK\r\n");
        FNextReference = (FNextReference + 1) % 256;
        break;
    case TModemSendReply::CmsError500:
        Reply("\r\n+CMS ERROR: 500\r\n");
        break;
    case TModemSendReply::CmsError38:
        Reply("\r\n+CMS ERROR: 38\r\n");
        break;
    case TModemSendReply::NoAnswer:
        break;
    }
}

std::optional<TDecodedSms> TModemSimulator::DecodeSubmitPdu(const QString &Hex, int DeclaredLength, QString &Problem)
{
    Problem.clear();
    auto Fail = [&Problem](const QString &Why) {
        Problem = Why;
        return std::optional<TDecodedSms>();
    };

    const QString Digits = Hex.trimmed();
    // An empty PDU fails here as well, under the odd-digits message.
    if (Digits.isEmpty() || Digits.size() % 2 != 0)
        return Fail(u"PDU of an odd number of hexadecimal digits"_s);
    for (const QChar C : Digits) {
        if (!C.isDigit() && !(C.toUpper() >= u'A' && C.toUpper() <= u'F'))
            return Fail(u"PDU with a character that is no hexadecimal digit: "_s + C);
    }
    const QByteArray Octets = QByteArray::fromHex(Digits.toLatin1());

    TDecodedSms Sms;
    Sms.Pdu = Digits;
    Sms.DeclaredLength = DeclaredLength;
    // The hex is non-empty and even, so Octets holds at least one octet. That first octet counts
    // the service-centre octets that follow, which are skipped without being decoded.
    const int CentreLength = static_cast<unsigned char>(Octets[0]);
    if (1 + CentreLength > Octets.size())
        return Fail(u"service-centre address longer than the PDU"_s);
    // Example: "00" followed by 23 octets gives a centre length of 0 and a TPDU of 23, matching
    // AT+CMGS=23; a negative DeclaredLength skips the comparison.
    const qsizetype TpduLength = Octets.size() - 1 - CentreLength;
    if (DeclaredLength >= 0 && TpduLength != DeclaredLength)
        return Fail(u"AT+CMGS=%1 announced, but the PDU has %2 octets after the service centre"_s.arg(DeclaredLength)
                        .arg(TpduLength));

    TOctetReader Reader(Octets, 1 + CentreLength);
    int FirstOctet = 0;
    int MessageReference = 0;
    int AddressDigits = 0;
    if (!Reader.Read(FirstOctet) || !Reader.Read(MessageReference) || !Reader.Read(AddressDigits) ||
        !Reader.Read(Sms.NumberType))
        return Fail(u"PDU ends inside its header"_s);
    // The low two bits must be 01.
    if ((FirstOctet & 0x03) != 0x01)
        return Fail(u"not an SMS-SUBMIT (first octet %1)"_s.arg(FirstOctet, 2, 16, QChar(u'0')));
    // Bits 3 and 4 select the validity field: 2 reads one octet, 0 none, any other value seven
    // octets that are skipped.
    const int ValidityFormat = (FirstOctet >> 3) & 0x03;
    Sms.StatusReportRequested = FirstOctet & 0x20;
    const bool HasHeader = FirstOctet & 0x40;
    // AddressDigits counts digits, not octets.
    if (AddressDigits > 20)
        return Fail(u"destination of %1 digits"_s.arg(AddressDigits));
    if ((Sms.NumberType & 0x80) == 0)
        return Fail(u"destination type without its high bit"_s);

    QString Number;
    // Digits are packed two per octet, low nibble first; an odd count leaves F in the last high
    // nibble. Example: 5 digits take 3 octets, and the last one gives one digit and the padding.
    for (int I = 0; I < (AddressDigits + 1) / 2; ++I) {
        int Pair = 0;
        if (!Reader.Read(Pair))
            return Fail(u"PDU ends inside the destination"_s);
        const int Low = Pair & 0x0F;
        const int High = Pair >> 4;
        if (Low > 9)
            return Fail(u"destination digit %1 is not a decimal digit"_s.arg(Low));
        Number += QChar(u'0' + Low);
        if (Number.size() < AddressDigits) {
            if (High > 9)
                return Fail(u"destination digit %1 is not a decimal digit"_s.arg(High));
            Number += QChar(u'0' + High);
        } else if (High != 0x0F) {
            return Fail(u"odd destination not padded with F"_s);
        }
    }
    // A value of 1 in bits 4 to 6 of the type puts a leading "+" before the number.
    Sms.Number = (Sms.NumberType & 0x70) == 0x10 ? u"+"_s + Number : Number;

    int ProtocolIdentifier = 0;
    if (!Reader.Read(ProtocolIdentifier) || !Reader.Read(Sms.DataCodingScheme))
        return Fail(u"PDU ends before its data coding scheme"_s);
    const int Dcs = Sms.DataCodingScheme;
    int Alphabet = 0;
    // Two coding groups are accepted: top bits 00, where bit 5 (compression) is refused, bits 2
    // and 3 pick the alphabet and bits 0 and 1 give the class when bit 4 is set; and top nibble F,
    // where bit 2 picks 8-bit over 7-bit and bits 0 and 1 always give the class. Every other group
    // fails.
    if ((Dcs & 0xC0) == 0x00) {
        if (Dcs & 0x20)
            return Fail(u"compressed text is not supported"_s);
        Alphabet = (Dcs >> 2) & 0x03;
        if (Dcs & 0x10)
            Sms.MessageClass = Dcs & 0x03;
    } else if ((Dcs & 0xF0) == 0xF0) {
        Alphabet = (Dcs & 0x04) ? 1 : 0;
        Sms.MessageClass = Dcs & 0x03;
    } else {
        return Fail(u"data coding scheme %1 is not supported"_s.arg(Dcs, 2, 16, QChar(u'0')));
    }
    if (Alphabet == 3)
        return Fail(u"reserved alphabet in the data coding scheme"_s);
    Sms.Coding = Alphabet == 0   ? TSimulatedCoding::Gsm7Bit
                 : Alphabet == 1 ? TSimulatedCoding::Data8Bit
                                 : TSimulatedCoding::UCS2;

    if (ValidityFormat == 0x02) {
        if (!Reader.Read(Sms.ValidityPeriod))
            return Fail(u"PDU ends inside the validity period"_s);
    } else if (ValidityFormat != 0x00) {
        int Ignored = 0;
        for (int I = 0; I < 7; ++I) {
            if (!Reader.Read(Ignored))
                return Fail(u"PDU ends inside the validity period"_s);
        }
    }

    int UserDataLength = 0;
    if (!Reader.Read(UserDataLength))
        return Fail(u"PDU ends before its user data length"_s);
    const QByteArray UserData = Reader.Rest();
    const bool SevenBit = Sms.Coding == TSimulatedCoding::Gsm7Bit;
    // Example: 160 septets need (1120 + 7) / 8 = 140 octets; for 8-bit and UCS2 the length already
    // counts octets.
    const int ExpectedOctets = SevenBit ? (UserDataLength * 7 + 7) / 8 : UserDataLength;
    if (SevenBit ? UserDataLength > 160 : UserDataLength > 140)
        return Fail(u"user data length %1 exceeds one SMS"_s.arg(UserDataLength));
    // The match must be exact, so trailing octets fail too.
    if (UserData.size() != ExpectedOctets)
        return Fail(u"user data length %1 needs %2 octets, the PDU has %3"_s.arg(UserDataLength)
                        .arg(ExpectedOctets)
                        .arg(UserData.size()));

    int HeaderOctets = 0; // with its own length octet
    if (HasHeader) {
        if (UserData.isEmpty())
            return Fail(u"user data header announced but missing"_s);
        const int HeaderLength = static_cast<unsigned char>(UserData[0]);
        HeaderOctets = HeaderLength + 1;
        if (HeaderOctets > UserData.size())
            return Fail(u"user data header longer than the user data"_s);
        // Walks the elements as identifier, length and value; only concatenation elements are
        // read, others are stepped over.
        qsizetype Pos = 1;
        while (Pos < HeaderOctets) {
            if (Pos + 2 > HeaderOctets)
                return Fail(u"user data header element cut off"_s);
            const int Element = static_cast<unsigned char>(UserData[Pos]);
            const int Length = static_cast<unsigned char>(UserData[Pos + 1]);
            if (Pos + 2 + Length > HeaderOctets)
                return Fail(u"user data header element longer than the header"_s);
            auto At = [&](int Offset) { return static_cast<unsigned char>(UserData[Pos + 2 + Offset]); };
            // Element 0 carries a one-octet reference and element 8 a two-octet one, each followed
            // by the part count and the part number. Example: 00 03 2A 02 01 gives reference 42,
            // part 1 of 2.
            if (Element == 0x00 || Element == 0x08) {
                const int Expected = Element == 0x00 ? 3 : 4;
                if (Length != Expected)
                    return Fail(u"concatenation element of %1 octets"_s.arg(Length));
                Sms.Concatenated = true;
                Sms.Reference = Element == 0x00 ? At(0) : At(0) * 256 + At(1);
                Sms.PartCount = At(Expected - 2);
                Sms.PartNumber = At(Expected - 1);
                if (Sms.PartCount < 1 || Sms.PartNumber < 1 || Sms.PartNumber > Sms.PartCount)
                    return Fail(u"part %1 of %2"_s.arg(Sms.PartNumber).arg(Sms.PartCount));
            }
            Pos += 2 + Length;
        }
    }

    QStringList Warnings;
    if (SevenBit) {
        // The text starts at the first septet boundary after the header (fill bits in between).
        const int FirstSeptet = (HeaderOctets * 8 + 6) / 7;
        // Example: a 6-octet header covers 48 bits, which round up to septet 7, so one fill bit
        // comes before the text.
        if (FirstSeptet > UserDataLength)
            return Fail(u"user data length shorter than the header"_s);
        // Counts text septets, with an escape pair as two.
        Sms.Septets = UserDataLength - FirstSeptet;
        for (int I = FirstSeptet; I < UserDataLength; ++I) {
            const int Septet = SeptetAt(UserData, I);
            if (Septet != 0x1B) {
                Sms.Text += QChar(DefaultAlphabet[Septet]);
                continue;
            }
            // An escape in the last septet has no partner septet to read.
            if (I + 1 >= UserDataLength) {
                Warnings.append(u"part ends with a lone escape septet"_s);
                Sms.Text += QChar(u'\uFFFD');
                continue;
            }
            const char16_t Extension = ExtensionCharacter(SeptetAt(UserData, ++I));
            // An escape followed by a septet that the extension table lacks gives a space.
            Sms.Text += Extension ? QChar(Extension) : QChar(u' ');
        }
    } else {
        // For 8-bit and UCS2 the header octets are skipped directly, with no fill bits.
        const QByteArray Body = UserData.mid(HeaderOctets);
        if (Sms.Coding == TSimulatedCoding::UCS2) {
            if (Body.size() % 2 != 0)
                return Fail(u"UCS2 text of an odd number of octets"_s);
            // Big-endian code units; surrogates are kept as they come, and only a pair split at
            // either end draws a warning.
            for (qsizetype I = 0; I < Body.size(); I += 2)
                Sms.Text +=
                    QChar(char16_t(static_cast<unsigned char>(Body[I]) << 8 | static_cast<unsigned char>(Body[I + 1])));
            if (!Sms.Text.isEmpty() && Sms.Text.back().isHighSurrogate())
                Warnings.append(u"part ends with the first half of a surrogate pair"_s);
            if (!Sms.Text.isEmpty() && Sms.Text.front().isLowSurrogate())
                Warnings.append(u"part starts with the second half of a surrogate pair"_s);
        } else {
            // Latin-1 maps each octet to the code point of the same value.
            Sms.Text = QString::fromLatin1(Body);
        }
    }
    // Warnings leave Problem non-empty while the message still counts as decoded, so HandlePdu
    // records both.
    Problem = Warnings.join(u"; "_s);
    return Sms;
}

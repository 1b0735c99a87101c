/*
 * Tests that drive TModemConnection against a simulated serial modem (TModemSimulator) and check
 * what reaches the device: the AT commands of connecting and disconnecting, the port settings, the
 * PDUs of single and concatenated messages, the error classes for modem replies, timeouts and
 * stops, the trace log, and port autodetection. Each fixture test gets its own running simulator
 * and temporary directory and builds properties that point at the simulator's device. After the
 * calls it reads back the simulator's records (Commands, Messages, Problems); ClearRecords first
 * drops earlier traffic. Trace logs are parsed by TraceEntries and checked with InOrder. Decoded
 * PDUs are cross-checked with python-gammu when an interpreter with it can be started, and a last
 * test covers GetComPorts on its own.
 */
#include "modem/ModemConnection.h"

#include "core/Exception.h"
#include "core/MessageText.h"
#include "core/Platform.h"
#include "modem/ComPorts.h"
#include "sandbox/ModemSimulator.h"
#include "sending/SmsErrors.h"
#include "tests/core/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// The number that the trace test expects in its "Phone:" entry and that every decoded part must
// carry.
const QString Phone = u"+79001234567"_s;

// Short waits: the simulated modem answers at once, and the silent cases must not take half a minute.
TModemConnectionTiming FastTiming()
{
    TModemConnectionTiming Timing;
    Timing.Driver.PartDelayMs = 5;
    Timing.Driver.CmgsTimeoutMs = 2000;
    Timing.Driver.PduTimeoutMs = 2000;
    Timing.CommandTimeoutMs = 1000;
    Timing.OpenSettleMs = 10;
    Timing.ReconnectDelayMs = 0;
    return Timing;
}

// Builds the long test texts; a Count of zero or less gives an empty string because the loop never
// runs.
QString Repeat(const QString &Piece, int Count)
{
    QString Result;
    for (int I = 0; I < Count; ++I)
        Result += Piece;
    return Result;
}

// The commands Connect sends when a trace log is set, in order. The first AT and AT+CMGF=0 come
// before the trace line "Com port opened" and the rest after it. Without a trace log AT+CMEE=2 is
// left out, and Disconnect adds AT+CMMS=0 after the list.
const QStringList InitialisationWithTrace = {
    u"AT"_s,
    u"AT+CMGF=0"_s,
    u"ATQ0"_s,
    u"ATV1"_s,
    u"ATE0"_s,
    u"AT^SM20=0,0"_s,
    u"AT+CSMS=0"_s,
    u"AT+CSCS=\"GSM\""_s,
    u"AT+CFUN=1"_s,
    u"AT+CMEE=2"_s,
    u"AT+CMGF=0"_s,
    u"AT+CMMS=2"_s,
    u"AT+CNMI=0,0,0,0,1"_s,
};

// The entries of a trace log: the text after the time stamp of every first line.
QStringList TraceEntries(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    const QString Content = QString::fromUtf8(File.readAll());
    // The stamp is a date and time of 19 characters plus two spaces, 21 in all, which is why the
    // entry text starts at mid(21).
    static const QRegularExpression Stamp(u"^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d  "_s);
    QStringList Entries;
    // The log ends lines with CRLF. Lines indented by 21 spaces are skipped. Any other non-empty
    // line without a stamp is kept with a <malformed> mark, so a test can fail on it.
    for (const QString &Line : Content.split(u"\r\n"_s)) {
        if (Stamp.match(Line).hasMatch())
            Entries.append(Line.mid(21));
        else if (!Line.isEmpty() && !Line.startsWith(QString(21, u' ')))
            Entries.append(u"<malformed> "_s + Line);
    }
    return Entries;
}

// True when Expected appear in Entries in this order (other entries may come between).
::testing::AssertionResult InOrder(const QStringList &Entries, const QStringList &Expected)
{
    // Each search starts just after the previous match, so an entry listed twice in Expected needs
    // two log entries. For example, Expected {A, B} against the log {B, A, B} finds A at 1 and
    // then B at 2.
    qsizetype At = 0;
    for (const QString &Entry : Expected) {
        At = Entries.indexOf(Entry, At);
        if (At < 0)
            return ::testing::AssertionFailure() << "missing or out of order: " << Entry.toStdString() << "\nlog:\n"
                                                 << Entries.join(u"\n"_s).toStdString();
        ++At;
    }
    return ::testing::AssertionSuccess();
}

// One part as python-gammu decodes a PDU.
struct TGammuPart
{
    QString Text;
    int PartNumber = -1; // -1 for a message of one part
    // 0 for a message of one part, as the gammu checks expect.
    int PartCount = 0;
    bool Unicode = false;
};

// The PDUs decoded by python-gammu, an SMS library of its own; nothing when no Python here has it.
std::optional<QList<TGammuPart>> DecodeWithGammu(const QStringList &Pdus)
{
    // The binding pads a 7-bit text to its septet count (an escape pair gives one character), so the text
    // ends at the first NUL; no message here holds one ("@" decodes as "@").
    const QString Script = u"import binascii, json, sys\n"
                           u"try:\n"
                           u"    import gammu\n"
                           u"except ImportError:\n"
                           u"    sys.exit(3)\n"
                           u"parts = []\n"
                           u"for pdu in sys.argv[1:]:\n"
                           u"    sms = gammu.DecodePDU(binascii.unhexlify(pdu))\n"
                           u"    text = sms['Text']\n"
                           u"    if sms['Coding'].startswith('Default'):\n"
                           u"        text = text.split('\\x00')[0]\n"
                           u"    parts.append({'text': text, 'part': sms['UDH']['PartNumber'],\n"
                           u"                  'parts': sms['UDH']['AllParts'],\n"
                           u"                  'unicode': sms['Coding'].startswith('Unicode')})\n"
                           u"print(json.dumps(parts))\n"_s;
    // Tries python3 from PATH first and then /usr/bin/python3. A failed start, the 30 s timeout, a
    // crash or any non-zero exit (3 when gammu cannot be imported) moves on to the next one, and
    // nullopt means neither worked.
    for (const QString &Python : {u"python3"_s, u"/usr/bin/python3"_s}) {
        QProcess Process;
        Process.start(Python, QStringList{u"-c"_s, Script} + Pdus);
        if (!Process.waitForFinished(30000) || Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0)
            continue;
        QList<TGammuPart> Parts;
        // Output that is not a JSON array gives an empty list, which the caller's size check then
        // reports.
        for (const QJsonValue Value : QJsonDocument::fromJson(Process.readAllStandardOutput()).array()) {
            const QJsonObject Part = Value.toObject();
            Parts.append({Part[u"text"_s].toString(), Part[u"part"_s].toInt(), Part[u"parts"_s].toInt(),
                          Part[u"unicode"_s].toBool()});
        }
        return Parts;
    }
    return std::nullopt;
}

// SetUp stops a test early when the simulator cannot start or the temporary directory is unusable.
class ModemConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Modem.Start()) << Modem.ErrorText().toStdString();
        ASSERT_TRUE(Dir.isValid());
    }

    // Points at the simulator's device and leaves every other setting at its default. An empty
    // LogFileName means no trace log, which also drops AT+CMEE=2 from the initialisation.
    TGSMModemProperties Properties(const QString &LogFileName = QString()) const
    {
        TGSMModemProperties Result;
        Result.ComPort = Modem.DeviceName();
        Result.LogFileName = LogFileName;
        return Result;
    }

    QString TracePath() const { return Dir.filePath(u"modem.log"_s); }

    TModemSimulator Modem;
    QTemporaryDir Dir;
};

} // namespace

TEST_F(ModemConnectionTest, ConnectRunsTheInitialisationSequence)
{
    // Runs the same check with and without a trace log. ClearRecords at the start of each round
    // keeps the second round from seeing the first round's commands.
    for (const bool WithTrace : {true, false}) {
        SCOPED_TRACE(WithTrace ? "with trace log" : "without trace log");
        Modem.ClearRecords();
        TModemConnection Connection({}, FastTiming());
        Connection.Connect(Properties(WithTrace ? TracePath() : QString()));
        EXPECT_TRUE(Connection.IsPortOpen());
        EXPECT_EQ(Connection.ComPort(), Modem.DeviceName());

        QStringList Expected = InitialisationWithTrace;
        if (!WithTrace)
            Expected.removeAll(u"AT+CMEE=2"_s); // verbose errors only for someone who reads them
        EXPECT_EQ(Modem.Commands(), Expected);

        Connection.Disconnect();
        EXPECT_FALSE(Connection.IsPortOpen());
        // Only AT+CMMS=0 may follow the initialisation commands once Disconnect returns.
        EXPECT_EQ(Modem.Commands().mid(Expected.size()), QStringList{u"AT+CMMS=0"_s});
    }
}

TEST_F(ModemConnectionTest, PortSettingsFollowTheProperties)
{
    struct TCase
    {
        int BaudRate;
        int Parity;
        int FlowControl;
        int ExpectedRate;
        QSerialPort::Parity ExpectedParity;
        QSerialPort::FlowControl ExpectedFlow;
    };
    // The table asserts this mapping: parity 1 is even, 2 is odd, and 3 or 0 is none; flow control
    // 1 is software, 2 is hardware, and 3 or 0 is none. Rates of 12345 and 0 come out as 57600,
    // while 115200 and 9600 are kept.
    const TCase Cases[] = {
        {12345, 1, 2, 57600, QSerialPort::EvenParity, QSerialPort::HardwareControl},
        {115200, 2, 1, 115200, QSerialPort::OddParity, QSerialPort::SoftwareControl},
        {9600, 3, 3, 9600, QSerialPort::NoParity, QSerialPort::NoFlowControl},
        {0, 0, 0, 57600, QSerialPort::NoParity, QSerialPort::NoFlowControl},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.BaudRate);
        TGSMModemProperties Settings = Properties();
        Settings.BaudRate = Case.BaudRate;
        Settings.Parity = Case.Parity;
        Settings.FlowControl = Case.FlowControl;
        TModemConnection Connection({}, FastTiming());
        Connection.Connect(Settings);
        // The open port itself carries the settings, and still talks to the modem.
        ASSERT_TRUE(Connection.IsPortOpen());
        EXPECT_EQ(Connection.Port()->baudRate(), Case.ExpectedRate);
        EXPECT_EQ(Connection.Port()->parity(), Case.ExpectedParity);
        EXPECT_EQ(Connection.Port()->flowControl(), Case.ExpectedFlow);
        EXPECT_EQ(Connection.Port()->dataBits(), QSerialPort::Data8);
        EXPECT_EQ(Connection.Port()->stopBits(), QSerialPort::OneStop);
        Connection.Disconnect();
    }
}

TEST_F(ModemConnectionTest, WorkedExampleGoesOutAsDesigned)
{
    TModemConnection Connection({}, FastTiming());
    Connection.Connect(Properties());
    // Cleared after Connect, so Commands holds only this send: one AT+CMGS for a one-part text,
    // with the PDU itself recorded in Messages.
    Modem.ClearRecords();
    int SentCount = -1;
    Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
    EXPECT_EQ(SentCount, 1);
    EXPECT_EQ(Modem.Commands(), QStringList{u"AT+CMGS=19"_s});
    ASSERT_EQ(Modem.Messages().size(), 1);
    // Compared as a whole hex string, so any change in how a one-part 7-bit message is encoded
    // shows up here.
    EXPECT_EQ(Modem.Messages()[0].Pdu, u"0011000B919700214365F70000AD05C8329BFD06"_s);
    EXPECT_TRUE(Modem.Problems().isEmpty()) << Modem.Problems().join(u"; "_s).toStdString();
}

TEST_F(ModemConnectionTest, LongMessageGoesInPartsOfOneReference)
{
    struct TCase
    {
        const char *Name;
        QString Text;
        bool Flash;
        int Parts;
        TSimulatedCoding Coding;
    };
    // First case: 152 'a' leave one septet free in a 153-septet part, so the two-septet "{" cannot
    // fit and opens the second part. Second case: 66 units plus a surrogate pair exceed the 67
    // UCS-2 units of a part, so the emoji opens part 2 (2 + 65 = 67 units) and the remaining 31
    // characters make part 3.
    const TCase Cases[] = {
        {"Latin with an escape pair at the cut", Repeat(u"a"_s, 152) + u"{"_s + Repeat(u"Line {one} [two] ~ "_s, 3),
         false, 2, TSimulatedCoding::Gsm7Bit},
        {"Cyrillic with emoji, flash", Repeat(u"ж"_s, 66) + u"\U0001F600"_s + Repeat(u"Привет! "_s, 12), true, 3,
         TSimulatedCoding::UCS2},
    };
    TModemConnection Connection({}, FastTiming());
    Connection.Connect(Properties());
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Modem.ClearRecords();
        int SentCount = -1;
        Connection.SendSms(Case.Text, Phone, Case.Flash, 168, SentCount);
        EXPECT_EQ(SentCount, Case.Parts);

        const QList<TDecodedSms> Messages = Modem.Messages();
        ASSERT_EQ(Messages.size(), Case.Parts);
        QString Joined;
        for (int I = 0; I < Messages.size(); ++I) {
            const TDecodedSms &Sms = Messages[I];
            EXPECT_EQ(Sms.Number, Phone);
            EXPECT_EQ(Sms.Coding, Case.Coding);
            // A flash message carries class 0, and a normal one carries no class, which the
            // simulator reports as -1.
            EXPECT_EQ(Sms.MessageClass, Case.Flash ? 0 : -1);
            // The lifetime of 168 passed to SendSms must arrive as validity byte 0xAD in every
            // part.
            EXPECT_EQ(Sms.ValidityPeriod, 0xAD);
            EXPECT_TRUE(Sms.Concatenated);
            // All parts share the first part's reference and are numbered from 1 in the order they
            // were sent.
            EXPECT_EQ(Sms.Reference, Messages[0].Reference);
            EXPECT_EQ(Sms.PartNumber, I + 1);
            EXPECT_EQ(Sms.PartCount, Case.Parts);
            Joined += Sms.Text;
        }
        EXPECT_EQ(Joined, Case.Text);
        // No part ends inside an escape or surrogate pair, and every announced length was right.
        EXPECT_TRUE(Modem.Problems().isEmpty()) << Modem.Problems().join(u"; "_s).toStdString();
    }
}

// The modem's part count is the number of PDUs the driver sends, for texts on both sides of every limit;
// the simulated modem's own decoder (and python-gammu, where installed) reads them back to the text.
TEST_F(ModemConnectionTest, CountedPartsAreThePdusSent)
{
    struct TCase
    {
        const char *Name;
        QString Text;
        int Parts;
        TSimulatedCoding Coding;
    };
    const QString Zhe = u"Ж"_s;
    // A surrogate pair takes two UCS-2 units and is never split across parts. So 66 'Ж' plus the
    // pair overflow 67 units and force a third part, and 100 emoji (200 units) fit 33 per part,
    // which needs four parts.
    const QString Emoji = u"\U0001F600"_s;
    // 7-bit limits: 161 septets need two 153-septet parts, and 307 need three (2 × 153 = 306).
    // "[", the eight characters of "[]{}\\^~|" and the form feed each take two septets. That gives
    // 128 + 2 = 130 and 80 × 2 = 160, which still fit one part, while 80 + 2 + 79 = 161 needs two.
    // The backquote is not in the default GSM alphabet, so that text goes as UCS-2.
    const TCase Cases[] = {
        {"short ASCII", u"Hello, world! @$_"_s, 1, TSimulatedCoding::Gsm7Bit},
        {"160 Latin", Repeat(u"a"_s, 160), 1, TSimulatedCoding::Gsm7Bit},
        {"161 Latin", Repeat(u"a"_s, 161), 2, TSimulatedCoding::Gsm7Bit},
        {"307 Latin", Repeat(u"a"_s, 307), 3, TSimulatedCoding::Gsm7Bit},
        {"128 Latin and a bracket", Repeat(u"a"_s, 128) + u"["_s, 1, TSimulatedCoding::Gsm7Bit},
        {"every escape character, 160 septets", Repeat(u"[]{}\\^~|"_s, 10), 1, TSimulatedCoding::Gsm7Bit},
        {"escape pair at the cut", Repeat(u"a"_s, 152) + u"{"_s + Repeat(u"a"_s, 10), 2, TSimulatedCoding::Gsm7Bit},
        {"form feed at the limit", Repeat(u"a"_s, 80) + u"\f"_s + Repeat(u"a"_s, 79), 2, TSimulatedCoding::Gsm7Bit},
        {"70 Cyrillic", Repeat(Zhe, 70), 1, TSimulatedCoding::UCS2},
        {"71 Cyrillic", Repeat(Zhe, 71), 2, TSimulatedCoding::UCS2},
        {"134 Cyrillic", Repeat(Zhe, 134), 2, TSimulatedCoding::UCS2},
        {"emoji across a part boundary", Repeat(Zhe, 66) + Emoji + Repeat(Zhe, 66), 3, TSimulatedCoding::UCS2},
        {"100 emoji", Repeat(Emoji, 100), 4, TSimulatedCoding::UCS2},
        {"backquote", u"it`s"_s, 1, TSimulatedCoding::UCS2},
    };
    TModemConnection Connection({}, FastTiming());
    Connection.Connect(Properties());
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Modem.ClearRecords();
        // The count given before sending must agree with the number of PDUs actually sent for the
        // same text.
        EXPECT_EQ(CountSmsParts(Case.Text, TSmsRoute::Modem), Case.Parts);
        int SentCount = -1;
        Connection.SendSms(Case.Text, Phone, false, 168, SentCount);
        EXPECT_EQ(SentCount, Case.Parts);

        const QList<TDecodedSms> Messages = Modem.Messages();
        ASSERT_EQ(Messages.size(), Case.Parts);
        QString Joined;
        QStringList Pdus;
        for (const TDecodedSms &Sms : Messages) {
            EXPECT_EQ(Sms.Coding, Case.Coding);
            EXPECT_EQ(Sms.PartCount, Case.Parts);
            Joined += Sms.Text;
            Pdus.append(Sms.Pdu);
        }
        EXPECT_EQ(Joined, Case.Text);
        EXPECT_TRUE(Modem.Problems().isEmpty()) << Modem.Problems().join(u"; "_s).toStdString();

        // For a one-part message gammu reports part number -1 and a count of 0, so the checks
        // below switch on Case.Parts.
        const std::optional<QList<TGammuPart>> Gammu = DecodeWithGammu(Pdus);
        if (!Gammu)
            continue; // python3-gammu is not installed: the simulator's decoder is the independent party
        ASSERT_EQ(Gammu->size(), Case.Parts);
        QString GammuText;
        for (int I = 0; I < Gammu->size(); ++I) {
            const TGammuPart &Part = Gammu->at(I);
            EXPECT_EQ(Part.PartNumber, Case.Parts > 1 ? I + 1 : -1);
            EXPECT_EQ(Part.PartCount, Case.Parts > 1 ? Case.Parts : 0);
            EXPECT_EQ(Part.Unicode, Case.Coding == TSimulatedCoding::UCS2);
            GammuText += Part.Text;
        }
        EXPECT_EQ(GammuText, Case.Text);
    }
}

TEST_F(ModemConnectionTest, ModemErrorsBecomeTheirErrorClasses)
{
    struct TCase
    {
        QList<TModemSendReply> Replies;
        QString Text;
        bool Error500;
        QString Message;
        int SentCount;
    };
    // 200 'x' need two 7-bit parts, so the third case fails on the second part after the first was
    // accepted.
    const QString TwoParts = Repeat(u"x"_s, 200);
    // Only error 500 becomes ESMSError500. Error 38 stays a plain ESMSException whose message adds
    // a description to the modem's text. No case may be fatal or ESMSNotResponding, and SentCount
    // counts only the parts accepted before the error.
    const TCase Cases[] = {
        {{TModemSendReply::CmsError38}, u"Hello"_s, false, u"+CMS ERROR: 38 (неправильный номер телефона )"_s, 0},
        {{TModemSendReply::CmsError500}, u"Hello"_s, true, u"+CMS ERROR: 500"_s, 0},
        {{TModemSendReply::Accept, TModemSendReply::CmsError500}, TwoParts, true, u"+CMS ERROR: 500"_s, 1},
    };
    TModemConnection Connection({}, FastTiming());
    Connection.Connect(Properties());
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Message.toStdString());
        Modem.QueueSendReplies(Case.Replies);
        int SentCount = -1;
        try {
            Connection.SendSms(Case.Text, Phone, false, 168, SentCount);
            ADD_FAILURE() << "no error";
        } catch (const ESMSFatalException &) {
            ADD_FAILURE() << "a modem error must not stop the run";
        } catch (const ESMSException &Error) {
            EXPECT_EQ(Error.Message(), Case.Message);
            EXPECT_EQ(dynamic_cast<const ESMSError500 *>(&Error) != nullptr, Case.Error500);
            EXPECT_EQ(dynamic_cast<const ESMSNotResponding *>(&Error), nullptr);
        }
        EXPECT_EQ(SentCount, Case.SentCount);
    }
}

TEST_F(ModemConnectionTest, SilentModemRaisesNotRespondingAndReconnectHelps)
{
    TModemConnectionTiming Timing = FastTiming();
    // A 300 ms wait for the answer to the PDU keeps the silent case short. The trace must then
    // show the wait, its end, and the ESC written to abandon the send.
    Timing.Driver.PduTimeoutMs = 300;
    TModemConnection Connection({}, Timing);
    Connection.Connect(Properties(TracePath()));
    Modem.SetSendReply(TModemSendReply::NoAnswer);
    int SentCount = -1;
    try {
        Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
        ADD_FAILURE() << "no error";
    } catch (const ESMSNotResponding &Error) {
        EXPECT_EQ(Error.Message(), u"Нет ответа от модема"_s);
    }
    EXPECT_EQ(SentCount, 0);
    const QStringList Entries = TraceEntries(TracePath());
    EXPECT_TRUE(
        InOrder(Entries, {u"WRITE\t0011000B919700214365F70000AD05C8329BFD06\x1A"_s, u"<<<<< Waiting for response"_s,
                          u">>>>> Got response"_s, u"NO RESPONSE - TIMEOUT. WRITING ESC"_s, u"ESC SENT"_s}));

    // What the owner does next: close everything, wait, connect again; the trace log starts anew.
    Modem.SetSendReply(TModemSendReply::Accept);
    Connection.Disconnect();
    Connection.Connect();
    Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
    EXPECT_EQ(SentCount, 1);
    EXPECT_FALSE(TraceEntries(TracePath()).contains(u"ESC SENT"_s));
}

TEST_F(ModemConnectionTest, StopDuringASendReturnsWithThePartsAccepted)
{
    TModemConnectionTiming Timing = FastTiming();
    Timing.Driver.PduTimeoutMs = 20000; // only the stop may end the wait for the second part
    TModemConnection Connection({}, Timing);
    Connection.Connect(Properties());

    // A stop asked for while nothing is sent does not hold up the next message.
    Connection.StopSending();
    int SentCount = -1;
    Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
    EXPECT_EQ(SentCount, 1);

    Modem.ClearRecords();
    Modem.QueueSendReplies({TModemSendReply::Accept, TModemSendReply::NoAnswer});
    // The stopper waits until the simulator has received the second PDU, so the stop arrives
    // during the unanswered wait and not before the send starts. If 10 s pass first, no stop is
    // asked for and the 20 s timeout would end the send instead.
    std::thread Stopper([&] {
        if (Modem.WaitForPdus(2, 10000))
            Connection.StopSending();
    });
    // 400 characters need three 153-septet parts. The first part is accepted and the second is
    // never answered, so the stop makes SendSms return normally with SentCount 1.
    EXPECT_NO_THROW(Connection.SendSms(Repeat(u"z"_s, 400), Phone, false, 168, SentCount));
    Stopper.join();
    EXPECT_EQ(SentCount, 1);
    EXPECT_EQ(Modem.Messages().size(), 2); // the third part never left

    // The stop ended with that message.
    Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
    EXPECT_EQ(SentCount, 1);
}

TEST_F(ModemConnectionTest, TraceLogRecordsTheWholeExchange)
{
    TModemConnection Connection({}, FastTiming());
    Connection.Connect(Properties(TracePath()));
    int SentCount = 0;
    Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
    // An error that does not come from the modem is traced with the phase it interrupted.
    EXPECT_THROW(Connection.SendSms(Repeat(u"a"_s, 153 * 255 + 1), Phone, false, 168, SentCount), EOverflow);
    Connection.Disconnect();
    EXPECT_FALSE(Connection.TraceLogOpen());

    const QString Device = Modem.DeviceName();
    // The first trace entry must be the program's base name followed by its file version.
    const QString Program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QStringList Entries = TraceEntries(TracePath());
    for (const QString &Entry : Entries)
        EXPECT_FALSE(Entry.startsWith(u"<malformed>"_s)) << Entry.toStdString();
    EXPECT_EQ(Entries.value(0), Program + u' ' + GetFileVersion());
    EXPECT_TRUE(InOrder(Entries, {u"Opening Com port "_s + Device, u"WRITE\tAT\r"_s, u"<<<<< Waiting for response"_s,
                                  u">>>>> Got response"_s, u"WRITE\tAT+CMGF=0\r"_s, u"Com port opened"_s,
                                  u"WRITE\tATQ0\r"_s, u"WRITE\tAT+CMEE=2\r"_s, u"WRITE\tAT+CNMI=0,0,0,0,1\r"_s,
                                  u"Sending SMS\tPhone: +79001234567\tText: Hello\tFlash: 0\tLifetime: 168"_s,
                                  u"WRITE\tAT+CMGS=19\r"_s, u"WRITE\t0011000B919700214365F70000AD05C8329BFD06\x1A"_s,
                                  u"Error 'Range check error' while sending SMS"_s, u"WRITE\tAT+CMMS=0\r"_s,
                                  u"Closing Com port "_s + Device, u"Com port closed"_s}));
    // Replies from the modem are traced as READ entries. Their exact text is not pinned down, so
    // only their presence is checked.
    EXPECT_TRUE(std::any_of(Entries.begin(), Entries.end(),
                            [](const QString &Entry) { return Entry.startsWith(u"READ\t"_s); }));
}

TEST_F(ModemConnectionTest, ConnectFailuresStopTheRunAndLeaveNothingOpen)
{
    struct TCase
    {
        const char *Name;
        QString Port;
        bool Deaf;
        bool PduMode;
        QString Message;
    };
    const QString Device = Modem.DeviceName();
    const QString Missing = Dir.filePath(u"no-such-port"_s);
    // Every case must throw ESMSFinalFatalException and is matched by prefix. After ": " the
    // message for a missing port carries further text that the test does not fix.
    const TCase Cases[] = {
        {"no such port", Missing, false, true, u"Невозможно подключиться к устройству ("_s + Missing + u"): "_s},
        {"deaf device", Device, true, true, u"Устройство ("_s + Device + u") не отвечает"_s},
        {"no PDU mode", Device, false, false, u"Устройство ("_s + Device + u") не поддерживает СМС"_s},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A deaf simulator answers nothing. The no-PDU-mode case must instead fail with the
        // does-not-support-SMS message.
        Modem.SetAnswersCommands(!Case.Deaf);
        Modem.SetPduModeSupported(Case.PduMode);
        TModemConnection Connection({}, FastTiming());
        TGSMModemProperties Settings = Properties(TracePath());
        Settings.ComPort = Case.Port;
        try {
            Connection.Connect(Settings);
            ADD_FAILURE() << "no error";
        } catch (const ESMSFinalFatalException &Error) {
            EXPECT_TRUE(Error.Message().startsWith(Case.Message)) << Error.Message().toStdString();
        }
        // After any of these failures the port and trace log are closed, and the log never reached
        // "Com port opened".
        EXPECT_FALSE(Connection.IsPortOpen());
        EXPECT_FALSE(Connection.TraceLogOpen());
        EXPECT_FALSE(TraceEntries(TracePath()).contains(u"Com port opened"_s));
        EXPECT_NO_THROW(Connection.Disconnect()); // nothing to finalise
    }
}

TEST_F(ModemConnectionTest, ModemWithoutPduModeAfterTheProbeIsStillUsed)
{
    Modem.SetPduModeSupported(false, 1); // "OK" to the probe, "ERROR" during initialisation
    TModemConnection Connection({}, FastTiming());
    Connection.Connect(Properties());
    const QStringList Commands = Modem.Commands();
    // Initialisation stops at the AT+CMGF=0 that failed, so AT+CMMS=2 is never sent, yet the
    // connection stays usable for sending.
    EXPECT_EQ(Commands.back(), u"AT+CMGF=0"_s);
    EXPECT_FALSE(Commands.contains(u"AT+CMMS=2"_s));
    int SentCount = 0;
    Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
    EXPECT_EQ(SentCount, 1);
}

TEST_F(ModemConnectionTest, UnwritableTraceLogFailsBeforeThePortIsTouched)
{
    TModemConnection Connection({}, FastTiming());
    // The log's directory does not exist, so opening the log throws EInOutError before any command
    // reaches the simulator.
    EXPECT_THROW(Connection.Connect(Properties(Dir.filePath(u"missing/modem.log"_s))), EInOutError);
    EXPECT_FALSE(Connection.IsPortOpen());
    EXPECT_TRUE(Modem.Commands().isEmpty());
}

TEST_F(ModemConnectionTest, ReconnectWorksAfterAFailedConnect)
{
    TModemConnection Connection({}, FastTiming());
    Modem.SetAnswersCommands(false);
    // With a deaf modem Connect fails. The SendSms that follows must throw ESMSFinalFatalException
    // naming the device and set SentCount to 0, though it started at -1.
    EXPECT_THROW(Connection.Connect(Properties()), ESMSFinalFatalException);
    int SentCount = -1;
    // A send without an open port is a connection error, not a crash.
    try {
        Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
        ADD_FAILURE() << "no error";
    } catch (const ESMSFinalFatalException &Error) {
        EXPECT_EQ(Error.Message(), u"Невозможно подключиться к устройству ("_s + Modem.DeviceName() + u")"_s);
    }
    EXPECT_EQ(SentCount, 0);

    // Once the modem answers again, Disconnect followed by Connect() without properties reuses the
    // earlier settings, and sending works.
    Modem.SetAnswersCommands(true);
    Connection.Disconnect();
    Connection.Connect();
    Connection.SendSms(u"Hello"_s, Phone, false, 168, SentCount);
    EXPECT_EQ(SentCount, 1);
}

TEST_F(ModemConnectionTest, AutodetectionTakesTheFirstPortThatAnswers)
{
    // A second simulator that answers nothing stands first among the candidates, so detection has
    // to pass over it.
    TModemSimulator Deaf;
    ASSERT_TRUE(Deaf.Start());
    Deaf.SetAnswersCommands(false);
    const QStringList Candidates = {Deaf.DeviceName(), Modem.DeviceName()};

    TModemConnection Detector({}, FastTiming());
    // GetAutodetectedComPort only probes: it returns the first port that answers, without setting
    // ComPort or leaving a port open.
    EXPECT_EQ(Detector.GetAutodetectedComPort(Candidates), Modem.DeviceName());
    EXPECT_TRUE(Detector.ComPort().isEmpty()); // the selection stays as it was
    EXPECT_FALSE(Detector.IsPortOpen());

    // An empty port in the properties: detection first, without trace lines, then the connection.
    TModemConnection Connection({}, FastTiming());
    // The lister replaces the system port list. With an empty ComPort, Connect detects through it,
    // and only the chosen port gets an "Opening Com port" trace entry, so the probes leave no
    // trace lines.
    Connection.SetComPortLister([&](QStringList &List) { List = Candidates; });
    TGSMModemProperties Settings = Properties(TracePath());
    Settings.ComPort.clear();
    Connection.Connect(Settings);
    EXPECT_EQ(Connection.ComPort(), Modem.DeviceName());
    EXPECT_TRUE(Connection.IsPortOpen());
    const QStringList Entries = TraceEntries(TracePath());
    EXPECT_EQ(Entries.filter(u"Opening Com port"_s), QStringList{u"Opening Com port "_s + Modem.DeviceName()});
}

TEST_F(ModemConnectionTest, AutodetectionNamesEveryPortTried)
{
    TModemSimulator Second;
    ASSERT_TRUE(Second.Start());
    Modem.SetAnswersCommands(false);
    Second.SetAnswersCommands(false);
    const QString First = Modem.DeviceName();
    const QString Other = Second.DeviceName();

    TModemConnection Connection({}, FastTiming());
    try {
        Connection.GetAutodetectedComPort({First, Other});
        ADD_FAILURE() << "no error";
    } catch (const ESMSFinalFatalException &Error) {
        // The message starts with a heading line and then lists each tried port with its own
        // error, one per line, with lines separated by CRLF.
        EXPECT_EQ(Error.Message(), u"Не найдено ни одного подходящего COM-порта\r\n"_s + First + u": Устройство ("_s +
                                       First + u") не отвечает\r\n"_s + Other + u": Устройство ("_s + Other +
                                       u") не отвечает"_s);
    }

    // A port list that cannot be read is an empty one.
    Connection.SetComPortLister([](QStringList &List) {
        List = {u"/dev/ttyUSB7"_s};
        throw EInOutError(u"no device list"_s);
    });
    try {
        Connection.GetAutodetectedComPort();
        ADD_FAILURE() << "no error";
    } catch (const ESMSFinalFatalException &Error) {
        EXPECT_EQ(Error.Message(), u"Не найдено ни одного подходящего COM-порта"_s);
    }
}

TEST(ComPortsTest, ExtraPortsFollowTheSystemPorts)
{
    QStringList System;
    // With no extras the result is the system ports alone, each under /dev/.
    GetComPorts(System, {});
    for (const QString &Port : System)
        EXPECT_TRUE(Port.startsWith(u"/dev/"_s)) << Port.toStdString();

    QStringList List;
    // Extras are trimmed and empty ones dropped. /TMP/MODEM-A, which differs from the first extra
    // only in case, is dropped too. The rest follow the system ports in the order given.
    GetComPorts(List, {u" /tmp/modem-a "_s, u""_s, u"/tmp/modem-b"_s, u"/TMP/MODEM-A"_s});
    const QStringList Expected = System + QStringList{u"/tmp/modem-a"_s, u"/tmp/modem-b"_s};
    EXPECT_EQ(List, Expected);
}

/*
 * Drives an operator sandbox through its packet service end to end. A packet is announced with a
 * SOAP 1.2 header call and uploaded as base64 zlib chunks at growing offsets. Its per-line
 * statistics are then requested and downloaded over HTTP as a zlib stream. The PacketServiceTest
 * fixture starts a fresh sandbox with the demo account for each test and keeps one SOAP 1.2 client
 * bound to /FileTransfer.asmx; its helpers wrap each operation, and Upload chains header and
 * chunks in the order the service needs. Parameterised suites table the answers to headers,
 * chunks, download refusals and unreadable requests, and the remaining tests cover the processing
 * delay, charging, persistence across sandboxes and HTTPS.
 */
#include "sandbox/OperatorSandbox.h"
#include "tests/sandbox/Soap12TestClient.h"
#include "tests/sandbox/SoapTestClient.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Values shared by the helpers and the case tables below. The tables read them during static
// initialisation, which works because these are defined earlier in this same file and so are
// initialised first.
const QString Demo = QString::fromLatin1(TOperatorSandbox::DemoUserName);
const QString DemoPassword = QString::fromLatin1(TOperatorSandbox::DemoPassword);
// The all-zero identifier is what a refused header answers as PacketID, and it serves as a packet
// the service never issued in the statistics, chunk and download tests.
const QString ZeroID = u"00000000-0000-0000-0000-000000000000"_s;
const QString Header = u"SendRoublePacketHeader"_s;
const QString Chunk = u"SendPacketChunk"_s;
const QString Statistics = u"RequestPacketStatistics"_s;
// Largest chunk the service takes. Upload cuts the stream at this size, and the TooLarge case
// sends one byte more.
constexpr qsizetype ChunkSize = 65536;

// A packet file as the program writes it: UTF-8 with a byte-order mark, CR LF line ends.
QByteArray PacketFile(const QStringList &Lines)
{
    // The file also ends with CR LF after its last line; DownloadLines and the size arithmetic of
    // the one-chunk test both count on that final pair.
    return "\xEF\xBB\xBF" + Lines.join(u"\r\n").toUtf8() + "\r\n";
}

// Lines of random Latin text, one SMS part each: they hardly compress.
QStringList RandomLines(int Count)
{
    // The fixed seed makes every run build the same lines, so the compressed size that the
    // large-packet test asserts stays the same.
    QRandomGenerator Random(42);
    QStringList Lines;
    for (int Index = 1; Index <= Count; ++Index) {
        QString Text;
        for (int Char = 0; Char < 150; ++Char)
            Text += QChar(u'a' + Random.bounded(26));
        // Line form number;phone;text. For Index 5 the phone is 79001000005, followed by 150
        // random lowercase letters.
        Lines.append(QString::number(Index) + u";7900" + QString::number(1000000 + Index) + u';' + Text);
    }
    return Lines;
}

// Each test gets its own sandbox, started in SetUp with default options and the demo account, and
// Client always points at the current sandbox's packet endpoint.
class PacketServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSandbox({}); }

    void StartSandbox(const TSandboxOptions &Options)
    {
        // The client is released before its sandbox, and both go before the new sandbox is built,
        // so a test can call this again with other options and nothing of the first start stays
        // alive.
        Client.reset();
        Sandbox.reset();
        Sandbox = std::make_unique<TOperatorSandbox>(Options);
        Sandbox->AddDemoAccount();
        // A failed start ends the helper with the sandbox's own error text in the failure message.
        ASSERT_TRUE(Sandbox->Start()) << Sandbox->ErrorText().toStdString();
        Client = std::make_unique<TSoap12TestClient>(Sandbox->BaseUrl(), "/FileTransfer.asmx",
                                                     Sandbox->PacketNamespace(), Sandbox->PacketNamespace());
    }

    // Announces a packet. The defaults make a valid demo header with a 1440-minute lifetime, so
    // callers change only the field under test and read Result and PacketID from the answer
    // themselves.
    TSoap12TestClient::TAnswer SendHeader(qint64 FileSize, int Segments, const QString &UserName = Demo,
                                          const QString &Password = DemoPassword, const QString &Sender = u"TESTSMS"_s,
                                          bool IsFlash = false)
    {
        return Client->Call(Header, {{u"userName"_s, UserName},
                                     {u"password"_s, Password},
                                     {u"isFlash"_s, IsFlash ? u"true"_s : u"false"_s},
                                     {u"lifeTime"_s, u"1440"_s},
                                     {u"senderAddr"_s, Sender},
                                     {u"fileSize"_s, QString::number(FileSize)},
                                     {u"segmentsNumber"_s, QString::number(Segments)}});
    }

    // Chunks travel as base64 text; SendEncodedChunk exists so tests can also send strings that
    // are not valid base64.
    QString SendChunk(const QString &PacketID, const QByteArray &Data, qint64 Offset)
    {
        return SendEncodedChunk(PacketID, QString::fromLatin1(Data.toBase64()), Offset);
    }

    QString SendEncodedChunk(const QString &PacketID, const QString &Base64, qint64 Offset)
    {
        return Client->CallResult(
            Chunk, {{u"packetID"_s, PacketID}, {u"chunkData"_s, Base64}, {u"fileOffset"_s, QString::number(Offset)}});
    }

    // Returns only the result text, such as OK, Processing, Error or InvalidCredentials.
    QString RequestStatistics(const QString &PacketID, const QString &UserName = Demo,
                              const QString &Password = DemoPassword)
    {
        return Client->CallResult(Statistics,
                                  {{u"userName"_s, UserName}, {u"password"_s, Password}, {u"packetID"_s, PacketID}});
    }

    // Announces and uploads Compressed in chunks as the program does; the packet's identifier.
    QString Upload(const QByteArray &Compressed, int Segments, const QString &UserName = Demo,
                   const QString &Password = DemoPassword)
    {
        // A refused header is reported, but the chunks are still sent with whatever PacketID came
        // back.
        const TSoap12TestClient::TAnswer Answer = SendHeader(Compressed.size(), Segments, UserName, Password);
        EXPECT_EQ(Answer.Field(u"Result"_s), u"OK") << Answer.Body;
        const QString PacketID = Answer.Field(u"PacketID"_s);
        // Offsets step by ChunkSize. For 70000 bytes the chunks start at 0 and 65536; the first is
        // expected to answer Waiting, and the second, which reaches the end, OK.
        for (qsizetype Offset = 0; Offset < Compressed.size(); Offset += ChunkSize) {
            const bool IsLast = Offset + ChunkSize >= Compressed.size();
            EXPECT_EQ(SendChunk(PacketID, Compressed.mid(Offset, ChunkSize), Offset), IsLast ? u"OK" : u"Waiting");
        }
        return PacketID;
    }

    // The path comes from DownloadPath, built from user name, password and packet ID; Head asks
    // for the headers only.
    httplib::Result Download(const QString &PacketID, const QString &UserName = Demo,
                             const QString &Password = DemoPassword, bool Head = false)
    {
        httplib::Client Http(Sandbox->BaseUrl().toStdString());
        const std::string Path = DownloadPath(UserName, Password, PacketID);
        return Head ? Http.Head(Path.c_str()) : Http.Get(Path.c_str());
    }

    // The statistics file's lines.
    QStringList DownloadLines(const QString &PacketID, const QString &UserName = Demo,
                              const QString &Password = DemoPassword)
    {
        const httplib::Result Result = Download(PacketID, UserName, Password);
        // A missing answer or any status other than 200 records a failure and yields no lines, so
        // the caller's comparison then fails against an empty list.
        if (!Result || Result->status != 200) {
            ADD_FAILURE() << "download failed";
            return {};
        }
        const QString Text = QString::fromUtf8(ZlibUncompress(Result->body));
        EXPECT_TRUE(Text.endsWith(u"\r\n"));
        // Because the text ends with CR LF, splitting leaves an empty last element, which
        // removeLast drops: two lines split into three parts, and two are kept.
        QStringList Lines = Text.split(u"\r\n"_s);
        Lines.removeLast();
        return Lines;
    }

    // Returns the first recorded message with exactly this text, or a default message with an
    // empty MessageID when none matches; the callers' ASSERTs on MessageID catch that case.
    TSandboxMessage MessageWithText(const QString &Text) const
    {
        for (const TSandboxMessage &Message : Sandbox->Messages()) {
            if (Message.Text == Text)
                return Message;
        }
        return {};
    }

    Currency DemoBalance() const { return Sandbox->Account(Demo)->Balance; }

    std::unique_ptr<TOperatorSandbox> Sandbox;
    std::unique_ptr<TSoap12TestClient> Client;
};

// ---- Header --------------------------------------------------------------------------------------------------

struct THeaderCase
{
    // One header request and the Result it must get. Prepare, when set, changes the sandbox before
    // the call.
    const char *Name;
    std::function<void(TOperatorSandbox &)> Prepare;
    QString UserName = Demo;
    QString Password = DemoPassword;
    bool IsFlash = false;
    qint64 FileSize = 100;
    int Segments = 1;
    QString Sender = u"TESTSMS"_s;
    QString Expected;
};

// Refusals come first, then boundaries that pass. On the demo balance 200 segments pass and 201
// fail; 512 MiB passes and one byte more is TooLargePacket; with Shop approved, shop is let
// through, so the sender comparison ignores case.
const THeaderCase HeaderCases[] = {
    {"WrongPassword", {}, Demo, u"wrong"_s, false, 100, 1, u"TESTSMS"_s, u"InvalidCredentials"_s},
    {"UnknownUser", {}, u"nobody"_s, DemoPassword, false, 100, 1, u"TESTSMS"_s, u"InvalidCredentials"_s},
    {"Disabled", [](TOperatorSandbox &S) { S.SetEnabled(Demo, false); }, Demo, DemoPassword, false, 100, 1,
     u"TESTSMS"_s, u"UserDisabled"_s},
    {"Flash", {}, Demo, DemoPassword, true, 100, 1, u"TESTSMS"_s, u"FlashMessagesNotSupported"_s},
    {"NoBytes", {}, Demo, DemoPassword, false, 0, 1, u"TESTSMS"_s, u"EmptyPacket"_s},
    {"NegativeSize", {}, Demo, DemoPassword, false, -5, 1, u"TESTSMS"_s, u"EmptyPacket"_s},
    {"NoSegments", {}, Demo, DemoPassword, false, 100, 0, u"TESTSMS"_s, u"EmptyPacket"_s},
    {"OverMaxBytes",
     {},
     Demo,
     DemoPassword,
     false,
     qint64(512) * 1024 * 1024 + 1,
     1,
     u"TESTSMS"_s,
     u"TooLargePacket"_s},
    {"SenderNotPermitted", [](TOperatorSandbox &S) { S.ApproveAddress(Demo, u"Other"_s); }, Demo, DemoPassword, false,
     100, 1, u"Shop"_s, u"InvalidSenderAddress"_s},
    {"OneSegmentOverBalance", {}, Demo, DemoPassword, false, 100, 201, u"TESTSMS"_s, u"InvalidBalance"_s},
    // Boundaries that pass.
    {"ExactBalance", {}, Demo, DemoPassword, false, 100, 200, u"TESTSMS"_s, u"OK"_s},
    {"MaxBytes", {}, Demo, DemoPassword, false, qint64(512) * 1024 * 1024, 1, u"TESTSMS"_s, u"OK"_s},
    {"PermittedSender", [](TOperatorSandbox &S) { S.ApproveAddress(Demo, u"Shop"_s); }, Demo, DemoPassword, false, 100,
     1, u"shop"_s, u"OK"_s},
};

class PacketHeaderTest : public PacketServiceTest, public ::testing::WithParamInterface<THeaderCase>
{
};

// For OK the PacketID must be a lowercase hyphenated GUID, and the sandbox must hold exactly that
// packet with the announced size and segments. For any refusal the zero ID comes back and no
// packet is kept.
TEST_P(PacketHeaderTest, AnswersTheCodeAndAPacketIDOnlyWhenOk)
{
    const THeaderCase &Case = GetParam();
    if (Case.Prepare)
        Case.Prepare(*Sandbox);
    const TSoap12TestClient::TAnswer Answer =
        SendHeader(Case.FileSize, Case.Segments, Case.UserName, Case.Password, Case.Sender, Case.IsFlash);
    ASSERT_EQ(Answer.Status, 200) << Answer.Body;
    EXPECT_EQ(Answer.Field(u"Result"_s), Case.Expected);
    const QString PacketID = Answer.Field(u"PacketID"_s);
    EXPECT_EQ(DemoBalance(), TOperatorSandbox::DemoBalance()); // a header debits nothing
    if (Case.Expected == u"OK") {
        EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s)
                        .match(PacketID)
                        .hasMatch())
            << PacketID.toStdString();
        EXPECT_NE(PacketID, ZeroID);
        ASSERT_EQ(Sandbox->Packets().size(), 1);
        EXPECT_EQ(Sandbox->Packets()[0].PacketID, PacketID);
        EXPECT_EQ(Sandbox->Packets()[0].FileSize, Case.FileSize);
        EXPECT_EQ(Sandbox->Packets()[0].Segments, Case.Segments);
    } else {
        EXPECT_EQ(PacketID, ZeroID);
        EXPECT_TRUE(Sandbox->Packets().isEmpty());
    }
}

// Each case's Name becomes its test suffix, so a case shows up as
// Sandbox/PacketHeaderTest.WrongPassword and so on.
INSTANTIATE_TEST_SUITE_P(Sandbox, PacketHeaderTest, ::testing::ValuesIn(HeaderCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// Checks the envelope byte for byte: soap prefix, three namespace declarations, and the
// operation's Response and Result elements in the packet namespace. An unknown packet with good
// credentials answers Error with status 200, while a wrong password answers InvalidCredentials.
TEST_F(PacketServiceTest, AnswerIsASoap12EnvelopeShapedAsTheServiceAnswers)
{
    const TSoap12TestClient::TAnswer Answer =
        Client->Call(Statistics, {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}, {u"packetID"_s, ZeroID}});
    EXPECT_EQ(Answer.Status, 200);
    EXPECT_EQ(Answer.ContentType, "application/soap+xml; charset=utf-8");
    EXPECT_EQ(Answer.Body, "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><RequestPacketStatisticsResponse "
                           "xmlns=\"http://sandbox.pelicast.invalid/packets/\"><RequestPacketStatisticsResult>Error"
                           "</RequestPacketStatisticsResult></RequestPacketStatisticsResponse></soap:Body>"
                           "</soap:Envelope>");
    EXPECT_EQ(RequestStatistics(ZeroID, Demo, u"wrong"_s), u"InvalidCredentials");
}

// ---- Upload --------------------------------------------------------------------------------------------------

TEST_F(PacketServiceTest, LargePacketGoesInTwoChunksWaitingThenOk)
{
    // Raised so that 800 one-part messages can all be charged; the last check subtracts exactly
    // 800 tariffs.
    Sandbox->SetBalance(Demo, Currency::FromInteger(100000));
    const QStringList Lines = RandomLines(800);
    const QByteArray Compressed = ZlibCompress(PacketFile(Lines));
    // Random text keeps the stream between one and two chunks long, so exactly two chunk calls are
    // made.
    ASSERT_GT(Compressed.size(), ChunkSize);
    ASSERT_LE(Compressed.size(), 2 * ChunkSize);

    const QString PacketID = SendHeader(Compressed.size(), 800).Field(u"PacketID"_s);
    EXPECT_EQ(SendChunk(PacketID, Compressed.left(ChunkSize), 0), u"Waiting");
    // Until the last chunk arrives the packet stays incomplete and no message exists.
    EXPECT_FALSE(Sandbox->Packets()[0].Complete);
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(SendChunk(PacketID, Compressed.mid(ChunkSize), ChunkSize), u"OK");

    const TSandboxPacket Packet = Sandbox->Packets().value(0);
    EXPECT_TRUE(Packet.Complete);
    EXPECT_EQ(Packet.Received, Compressed.size());
    // Offsets are recorded in the order in which the service accepted them.
    EXPECT_EQ(Packet.ChunkOffsets, (QList<qint64>{0, ChunkSize}));
    EXPECT_EQ(Packet.LineNumbers.size(), 800);
    // LineNumbers holds the number from the start of each line, here 1 to 800.
    EXPECT_EQ(Packet.LineNumbers.value(799), 800);
    EXPECT_EQ(Sandbox->Messages().size(), 800);
    EXPECT_EQ(DemoBalance(), Currency::FromInteger(100000) - TOperatorSandbox::DemoTariff() * 800);
}

// A zlib stream of one stored block: its size is the text's plus 11 bytes.
QByteArray StoredZlib(const QByteArray &Text)
{
    // Three header bytes, then the 16-bit length low byte first and its one's complement, the text
    // unchanged, and the Adler-32 of the text with its high byte first: 3 + 4 + 4 bytes around the
    // text.
    QByteArray Result("\x78\x01\x01", 3);
    // A stored block holds at most 65535 bytes; the one-chunk test stays below that with a
    // 65525-byte text.
    const quint16 Length = static_cast<quint16>(Text.size());
    Result += char(Length & 0xFF);
    Result += char(Length >> 8);
    Result += char(~Length & 0xFF);
    Result += char((~Length >> 8) & 0xFF);
    Result += Text;
    // adler32(0, nullptr, 0) yields the checksum's start value, and the text is then folded into
    // it.
    const uLong Adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(Text.constData()),
                                static_cast<uInt>(Text.size()));
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Result += char((Adler >> Shift) & 0xFF);
    return Result;
}

TEST_F(PacketServiceTest, PacketOfExactlyOneChunkIsCompleteAtOnce)
{
    Sandbox->SetBalance(Demo, Currency::FromInteger(100000));
    QStringList Lines = RandomLines(400);
    QByteArray Text = PacketFile(Lines);
    // The 400 lines start out above one chunk, so the loop below only ever shrinks the file.
    ASSERT_GT(Text.size(), ChunkSize);
    // Trimming stops once at least 30 bytes of room are left. The new line adds its 16-character
    // prefix, the x run and CR LF, so the file grows by 18 plus the run. With the run set to 65536
    // - 11 - size - 18, the file becomes 65525 bytes and the stream 65536. The 19 in the bound
    // keeps the run at least one character long.
    while (Text.size() > ChunkSize - 11 - 19) {
        Lines.removeLast();
        Text = PacketFile(Lines);
    }
    // The last line grows until the stream is exactly one chunk long.
    Lines.append(u"999;79009999999;"_s + QString(int(ChunkSize - 11 - Text.size() - 18), u'x'));
    const QByteArray Compressed = StoredZlib(PacketFile(Lines));
    ASSERT_EQ(Compressed.size(), ChunkSize);

    const QString PacketID = SendHeader(Compressed.size(), int(Lines.size())).Field(u"PacketID"_s);
    // A stream exactly ChunkSize long is finished by its first chunk, which answers OK rather than
    // Waiting.
    EXPECT_EQ(SendChunk(PacketID, Compressed, 0), u"OK");
    EXPECT_TRUE(Sandbox->Packets().value(0).Complete);
    EXPECT_EQ(Sandbox->Messages().size(), Lines.size());
    EXPECT_EQ(RequestStatistics(PacketID), u"OK");
}

// One chunk call and the answer it must get; Base64 goes out unchanged, so a step can carry
// malformed text.
struct TChunkStep
{
    QString Base64; // the chunk as sent
    // The fileOffset parameter as sent; nothing here ties it to the data's real position.
    qint64 Offset;
    QString Expected;
};

// A sequence of chunk calls against one freshly announced single-segment packet.
struct TChunkCase
{
    const char *Name;
    qint64 FileSize; // announced; 0: the size of the packet below
    QList<TChunkStep> Steps;
};

// A one-line packet that gives one message once complete. FirstHalf sent at 0 followed by
// SecondHalf at Half rebuilds it exactly.
const QByteArray GoodPacket = ZlibCompress(PacketFile({u"1;79001234567;Hello"_s}));
QString Base64Of(const QByteArray &Data)
{
    return QString::fromLatin1(Data.toBase64());
}
const QString FirstHalf = Base64Of(GoodPacket.left(GoodPacket.size() / 2));
const QString SecondHalf = Base64Of(GoodPacket.mid(GoodPacket.size() / 2));
const qint64 Half = GoodPacket.size() / 2;

// Chunks are taken only at the next expected offset, so an early or repeated offset is
// InvalidChunk and leaves the packet open. A refused chunk does not stop the next good one, and a
// chunk over ChunkSize or past the announced size is refused. A full but unreadable stream is
// InvalidArchive, after which the packet takes no more chunks, and a completed packet takes none
// either.
const TChunkCase ChunkCases[] = {
    {"OutOfOrderOffsetThenRightOne",
     0,
     {{SecondHalf, Half, u"InvalidChunk"_s}, {FirstHalf, 0, u"Waiting"_s}, {SecondHalf, Half, u"OK"_s}}},
    {"RepeatedChunk",
     0,
     {{FirstHalf, 0, u"Waiting"_s}, {FirstHalf, 0, u"InvalidChunk"_s}, {SecondHalf, Half, u"OK"_s}}},
    {"TooLarge", 70000, {{Base64Of(QByteArray(ChunkSize + 1, 'x')), 0, u"TooLargeChunk"_s}}},
    {"PastTheAnnouncedSize", 10, {{Base64Of(QByteArray(11, 'x')), 0, u"InvalidChunk"_s}}},
    {"BadBase64", 0, {{u"@@not base64@@"_s, 0, u"InvalidChunk"_s}, {Base64Of(GoodPacket), 0, u"OK"_s}}},
    {"NotAZlibStream",
     20,
     {{Base64Of(QByteArray(20, 'x')), 0, u"InvalidArchive"_s},
      {Base64Of(QByteArray(1, 'x')), 20, u"InvalidPacketID"_s}}},
    {"TruncatedZlibStream",
     GoodPacket.size() - 1,
     {{Base64Of(GoodPacket.left(GoodPacket.size() - 1)), 0, u"InvalidArchive"_s}}},
    {"AfterCompletion", 0, {{Base64Of(GoodPacket), 0, u"OK"_s}, {Base64Of(GoodPacket), 0, u"InvalidPacketID"_s}}},
};

class PacketChunkTest : public PacketServiceTest, public ::testing::WithParamInterface<TChunkCase>
{
};

TEST_P(PacketChunkTest, AnswersEachChunk)
{
    const TChunkCase &Case = GetParam();
    // A zero FileSize in the case means announce exactly GoodPacket's size.
    const QString PacketID = SendHeader(Case.FileSize ? Case.FileSize : GoodPacket.size(), 1).Field(u"PacketID"_s);
    QList<qint64> Accepted;
    for (const TChunkStep &Step : Case.Steps) {
        EXPECT_EQ(SendEncodedChunk(PacketID, Step.Base64, Step.Offset), Step.Expected) << "offset " << Step.Offset;
        // InvalidArchive counts as accepted: its offset is recorded even though the stream could
        // not be read.
        if (Step.Expected == u"Waiting" || Step.Expected == u"OK" || Step.Expected == u"InvalidArchive")
            Accepted.append(Step.Offset);
    }
    EXPECT_EQ(Sandbox->Packets().value(0).ChunkOffsets, Accepted);
    // AfterCompletion ends on InvalidPacketID, yet its first step completed the packet, so it is
    // named here.
    const bool Completed = Case.Steps.constLast().Expected == u"OK" || Case.Name == std::string("AfterCompletion");
    EXPECT_EQ(Sandbox->Packets().value(0).Complete, Completed);
    // A completed GoodPacket yields its single message; every other case, NotAZlibStream included,
    // yields none.
    EXPECT_EQ(Sandbox->Messages().size(), Completed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Sandbox, PacketChunkTest, ::testing::ValuesIn(ChunkCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(PacketServiceTest, ChunkOfAnUnknownPacketIsRefused)
{
    // Both the zero ID and a newly generated GUID, which the sandbox cannot have issued, count as
    // unknown.
    for (const QString &PacketID : {ZeroID, QUuid::createUuid().toString(QUuid::WithoutBraces)})
        EXPECT_EQ(SendChunk(PacketID, GoodPacket, 0), u"InvalidPacketID") << PacketID.toStdString();
}

// ---- Statistics ----------------------------------------------------------------------------------------------

TEST_F(PacketServiceTest, StatisticsAreProcessingUntilTheProcessingTimeHasPassed)
{
    TSandboxOptions Options;
    // With a 1.5 s delay the packet stays in Processing long enough to check its state before any
    // result exists.
    Options.PacketProcessingDelay = std::chrono::milliseconds(1500);
    StartSandbox(Options);

    const QString Announced = SendHeader(GoodPacket.size(), 1).Field(u"PacketID"_s);
    EXPECT_EQ(RequestStatistics(Announced), u"Processing"); // nothing uploaded yet

    const QString PacketID = Upload(GoodPacket, 1);
    EXPECT_EQ(RequestStatistics(PacketID), u"Processing");
    const httplib::Result Early = Download(PacketID);
    ASSERT_TRUE(Early);
    // A download this early answers 409, and neither messages nor charges exist yet.
    EXPECT_EQ(Early->status, 409);
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(DemoBalance(), TOperatorSandbox::DemoBalance());

    // Polls every 50 ms for up to 30 s rather than sleeping the delay, so a slow machine still
    // passes and a fast one waits no longer than needed.
    QDeadlineTimer Deadline(30000);
    while (RequestStatistics(PacketID) == u"Processing" && !Deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(RequestStatistics(PacketID), u"OK");
    EXPECT_EQ(DownloadLines(PacketID).size(), 1);
    // Once processing has finished, one message has been charged at one tariff.
    EXPECT_EQ(DemoBalance(), TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff());
}

TEST_F(PacketServiceTest, StatisticsOfAnotherAccountsOrAnUnknownPacketAreAnError)
{
    // A second account able to use packets, so its refusal below comes from ownership rather than
    // from a missing service.
    TSandboxAccount Other;
    Other.UserName = u"other1"_s;
    Other.Password = u"secret"_s;
    Other.Balance = Currency::FromInteger(100);
    Other.Tariff = TOperatorSandbox::DemoTariff();
    Other.PacketsEnabled = true;
    Sandbox->AddAccount(Other);
    const QString PacketID = Upload(GoodPacket, 1);

    EXPECT_EQ(RequestStatistics(PacketID), u"OK");
    // Another account's packet, an unknown GUID and the zero ID all answer the same Error.
    EXPECT_EQ(RequestStatistics(PacketID, Other.UserName, Other.Password), u"Error");
    EXPECT_EQ(RequestStatistics(QUuid::createUuid().toString(QUuid::WithoutBraces)), u"Error");
    EXPECT_EQ(RequestStatistics(ZeroID), u"Error");
}

TEST_F(PacketServiceTest, DownloadReportsEveryLineWithItsNumberResultPartsIDAndState)
{
    // Blocked words and an undeliverable number are set before the upload so processing meets
    // them; the number is given with a leading plus, yet it matches the line's 79005550001.
    Sandbox->SetBlockedWords({u"casino"_s});
    Sandbox->SetUndeliverable(u"+79005550001"_s);
    const QString LongText = QString(200, u'a'); // two parts
    // The file holds a backslash-n and a doubled backslash, which the message text receives as a
    // newline and a single backslash. Semicolons after the second separator stay part of the text.
    const QStringList Lines = {
        u"17;79001234567;Hello; with a semicolon"_s,
        u"5;79005550001;Two\\nlines and a \\\\ backslash"_s,
        u"42;79001234568;"_s + LongText,
        u"8;12345;Too short a phone"_s,
        u"9;79001234567;   "_s,
        u"10;79001234567;Visit our casino"_s,
        u"11;79001234567;"_s + QString(153 * 10 + 1, u'b'),
        u"12;+79001234567;A plus in the phone"_s,
        u"garbage without separators"_s,
        u"x1;79001234567;A number that is not one"_s,
        u"13;Привет"_s,
    };
    // Four segments are announced: one each for the two short lines that are sent and two for
    // LongText. The refused lines cost nothing.
    const QString PacketID = Upload(ZlibCompress(PacketFile(Lines)), 4);
    EXPECT_EQ(RequestStatistics(PacketID), u"OK");

    const TSandboxMessage First = MessageWithText(u"Hello; with a semicolon"_s);
    const TSandboxMessage Second = MessageWithText(u"Two\nlines and a \\ backslash"_s);
    const TSandboxMessage Long = MessageWithText(LongText);
    ASSERT_FALSE(First.MessageID.isEmpty());
    ASSERT_FALSE(Second.MessageID.isEmpty());
    ASSERT_FALSE(Long.MessageID.isEmpty());
    EXPECT_EQ(Sandbox->Messages().size(), 3);
    EXPECT_EQ(First.Phone, u"79001234567");
    EXPECT_EQ(First.Sender, u"TESTSMS");
    EXPECT_EQ(First.LifeTimeMinutes, 1440);
    EXPECT_FALSE(First.IsFlash);
    EXPECT_EQ(Long.Segments, 2);
    EXPECT_EQ(Sandbox->Packets().value(0).LineNumbers, (QList<int>{17, 5, 42, 8, 9, 10, 11, 12, -1, -1, 13}));

    // Each line reads number;error;parts;message ID;state. Sent lines have an empty error, and
    // refused ones have zero parts with an empty ID and state. When the number cannot be read, the
    // first field is echoed as it stands, which is the whole line when it has no semicolon.
    const QStringList Expected = {
        u"17;;1;"_s + First.MessageID + u";Delivered",
        u"5;;1;"_s + Second.MessageID + u";Undelivered",
        u"42;;2;"_s + Long.MessageID + u";Delivered",
        u"8;InvalidReceiverAddress;0;;"_s,
        u"9;EmptyMessage;0;;"_s,
        u"10;MessageBlocked;0;;"_s,
        u"11;TooLongMessage;0;;"_s,
        u"12;InvalidReceiverAddress;0;;"_s,
        u"garbage without separators;Error;0;;"_s,
        u"x1;Error;0;;"_s,
        u"13;Error;0;;"_s,
    };
    EXPECT_EQ(DownloadLines(PacketID), Expected);

    // The state is the one of the moment of the download.
    Sandbox->SetDeliveryDelay(std::chrono::hours(1));
    EXPECT_EQ(DownloadLines(PacketID).value(0), u"17;;1;"_s + First.MessageID + u";Enqueued");
}

TEST_F(PacketServiceTest, HeadAnnouncesTheLengthOfTheBody)
{
    const QString PacketID = Upload(GoodPacket, 1);
    const httplib::Result Get = Download(PacketID);
    const httplib::Result Head = Download(PacketID, Demo, DemoPassword, true);
    ASSERT_TRUE(Get && Head);
    EXPECT_EQ(Get->status, 200);
    EXPECT_EQ(Head->status, 200);
    EXPECT_EQ(Get->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(Head->get_header_value("Content-Type"), "application/octet-stream");
    // HEAD reports the same Content-Length as GET's body and sends no body, so a caller can learn
    // the size first.
    EXPECT_EQ(Head->get_header_value("Content-Length"), std::to_string(Get->body.size()));
    EXPECT_TRUE(Head->body.empty());
    // The body is a zlib stream that inflates to non-empty text.
    EXPECT_FALSE(ZlibUncompress(Get->body).isEmpty());
}

TEST_F(PacketServiceTest, PacketMessagesAreChargedLikeSingleMessagesUntilTheMoneyRunsOut)
{
    // Money for three one-part messages: the 200-character first line takes two parts, the second
    // line one, and the third finds the balance at zero.
    Sandbox->SetBalance(Demo, TOperatorSandbox::DemoTariff() * 3);
    const QString PacketID = Upload(ZlibCompress(PacketFile({u"1;79001234567;"_s + QString(200, u'a'),
                                                             u"2;79001234567;Second"_s, u"3;79001234567;Third"_s})),
                                    3);
    const QStringList Statistics = DownloadLines(PacketID);
    ASSERT_EQ(Statistics.size(), 3);
    EXPECT_TRUE(Statistics[0].startsWith(u"1;;2;"));
    EXPECT_TRUE(Statistics[1].startsWith(u"2;;1;"));
    EXPECT_EQ(Statistics[2], u"3;InvalidBalance;0;;");
    // A default Currency is zero, so the whole balance has been spent.
    EXPECT_EQ(DemoBalance(), Currency());

    // The web gateway sees the same balance and the same messages.
    TSoapTestClient Gateway(Sandbox->BaseUrl(), Sandbox->Namespace());
    // The SOAP 1.1 gateway reads the same account: the balance shown with four decimals, and the
    // packet's first message known by its ID.
    EXPECT_EQ(Gateway.Call(u"GetRoubleBalance"_s, Demo, DemoPassword).Field(u"RoubleBalance"_s), u"0.0000");
    // Field 3 of a statistics line is the message ID.
    const QString MessageID = Statistics[0].split(u';').value(3);
    EXPECT_EQ(Gateway.Call(u"GetMessageStatus"_s, Demo, DemoPassword, {{u"messageID"_s, MessageID}})
                  .Field(u"MessageStatus"_s),
              u"Delivered");
}

// ---- Download address ----------------------------------------------------------------------------------------

TEST_F(PacketServiceTest, DownloadReadsWindows1251PercentEncodedValues)
{
    // Name and password hold Cyrillic letters and the query's own delimiters &, =, space, % and +,
    // so each of them has to survive encoding.
    TSandboxAccount Account;
    Account.UserName = u"Вася&Co"_s;
    Account.Password = u"p&ss=1 %+ё"_s;
    Account.Balance = Currency::FromInteger(100);
    Account.Tariff = TOperatorSandbox::DemoTariff();
    Account.PacketsEnabled = true;
    Sandbox->AddAccount(Account);
    const QString PacketID = Upload(GoodPacket, 1, Account.UserName, Account.Password);
    // DownloadLines goes through DownloadPath, so this round trip exercises the Windows-1251
    // percent-encoding the test is named for.
    EXPECT_EQ(DownloadLines(PacketID, Account.UserName, Account.Password).size(), 1);

    // The same values as UTF-8 bytes are other names.
    httplib::Client Http(Sandbox->BaseUrl().toStdString());
    // The name is percent-encoded from UTF-8 bytes, while the password still goes through
    // DownloadEncode. The sandbox then finds no such user and answers 403.
    const QByteArray Utf8Name = Account.UserName.toUtf8().toPercentEncoding();
    const httplib::Result Utf8 = Http.Get(("/DownloadFile.ashx?UserName=" + Utf8Name.toStdString() + "&Password=" +
                                           DownloadEncode(Account.Password) + "&ID=" + PacketID.toStdString())
                                              .c_str());
    ASSERT_TRUE(Utf8);
    EXPECT_EQ(Utf8->status, 403);
}

// A download that must fail with Status. Prepare runs after the upload, so it changes the account
// that already owns the packet.
struct TDownloadRefusal
{
    const char *Name;
    std::function<void(TOperatorSandbox &)> Prepare;
    QString UserName;
    QString Password;
    QString PacketID; // empty: the uploaded packet
    int Status;
};

// Credential problems answer 403, a demo account without packets 500, and an unknown, zero,
// malformed or foreign packet 404.
const TDownloadRefusal DownloadRefusals[] = {
    {"WrongPassword", {}, Demo, u"wrong"_s, {}, 403},
    {"UnknownUser", {}, u"nobody"_s, DemoPassword, {}, 403},
    {"DisabledUser", [](TOperatorSandbox &S) { S.SetEnabled(Demo, false); }, Demo, DemoPassword, {}, 403},
    {"PacketsTakenAway", [](TOperatorSandbox &S) { S.SetPacketsEnabled(Demo, false); }, Demo, DemoPassword, {}, 500},
    {"UnknownPacket", {}, Demo, DemoPassword, u"6f1c1a52-3a55-4a8e-9d6e-3b1f0f6f2a10"_s, 404},
    {"ZeroPacket", {}, Demo, DemoPassword, ZeroID, 404},
    {"NotAGuid", {}, Demo, DemoPassword, u"packet"_s, 404},
    {"OtherAccountsPacket", {}, u"other1"_s, u"secret"_s, {}, 404},
};

class DownloadRefusalTest : public PacketServiceTest, public ::testing::WithParamInterface<TDownloadRefusal>
{
};

TEST_P(DownloadRefusalTest, AnswersTheStatusWithoutStatistics)
{
    const TDownloadRefusal &Case = GetParam();
    // other1 has valid credentials, so OtherAccountsPacket gets past the credential check and
    // reaches ownership.
    TSandboxAccount Other;
    Other.UserName = u"other1"_s;
    Other.Password = u"secret"_s;
    Other.PacketsEnabled = true;
    Sandbox->AddAccount(Other);
    const QString PacketID = Upload(GoodPacket, 1);
    if (Case.Prepare)
        Case.Prepare(*Sandbox);
    const httplib::Result Result =
        Download(Case.PacketID.isEmpty() ? PacketID : Case.PacketID, Case.UserName, Case.Password);
    ASSERT_TRUE(Result);
    EXPECT_EQ(Result->status, Case.Status);
    // The refusal body does not inflate, so no statistics come with it.
    EXPECT_TRUE(ZlibUncompress(Result->body).isNull());
}

INSTANTIATE_TEST_SUITE_P(Sandbox, DownloadRefusalTest, ::testing::ValuesIn(DownloadRefusals),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// ---- Accounts without the service ----------------------------------------------------------------------------

TEST_F(PacketServiceTest, AccountWithoutPacketsGetsASoapFaultFromEveryOperation)
{
    // The header is sent while the service is still on, so the later chunk call names a real
    // packet.
    const QString PacketID = SendHeader(GoodPacket.size(), 1).Field(u"PacketID"_s);
    Sandbox->SetPacketsEnabled(Demo, false);
    const QList<std::pair<QString, TSoap12TestClient::TFields>> Calls = {
        {Header,
         {{u"userName"_s, Demo},
          {u"password"_s, DemoPassword},
          {u"isFlash"_s, u"false"_s},
          {u"lifeTime"_s, u"60"_s},
          {u"senderAddr"_s, u"TESTSMS"_s},
          {u"fileSize"_s, u"100"_s},
          {u"segmentsNumber"_s, u"1"_s}}},
        {Chunk, {{u"packetID"_s, PacketID}, {u"chunkData"_s, Base64Of(GoodPacket)}, {u"fileOffset"_s, u"0"_s}}},
        {Statistics, {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}, {u"packetID"_s, ZeroID}}},
    };
    // Each operation must fault with status 500 and a non-empty fault code, and must carry no
    // Result element.
    for (const auto &[Operation, Fields] : Calls) {
        const TSoap12TestClient::TAnswer Answer = Client->Call(Operation, Fields);
        EXPECT_EQ(Answer.Status, 500) << Operation.toStdString();
        EXPECT_EQ(Answer.ContentType, "application/soap+xml; charset=utf-8");
        EXPECT_FALSE(Answer.Field(u"soap:Value"_s).isEmpty()) << Answer.Body;
        EXPECT_TRUE(Answer.Field(Operation + u"Result").isNull());
    }
    // The refused chunk left the packet incomplete.
    EXPECT_FALSE(Sandbox->Packets().value(0).Complete);
    // Credentials are still checked first: the service is there, the caller is not known.
    EXPECT_EQ(RequestStatistics(ZeroID, Demo, u"wrong"_s), u"InvalidCredentials");
}

// ---- Requests the service cannot read ------------------------------------------------------------------------

struct TUnreadableCase
{
    // A raw POST: body and Content-Type exactly as sent, without the client's own envelope
    // building.
    const char *Name;
    std::string Body;
    std::string ContentType;
};

// Builds a statistics request with the demo credentials and the zero ID. The three parameters vary
// the envelope prefix, its namespace and the operation element, so a case can alter just one of
// them.
std::string StatisticsEnvelope(const char *Prefix = "soap12",
                               const char *EnvelopeNamespace = "http://www.w3.org/2003/05/soap-envelope",
                               const char *Operation = "RequestPacketStatistics")
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><") + Prefix + ":Envelope xmlns:" + Prefix + "=\"" +
           EnvelopeNamespace + "\"><" + Prefix + ":Body><" + Operation +
           " xmlns=\"http://sandbox.pelicast.invalid/packets/\"><userName>demo</userName><password>demo</password>"
           "<packetID>00000000-0000-0000-0000-000000000000</packetID></" +
           Operation + "></" + Prefix + ":Body></" + Prefix + ":Envelope>";
}

// The SOAP 1.2 action, given inside Content-Type as its action parameter.
const std::string StatisticsAction = "http://sandbox.pelicast.invalid/packets/RequestPacketStatistics";

// Each case differs from a readable request: text/xml instead of the SOAP 1.2 type, a missing,
// foreign or wrong-charset action, XML cut after 120 characters, a SOAP 1.1 envelope namespace, an
// operation the service lacks, or no body at all.
const TUnreadableCase UnreadableCases[] = {
    {"TextXml", StatisticsEnvelope(), "text/xml; charset=utf-8"},
    {"NoAction", StatisticsEnvelope(), "application/soap+xml; charset=utf-8"},
    {"OtherAction", StatisticsEnvelope(), "application/soap+xml; charset=utf-8; action=\"urn:other\""},
    {"OtherCharset", StatisticsEnvelope(), "application/soap+xml; charset=windows-1251; action=" + StatisticsAction},
    {"BrokenXml", StatisticsEnvelope().substr(0, 120),
     "application/soap+xml; charset=utf-8; action=" + StatisticsAction},
    {"Soap11Envelope", StatisticsEnvelope("soap", "http://schemas.xmlsoap.org/soap/envelope/"),
     "application/soap+xml; charset=utf-8; action=" + StatisticsAction},
    {"UnknownOperation", StatisticsEnvelope("soap12", "http://www.w3.org/2003/05/soap-envelope", "GetPacketStatistics"),
     "application/soap+xml; charset=utf-8; action=http://sandbox.pelicast.invalid/packets/GetPacketStatistics"},
    {"EmptyBody", std::string(), "application/soap+xml; charset=utf-8; action=" + StatisticsAction},
};

class UnreadablePacketRequestTest : public PacketServiceTest, public ::testing::WithParamInterface<TUnreadableCase>
{
};

TEST_P(UnreadablePacketRequestTest, GetsASenderFault)
{
    const TSoap12TestClient::TAnswer Answer = Client->Post(GetParam().Body, GetParam().ContentType);
    EXPECT_EQ(Answer.Status, 500);
    EXPECT_EQ(Answer.ContentType, "application/soap+xml; charset=utf-8");
    // soap:Sender is the SOAP 1.2 fault code for a request the caller got wrong, and the reason
    // text must be in English.
    EXPECT_EQ(Answer.Field(u"soap:Value"_s), u"soap:Sender") << Answer.Body;
    EXPECT_NE(Answer.Body.find("<soap:Reason><soap:Text xml:lang=\"en\">"), std::string::npos) << Answer.Body;
}

INSTANTIATE_TEST_SUITE_P(Sandbox, UnreadablePacketRequestTest, ::testing::ValuesIn(UnreadableCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(PacketServiceTest, AnyEnvelopePrefixAndAQuotedOrBareActionAreRead)
{
    // Quoted and bare action, each with the soap12 and env prefixes, make four readable requests,
    // and each one answers 200 with Error for the zero packet.
    for (const std::string &Action : {'"' + StatisticsAction + '"', StatisticsAction}) {
        for (const char *Prefix : {"soap12", "env"}) {
            const TSoap12TestClient::TAnswer Answer =
                Client->Post(StatisticsEnvelope(Prefix), "application/soap+xml; charset=utf-8; action=" + Action);
            EXPECT_EQ(Answer.Status, 200) << Action << ' ' << Prefix;
            EXPECT_EQ(Answer.Field(u"RequestPacketStatisticsResult"_s), u"Error");
        }
    }
}

// ---- Persistence ---------------------------------------------------------------------------------------------

TEST(PacketStateTest, LaterSandboxServesTheStatisticsOfAnEarlierOne)
{
    // The state file lives in a temporary folder that is removed when the test ends.
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TSandboxOptions Options;
    Options.StateFile = Folder.filePath(u"sandbox.json"_s);
    const QByteArray Compressed = ZlibCompress(PacketFile({u"3;79001234567;Hello"_s, u"4;1;Bad phone"_s}));

    QString PacketID;
    std::string FirstBody;
    {
        // The first sandbox lives only inside this block, so it is destroyed before the later one
        // reads the same state file.
        TOperatorSandbox Sandbox(Options);
        Sandbox.AddDemoAccount();
        ASSERT_TRUE(Sandbox.Start());
        TSoap12TestClient Client(Sandbox.BaseUrl(), "/FileTransfer.asmx", Sandbox.PacketNamespace(),
                                 Sandbox.PacketNamespace());
        // Two segments are announced for the two lines; the second line has a bad phone and costs
        // nothing.
        PacketID = Client
                       .Call(Header, {{u"userName"_s, Demo},
                                      {u"password"_s, DemoPassword},
                                      {u"isFlash"_s, u"false"_s},
                                      {u"lifeTime"_s, u"60"_s},
                                      {u"senderAddr"_s, u"TESTSMS"_s},
                                      {u"fileSize"_s, QString::number(Compressed.size())},
                                      {u"segmentsNumber"_s, u"2"_s}})
                       .Field(u"PacketID"_s);
        ASSERT_EQ(Client.CallResult(Chunk, {{u"packetID"_s, PacketID},
                                            {u"chunkData"_s, QString::fromLatin1(Compressed.toBase64())},
                                            {u"fileOffset"_s, u"0"_s}}),
                  u"OK");
        httplib::Client Http(Sandbox.BaseUrl().toStdString());
        const httplib::Result Result = Http.Get(DownloadPath(Demo, DemoPassword, PacketID).c_str());
        ASSERT_TRUE(Result && Result->status == 200);
        // Kept to compare with what the later sandbox serves.
        FirstBody = Result->body;
    }

    // The later sandbox has to restore the packet, its completion and its line numbers from the
    // file alone.
    TOperatorSandbox Later(Options);
    Later.AddDemoAccount();
    ASSERT_TRUE(Later.Start());
    ASSERT_EQ(Later.Packets().size(), 1);
    EXPECT_EQ(Later.Packets()[0].PacketID, PacketID);
    EXPECT_TRUE(Later.Packets()[0].Complete);
    EXPECT_EQ(Later.Packets()[0].LineNumbers, (QList<int>{3, 4}));
    EXPECT_TRUE(Later.Account(Demo)->PacketsEnabled);
    TSoap12TestClient Client(Later.BaseUrl(), "/FileTransfer.asmx", Later.PacketNamespace(), Later.PacketNamespace());
    EXPECT_EQ(Client.CallResult(Statistics,
                                {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}, {u"packetID"_s, PacketID}}),
              u"OK");
    httplib::Client Http(Later.BaseUrl().toStdString());
    const httplib::Result Result = Http.Get(DownloadPath(Demo, DemoPassword, PacketID).c_str());
    ASSERT_TRUE(Result);
    EXPECT_EQ(Result->status, 200);
    // Compared after inflating, so only the statistics text has to match.
    EXPECT_EQ(ZlibUncompress(Result->body), ZlibUncompress(FirstBody));
    EXPECT_TRUE(ZlibUncompress(FirstBody).startsWith("3;;1;"));
}

TEST(PacketStateTest, StateFileOfAnEarlierVersionGivesTheDemoAccountItsPackets)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TSandboxOptions Options;
    Options.StateFile = Folder.filePath(u"sandbox.json"_s);
    // A state file in the older layout: accounts without PacketsEnabled and no packet list.
    QFile File(Options.StateFile);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(R"({"Accounts": [{"UserName": "demo", "Password": "demo", "Balance": "12", "Tariff": "2.5"},
                                {"UserName": "shop", "Password": "pw", "Balance": "1", "Tariff": "1"}]})");
    File.close();

    TOperatorSandbox Sandbox(Options);
    // The file is read in the constructor; Start is never called here.
    EXPECT_TRUE(Sandbox.ErrorText().isEmpty());
    ASSERT_TRUE(Sandbox.Account(Demo).has_value());
    // The demo account gains packets while other accounts stay without them, and the balance
    // string 12 reads as a Currency of 12.
    EXPECT_TRUE(Sandbox.Account(Demo)->PacketsEnabled);
    EXPECT_EQ(Sandbox.Account(Demo)->Balance, Currency::FromInteger(12));
    EXPECT_FALSE(Sandbox.Account(u"shop"_s)->PacketsEnabled);
    EXPECT_TRUE(Sandbox.Packets().isEmpty());
}

// ---- HTTPS ---------------------------------------------------------------------------------------------------

TEST(PacketHttpsTest, HttpsSandboxServesTheDownloadOverPlainHttpOnItsPort)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    // A CA plus a server certificate and key are written into the folder, and the clients trust
    // only that CA.
    const std::optional<TSandboxCertificates> Certificates = GenerateSandboxCertificates(Folder.path());
    ASSERT_TRUE(Certificates);
    TSandboxOptions Options;
    Options.Https = true;
    Options.CertFile = Certificates->CertFile;
    Options.KeyFile = Certificates->KeyFile;
    TOperatorSandbox Sandbox(Options);
    Sandbox.AddDemoAccount();
    ASSERT_TRUE(Sandbox.Start()) << Sandbox.ErrorText().toStdString();

    TSoap12TestClient Client(Sandbox.BaseUrl(), "/FileTransfer.asmx", Sandbox.PacketNamespace(),
                             Sandbox.PacketNamespace());
    Client.Http().set_ca_cert_path(Certificates->CaFile.toStdString());
    Client.Http().enable_server_certificate_verification(true);
    const QString PacketID = Client
                                 .Call(Header, {{u"userName"_s, Demo},
                                                {u"password"_s, DemoPassword},
                                                {u"isFlash"_s, u"false"_s},
                                                {u"lifeTime"_s, u"60"_s},
                                                {u"senderAddr"_s, u"TESTSMS"_s},
                                                {u"fileSize"_s, QString::number(GoodPacket.size())},
                                                {u"segmentsNumber"_s, u"1"_s}})
                                 .Field(u"PacketID"_s);
    EXPECT_EQ(
        Client.CallResult(
            Chunk, {{u"packetID"_s, PacketID}, {u"chunkData"_s, Base64Of(GoodPacket)}, {u"fileOffset"_s, u"0"_s}}),
        u"OK");

    const std::string Path = DownloadPath(Demo, DemoPassword, PacketID);
    // The same port also answers plain HTTP for the download address.
    httplib::Client Plain("http://127.0.0.1:" + std::to_string(Sandbox.Port()));
    const httplib::Result OverHttp = Plain.Get(Path.c_str());
    const httplib::Result Head = Plain.Head(Path.c_str());
    httplib::Client Secure(Sandbox.BaseUrl().toStdString());
    Secure.set_ca_cert_path(Certificates->CaFile.toStdString());
    Secure.enable_server_certificate_verification(true);
    const httplib::Result OverHttps = Secure.Get(Path.c_str());
    ASSERT_TRUE(OverHttp && Head && OverHttps);
    EXPECT_EQ(OverHttp->status, 200);
    EXPECT_EQ(OverHttps->status, 200);
    // Both schemes serve the same bytes, and HEAD over plain HTTP reports their length.
    EXPECT_EQ(OverHttp->body, OverHttps->body);
    EXPECT_EQ(Head->get_header_value("Content-Length"), std::to_string(OverHttp->body.size()));
    // The inflated statistics start with the single line's number, an empty error and one part.
    EXPECT_EQ(ZlibUncompress(OverHttp->body).left(5), "1;;1;");

    // The services themselves are not served in plain text: such a request is left unanswered and unrecorded.
    const qsizetype Recorded = Sandbox.Requests().size();
    TSoap12TestClient PlainService(u"http://127.0.0.1:"_s + QString::number(Sandbox.Port()), "/FileTransfer.asmx",
                                   Sandbox.PacketNamespace(), Sandbox.PacketNamespace());
    EXPECT_FALSE(
        PlainService.Call(Statistics, {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}, {u"packetID"_s, ZeroID}})
            .Arrived());
    // Recorded was taken just before the call, so any record of it would show up as a larger
    // count.
    EXPECT_EQ(Sandbox.Requests().size(), Recorded);
}

} // namespace

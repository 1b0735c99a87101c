/*
 * Tests TPacketSMSGateway against the sandbox. The gateway uploads a packet file of message lines
 * as compressed data in 64 KiB chunks and later downloads statistics for each message. NewGateway
 * wires the progress callbacks into Starts, Positions and Stops so tests can check progress
 * reports. WritePacket puts each packet in a new numbered file in a temporary folder, and
 * ReadLines reads statistics back split on CR LF. The cases cover chunk borders, refusals before
 * any upload, chunk answers out of turn, stopping, packets still in processing, a Cyrillic login
 * through a proxy, and Enabled.
 */
#include "gateways/PacketSmsGateway.h"

#include "sandbox/ForwardingProxy.h"
#include "sending/SmsErrors.h"
#include "tests/support/SandboxFixture.h"
#include "tests/support/SmsOutcome.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Packet lines as the program writes them: UTF-8 with a byte-order mark, CR LF.
QByteArray PacketText(const QStringList &Lines)
{
    // Every line, the last one included, ends in CR LF after the byte-order mark.
    return "\xEF\xBB\xBF" + Lines.join(u"\r\n"_s).toUtf8() + "\r\n";
}

// The tests expect the gateway's progress maximum and chunk offsets to match this length, so they
// hold only while both produce the same compressed size for the same bytes.
qsizetype CompressedSize(const QByteArray &Data)
{
    // compressBound gives the worst-case size, so the buffer is large enough. compress2 then
    // lowers Size to the length it actually wrote.
    uLongf Size = compressBound(static_cast<uLong>(Data.size()));
    QByteArray Out(static_cast<qsizetype>(Size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(Out.data()), &Size, reinterpret_cast<const Bytef *>(Data.constData()),
              static_cast<uLong>(Data.size()), Z_BEST_COMPRESSION);
    return static_cast<qsizetype>(Size);
}

// Lines of random Latin text, so that the packet hardly compresses.
QStringList RandomLines(int Count, quint32 Seed)
{
    // The fixed seed gives the same lines on every run, so packet sizes and chunk counts are
    // repeatable.
    QRandomGenerator Random(Seed);
    QStringList Lines;
    for (int I = 1; I <= Count; ++I) {
        QString Text;
        for (int J = 0; J < 60; ++J)
            Text += QChar(u'a' + Random.bounded(26));
        // The line format is number;phone;text. For I = 1 the phone is "7900" followed by 1000001,
        // giving "79001000001", then 60 random letters.
        Lines << u"%1;7900%2;%3"_s.arg(I).arg(1000000 + I).arg(Text);
    }
    return Lines;
}

class PacketSmsGatewayTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first so that the sandbox exists before the folder is checked.
        SandboxTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
    }

    std::unique_ptr<TPacketSMSGateway> NewGateway()
    {
        auto Gateway = std::make_unique<TPacketSMSGateway>(Deployment.PacketHost, Deployment.PacketNamespace);
        Gateway->SetUserName(DemoUser());
        Gateway->SetPassword(DemoPassword());
        Gateway->SetAddress(u"TESTSMS"_s);
        // The callbacks capture this, so a gateway must not outlive the fixture.
        Gateway->OnStartProgress = [this](int Max) { Starts << Max; };
        Gateway->OnProgress = [this](int Pos) { Positions << Pos; };
        Gateway->OnStopProgress = [this] { ++Stops; };
        return Gateway;
    }

    QString WritePacket(const QByteArray &Content)
    {
        // Pre-increment gives packet1.txt, packet2.txt and so on, so each write goes to a new
        // file.
        const QString FileName = Folder.filePath(u"packet%1.txt"_s.arg(++FileCount));
        QFile File(FileName);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Content);
        return FileName;
    }

    QStringList ReadLines(const QString &FileName)
    {
        QFile File(FileName);
        if (!File.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece that the trailing CR LF leaves.
        return QString::fromUtf8(File.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
    }

    // Called before a second operation in the same test, so that progress checks see only that
    // operation.
    void ResetProgress()
    {
        Starts.clear();
        Positions.clear();
        Stops = 0;
    }

    QTemporaryDir Folder;
    int FileCount = 0;
    QList<int> Starts;
    QList<int> Positions;
    int Stops = 0;
};

} // namespace

// One packet holds a deliverable line, an undeliverable one and one with a bad number. Its
// statistics must come back with one line per packet line, in packet order.
TEST_F(PacketSmsGatewayTest, APacketGoesUpAndItsStatisticsComeBack)
{
    Sandbox->SetUndeliverable(u"79001112233"_s);
    auto Gateway = NewGateway();
    const QByteArray Content =
        PacketText({u"1;79001234567;Привет, Иван!"_s, u"3;79001112233;Line\\nbreak"_s, u"4;123;bad number"_s});
    QString PacketID;
    // The 24 turns into a lifetime of 24 * 60 minutes and the 3 into the packet's Segments, as the
    // checks below show.
    Gateway->SendRoubleMessagesPacket(WritePacket(Content), false, 24, 3, PacketID);
    ASSERT_FALSE(PacketID.isEmpty());
    // The packet fits in one chunk, so the progress maximum and the only position both equal its
    // compressed size.
    EXPECT_EQ(Starts, QList<int>{int(CompressedSize(Content))});
    EXPECT_EQ(Positions, QList<int>{int(CompressedSize(Content))});
    EXPECT_EQ(Stops, 1);

    const QList<TSandboxPacket> Packets = Sandbox->Packets();
    ASSERT_EQ(Packets.size(), 1);
    EXPECT_EQ(Packets[0].PacketID, PacketID);
    EXPECT_EQ(Packets[0].ChunkOffsets, QList<qint64>{0});
    EXPECT_EQ(Packets[0].Segments, 3);

    ResetProgress();
    const QString Statistics = Folder.filePath(u"stats.txt"_s);
    Gateway->GetMessagesPacketStatistics(Statistics, PacketID);
    const QStringList Lines = ReadLines(Statistics);
    ASSERT_EQ(Lines.size(), 3);
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 2);
    // Statistics lines read number;error;flag;message ID;status. The line with a bad number gets
    // InvalidReceiverAddress and no message ID, which is why only two messages reached the
    // sandbox.
    EXPECT_EQ(Lines[0], u"1;;1;"_s + Messages[0].MessageID + u";Delivered"_s);
    EXPECT_EQ(Lines[1], u"3;;1;"_s + Messages[1].MessageID + u";Undelivered"_s);
    EXPECT_EQ(Lines[2], u"4;InvalidReceiverAddress;0;;"_s);
    EXPECT_EQ(Messages[1].Text, u"Line\nbreak"_s);
    EXPECT_EQ(Messages[0].LifeTimeMinutes, 24 * 60);
    EXPECT_EQ(Stops, 1);
    ASSERT_EQ(Starts.size(), 1);
    ASSERT_FALSE(Positions.isEmpty());
    EXPECT_GT(Starts[0], Positions.last()); // the maximum also counts the header text
}

// Chunks split the compressed data at 65536 bytes. Exactly 65536 bytes make one chunk at offset 0;
// one byte more adds a second chunk at offset 65536.
TEST_F(PacketSmsGatewayTest, ChunksAre64KiBWithTheirOffsets)
{
    auto Gateway = NewGateway();
    // Random bytes do not compress: zlib stores them with a few bytes of framing, so the packet size
    // can be steered to an exact compressed size. The client never looks inside a packet.
    QRandomGenerator Random(11);
    const auto RandomBytes = [&Random](qsizetype Size) {
        QByteArray Data(Size, Qt::Uninitialized);
        for (char &Byte : Data)
            Byte = static_cast<char>(Random.bounded(256));
        return Data;
    };
    // Corrects the length by the miss up to 10 times. If 65536 random bytes compressed to, say,
    // 65547, the next try would use 65536 + 65536 - 65547 = 65525 bytes.
    const auto OfCompressedSize = [&](qsizetype Target) {
        QByteArray Data = RandomBytes(Target);
        for (int Step = 0; Step < 10 && CompressedSize(Data) != Target; ++Step)
            Data = RandomBytes(Data.size() + Target - CompressedSize(Data));
        return Data;
    };
    const QByteArray Exact = OfCompressedSize(65536);
    const QByteArray Over = OfCompressedSize(65537);
    // These assertions stop the test if the correction loop did not reach the exact sizes.
    ASSERT_EQ(CompressedSize(Exact), 65536);
    ASSERT_EQ(CompressedSize(Over), 65537);

    const struct
    {
        const char *Name;
        QByteArray Content;
        QList<qint64> Offsets;
    } Cases[] = {
        {"exactly one chunk", Exact, {0}},
        {"one byte more", Over, {0, 65536}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetProgress();
        QString PacketID;
        Gateway->SendRoubleMessagesPacket(WritePacket(Case.Content), false, 1, 1, PacketID);
        EXPECT_FALSE(PacketID.isEmpty());
        const QList<TSandboxPacket> Packets = Sandbox->Packets();
        ASSERT_FALSE(Packets.isEmpty());
        EXPECT_EQ(Packets.last().ChunkOffsets, Case.Offsets);
        EXPECT_TRUE(Packets.last().Complete);
        const int Size = int(CompressedSize(Case.Content));
        EXPECT_EQ(Positions.last(), Size);
        // There is one progress report per chunk, and the last one reaches the full compressed
        // size.
        EXPECT_EQ(Positions.size(), Case.Offsets.size());
    }
}

// A header refused for an empty packet, a low balance or a wrong password raises a final error,
// clears PacketID and sends no chunk.
TEST_F(PacketSmsGatewayTest, RefusedHeadersUploadNothing)
{
    auto Gateway = NewGateway();
    const QString File = WritePacket(PacketText({u"1;79001234567;Hi"_s}));
    const struct
    {
        const char *Name;
        std::function<void()> Prepare;
        int Segments;
        QString Message;
    } Cases[] = {
        {"empty packet", [] {}, 0, u"Нет сообщений для обработки"_s},
        {"low balance", [this] { Sandbox->SetBalance(DemoUser(), Currency::FromUnits(1)); }, 1,
         u"Недостаточный баланс\r\nПополните баланс и завершите рассылку."_s},
        {"wrong password", [&Gateway] { Gateway->SetPassword(u"wrong"_s); }, 1,
         u"Неправильный логин или пароль\r\nЕсли вы забыли свой пароль, сообщите нам, и мы вам его напомним."_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Prepare's changes are not undone, so the wrong-password case runs with the low balance
        // still set and must still get the password message.
        Case.Prepare();
        // The value "stale" shows that a refusal clears PacketID rather than leaving it as it was.
        QString PacketID = u"stale"_s;
        const TOutcome Got =
            Outcome([&] { Gateway->SendRoubleMessagesPacket(File, false, 1, Case.Segments, PacketID); });
        EXPECT_EQ(Got.Class, u"ESMSFinalFatalException"_s);
        EXPECT_EQ(Got.Message, Case.Message);
        EXPECT_TRUE(PacketID.isEmpty());
    }
    for (const TRecordedRequest &Request : Sandbox->Requests())
        EXPECT_NE(Request.Operation, u"SendPacketChunk"_s);
}

// An "OK" answer to a chunk while more chunks remain is a transfer error. A DatabaseOffline answer
// gives its own message under ESMSFatalException instead.
TEST_F(PacketSmsGatewayTest, AChunkAnsweredOutOfTurnIsATransferError)
{
    auto Gateway = NewGateway();
    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::ResultCode;
    Fault.ResultCode = u"OK"_s; // "done" after the first of two chunks
    Fault.Operation = u"SendPacketChunk"_s;
    Sandbox->InjectFault(Fault);
    QString PacketID;
    const TOutcome Got = Outcome([&] {
        // 1500 lines of random text compress to more than one chunk, so the forced "OK" arrives
        // early.
        Gateway->SendRoubleMessagesPacket(WritePacket(PacketText(RandomLines(1500, 3))), false, 1, 1, PacketID);
    });
    EXPECT_EQ(Got.Class, u"ESMSFinalFatalException"_s);
    EXPECT_EQ(Got.Message, u"Ошибка при передаче сообщений"_s);

    Fault.ResultCode = u"DatabaseOffline"_s;
    Sandbox->InjectFault(Fault);
    const TOutcome Offline = Outcome([&] {
        Gateway->SendRoubleMessagesPacket(WritePacket(PacketText({u"1;79001234567;x"_s})), false, 1, 1, PacketID);
    });
    EXPECT_EQ(Offline.Class, u"ESMSFatalException"_s);
    EXPECT_EQ(Offline.Message, u"Сервер базы данных недоступен"_s);
}

// A stop during upload ends it without an exception and clears PacketID. A stop during download
// writes no file. The next operation ignores the earlier stop.
TEST_F(PacketSmsGatewayTest, AStopEndsAnUploadQuietlyAndADownloadWithoutAFile)
{
    auto Gateway = NewGateway();
    TPacketSMSGateway *Raw = Gateway.get();
    // The callback stops its own gateway at the first progress report, which comes after the first
    // chunk.
    Gateway->OnProgress = [Raw](int) { Raw->StopMessagesProcessing(); };
    QString PacketID = u"stale"_s;
    Gateway->SendRoubleMessagesPacket(WritePacket(PacketText(RandomLines(3000, 5))), false, 1, 1, PacketID);
    EXPECT_TRUE(PacketID.isEmpty());
    ASSERT_EQ(Sandbox->Packets().size(), 1);
    EXPECT_EQ(Sandbox->Packets()[0].ChunkOffsets.size(), 1); // the second chunk never left

    // The stop request is forgotten once the operation is over.
    Gateway->OnProgress = nullptr;
    Gateway->SendRoubleMessagesPacket(WritePacket(PacketText(RandomLines(3000, 9))), false, 1, 100, PacketID);
    ASSERT_FALSE(PacketID.isEmpty());

    Gateway->OnProgress = [Raw](int) { Raw->StopMessagesProcessing(); };
    const QString Statistics = Folder.filePath(u"stopped.txt"_s);
    Gateway->GetMessagesPacketStatistics(Statistics, PacketID);
    EXPECT_FALSE(QFile::exists(Statistics));
}

// With a processing delay of one hour the packet is never finished, so its statistics are refused
// before any download.
TEST_F(PacketSmsGatewayTest, StatisticsOfAPacketInProcessingAreNotDownloaded)
{
    TSandboxOptions Options;
    Options.PacketProcessingDelay = std::chrono::hours(1);
    StartSandbox(Options);
    auto Gateway = NewGateway();
    QString PacketID;
    Gateway->SendRoubleMessagesPacket(WritePacket(PacketText({u"1;79001234567;Hi"_s})), false, 1, 1, PacketID);
    // Clearing the requests leaves only those of the statistics call for the check below.
    Sandbox->ClearRequests();
    const QString Statistics = Folder.filePath(u"stats.txt"_s);
    const TOutcome Got = Outcome([&] { Gateway->GetMessagesPacketStatistics(Statistics, PacketID); });
    EXPECT_EQ(Got.Class, u"ESMSFinalFatalException"_s);
    EXPECT_EQ(Got.Message, u"Не все сообщения еще обработаны\r\nПожалуйста, попробуйте позже."_s);
    EXPECT_FALSE(QFile::exists(Statistics));
    for (const TRecordedRequest &Request : Sandbox->Requests())
        EXPECT_NE(Request.Path, u"/DownloadFile.ashx"_s);
}

// A login with Cyrillic letters and "&" must reach the statistics download, sent as a GET through
// the proxy.
TEST_F(PacketSmsGatewayTest, ACyrillicLoginReachesTheDownloadThroughTheProxy)
{
    TSandboxAccount Account;
    Account.UserName = u"Иван&Co"_s;
    Account.Password = u"пароль 1"_s;
    Account.Balance = Currency::FromInteger(100);
    Account.Tariff = Currency::FromInteger(1);
    Account.PacketsEnabled = true;
    Sandbox->AddAccount(Account);
    TForwardingProxy Proxy;
    ASSERT_TRUE(Proxy.Start());

    auto Gateway = NewGateway();
    Gateway->SetUserName(Account.UserName);
    Gateway->SetPassword(Account.Password);
    Gateway->SetProxy(Proxy.Address());
    QString PacketID;
    Gateway->SendRoubleMessagesPacket(WritePacket(PacketText({u"7;79001234567;Hi"_s})), false, 1, 1, PacketID);
    const QString Statistics = Folder.filePath(u"stats.txt"_s);
    Gateway->GetMessagesPacketStatistics(Statistics, PacketID);
    const QStringList Lines = ReadLines(Statistics);
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines[0].startsWith(u"7;;1;"_s));

    bool DownloadViaProxy = false;
    for (const TForwardingProxy::TEntry &Entry : Proxy.Entries()) {
        // In the query the login must appear exactly as these escaped bytes, with "&" written as
        // %26 so that it does not end the UserName parameter.
        if (Entry.Method == "GET" && Entry.Target.contains("/DownloadFile.ashx?UserName=%C8%E2%E0%ED%26Co&Password="))
            DownloadViaProxy = true;
    }
    EXPECT_TRUE(DownloadViaProxy);
}

TEST_F(PacketSmsGatewayTest, EnabledMeansTheServiceAnswers)
{
    auto Gateway = NewGateway();
    EXPECT_TRUE(Gateway->Enabled());
    Gateway->SetPassword(u"wrong"_s);
    EXPECT_TRUE(Gateway->Enabled()); // an answer, even a refusal, means the service is there

    // With packets disabled for the account, Enabled is false even though the login is right.
    Sandbox->SetPacketsEnabled(DemoUser(), false);
    Gateway->SetPassword(DemoPassword());
    EXPECT_FALSE(Gateway->Enabled());

    // With the sandbox stopped, Enabled is false and sending raises the non-final
    // ESMSFatalException.
    Sandbox->Stop();
    EXPECT_FALSE(Gateway->Enabled());
    QString PacketID;
    const TOutcome Got = Outcome([&] {
        Gateway->SendRoubleMessagesPacket(WritePacket(PacketText({u"1;79001234567;x"_s})), false, 1, 1, PacketID);
    });
    EXPECT_EQ(Got.Class, u"ESMSFatalException"_s);
    EXPECT_EQ(Got.Message, u"Невозможно подключиться к СМС шлюзу"_s);
}

// A login of only a space is refused before any request, for both upload and statistics. That is
// why the packet content "x" never matters.
TEST_F(PacketSmsGatewayTest, ABlankLoginIsRefusedBeforeAnyTraffic)
{
    auto Gateway = NewGateway();
    Gateway->SetUserName(u" "_s);
    QString PacketID;
    const TOutcome Got = Outcome([&] { Gateway->SendRoubleMessagesPacket(WritePacket("x"), false, 1, 1, PacketID); });
    EXPECT_EQ(Got.Message, u"Пустой логин\r\nЕсли у вас нет логина, зарегистрируйтесь."_s);
    EXPECT_EQ(Outcome([&] { Gateway->GetMessagesPacketStatistics(Folder.filePath(u"s"_s), u"x"_s); }).Class,
              u"ESMSFinalFatalException"_s);
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
}

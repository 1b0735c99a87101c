/*
 * Tests the packet route of TSender against a sandbox gateway: a file of messages uploaded as one
 * packet in chunks, statistics written back to a file, stops from a progress callback, and the
 * cases where the route is absent. SetUp enables packets and a large balance for the demo user and
 * writes a one-line packet. Helpers write packet files, pull fields out of the last packet header
 * the sandbox recorded, and build progress callbacks that append to a TProgressLog. The sandbox's
 * recorded requests and packets show what actually reached the operator, so most checks read them
 * after each call.
 */
#include "gateways/XmlText.h"
#include "sending/Sender.h"
#include "sending/SmsErrors.h"
#include "tests/sending/FileTestSupport.h"
#include "tests/support/SandboxFixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// A modem on a port that does not exist: connecting fails at once, and the route is the modem's.
TGSMModemProperties MissingModem()
{
    TGSMModemProperties Properties;
    Properties.ComPort = u"/nonexistent/ttyPelicast0"_s;
    return Properties;
}

// Packet lines as the program writes them: UTF-8 with a byte-order mark, CR LF.
QByteArray PacketText(const QStringList &Lines)
{
    // Every line, the last included, ends with CR LF.
    return "\xEF\xBB\xBF" + Lines.join(u"\r\n"_s).toUtf8() + "\r\n";
}

// Lines of random Latin text, so that the packet hardly compresses and takes several chunks.
QStringList RandomLines(int Count)
{
    // A fixed seed gives the same lines on every run, so packet sizes and chunk counts repeat.
    QRandomGenerator Random(20240601);
    QStringList Lines;
    for (int I = 1; I <= Count; ++I) {
        QString Text;
        for (int J = 0; J < 60; ++J)
            Text += QChar(u'a' + Random.bounded(26));
        Lines << u"%1;7900%2;%3"_s.arg(I).arg(1000000 + I).arg(Text);
    }
    return Lines;
}

// What the progress callbacks of one call saw.
struct TProgressLog
{
    // The Max that each start callback received.
    QList<int> Starts;
    // Each position passed to the progress callback, in order.
    QList<int> Positions;
    int Stops = 0;

    // True only when no callback of any kind fired.
    bool Empty() const { return Starts.isEmpty() && Positions.isEmpty() && Stops == 0; }
};

class SenderPacketTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // Packets must be enabled for the account, or the route reports itself disabled.
        Sandbox->SetPacketsEnabled(DemoUser(), true);
        // Enough for the large packets announced here.
        Sandbox->SetBalance(DemoUser(), Currency::FromInteger(1'000'000));
        ASSERT_TRUE(Folder.isValid());
        SmallPacket = WritePacket(u"small.txt"_s, {u"1;79001234567;Привет"_s});
    }

    // The password can be overridden so that a case can log in with a wrong one.
    void InitializeGateway(TSender &Sender, const QString &Password = DemoPassword())
    {
        TSMSGatewayProperties Properties;
        Properties.UserName = DemoUser();
        Properties.Password = Password;
        Properties.Address = u"TESTSMS"_s;
        Sender.Initialize(Properties);
    }

    QString WritePacket(const QString &Name, const QStringList &Lines)
    {
        const QString FileName = Folder.filePath(Name);
        EXPECT_TRUE(WriteBytes(FileName, PacketText(Lines)));
        return FileName;
    }

    // A value of the last packet header the operator received.
    QString HeaderValue(const QString &Name) const
    {
        // Each matching request overwrites Body, so the header of the last upload wins.
        QString Body;
        for (const TRecordedRequest &Request : Sandbox->Requests()) {
            if (Request.Operation == u"SendRoublePacketHeader"_s)
                Body = QString::fromUtf8(Request.Body);
        }
        return ExtractBetween(Body, u'<' + Name + u'>', u"</"_s + Name + u'>');
    }

    // The lambdas capture the log by reference, so the log must outlive every call that can fire
    // them.
    static TStartProgressEvent Starts(TProgressLog &Log)
    {
        return [&Log](int Max) { Log.Starts << Max; };
    }
    static TProgressEvent Positions(TProgressLog &Log)
    {
        return [&Log](int Pos) { Log.Positions << Pos; };
    }
    static TStopProgressEvent Stops(TProgressLog &Log)
    {
        return [&Log] { ++Log.Stops; };
    }

    QTemporaryDir Folder;
    QString SmallPacket;
};

} // namespace

TEST_F(SenderPacketTest, TheOverloadsPassFlashLifeTimeAndThePacketID)
{
    // The sandbox refuses flash packets with this message, raised as ESMSFinalFatalException.
    const QString FlashRefused = u"Флэш-СМС не поддерживаются"_s;
    using TCall = std::function<void(TSender &, const QString &File, QString &PacketID)>;
    const struct
    {
        const char *Name;
        TCall Call;
        // The values the header must carry: lifetime arguments of 1, 2 and 3 appear as 60, 120 and
        // 180 minutes, and 0, -5 or none give 10080, which is 7 × 24 × 60.
        QString IsFlash;
        QString LifeTimeMinutes;
        bool ReturnsID;
        QString Error; // empty: the packet is taken
    } Cases[] = {
        {"all arguments",
         [](TSender &S, const QString &F, QString &ID) { S.SendRoubleMessagesPacket(F, false, 2, 1, ID, {}, {}, {}); },
         u"false"_s,
         u"120"_s,
         true,
         {}},
        {"lifetime 0",
         [](TSender &S, const QString &F, QString &ID) { S.SendRoubleMessagesPacket(F, false, 0, 1, ID, {}, {}, {}); },
         u"false"_s,
         u"10080"_s,
         true,
         {}},
        {"lifetime -5",
         [](TSender &S, const QString &F, QString &ID) { S.SendRoubleMessagesPacket(F, false, -5, 1, ID, {}, {}, {}); },
         u"false"_s,
         u"10080"_s,
         true,
         {}},
        {"flash",
         [](TSender &S, const QString &F, QString &ID) { S.SendRoubleMessagesPacket(F, true, 1, 1, ID, {}, {}, {}); },
         u"true"_s, u"60"_s, false, FlashRefused},
        {"lifetime only",
         [](TSender &S, const QString &F, QString &ID) { S.SendRoubleMessagesPacket(F, 3, 1, ID, {}, {}, {}); },
         u"false"_s,
         u"180"_s,
         true,
         {}},
        {"flash only",
         [](TSender &S, const QString &F, QString &ID) { S.SendRoubleMessagesPacket(F, true, 1, ID, {}, {}, {}); },
         u"true"_s, u"10080"_s, false, FlashRefused},
        {"segments and identifier",
         [](TSender &S, const QString &F, QString &ID) { S.SendRoubleMessagesPacket(F, 1, ID, {}, {}, {}); },
         u"false"_s,
         u"10080"_s,
         true,
         {}},
        {"segments and callbacks",
         [](TSender &S, const QString &F, QString &) { S.SendRoubleMessagesPacket(F, 1, {}, {}, {}); },
         u"false"_s,
         u"10080"_s,
         false,
         {}},
        {"segments only",
         [](TSender &S, const QString &F, QString &) { S.SendRoubleMessagesPacket(F, 1); },
         u"false"_s,
         u"10080"_s,
         false,
         {}},
    };
    // One sender serves all cases; clearing requests each time means HeaderValue reads the header
    // of this case only.
    TSender Sender(Deployment);
    InitializeGateway(Sender);
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Sandbox->ClearRequests();
        const qsizetype Before = Sandbox->Packets().size();
        QString PacketID = u"old"_s;
        QString Error;
        // Only ESMSFinalFatalException is caught, so any other exception fails the test.
        try {
            Case.Call(Sender, SmallPacket, PacketID);
        } catch (const ESMSFinalFatalException &Raised) {
            Error = Raised.Message();
        }
        EXPECT_EQ(Error, Case.Error);
        EXPECT_EQ(HeaderValue(u"isFlash"_s), Case.IsFlash);
        EXPECT_EQ(HeaderValue(u"lifeTime"_s), Case.LifeTimeMinutes);
        EXPECT_EQ(HeaderValue(u"segmentsNumber"_s), u"1"_s);
        const QList<TSandboxPacket> Packets = Sandbox->Packets();
        if (Case.Error.isEmpty()) {
            ASSERT_EQ(Packets.size(), Before + 1);
            EXPECT_TRUE(Packets.back().Complete);
        } else {
            EXPECT_EQ(Packets.size(), Before);
        }
        // Three outcomes: a taken packet hands back its ID, a refused one clears it, and overloads
        // without an ID argument leave it untouched.
        if (Case.ReturnsID)
            EXPECT_EQ(PacketID, Packets.back().PacketID);
        else if (!Case.Error.isEmpty())
            EXPECT_TRUE(PacketID.isEmpty());
        else
            EXPECT_EQ(PacketID, u"old"_s); // discarded by the overload, not handed back
    }
}

TEST_F(SenderPacketTest, ProgressCallbacksServeTheirOwnCallOnly)
{
    // 4000 random lines make a file above 2 × 65536 bytes, so the upload needs at least three
    // chunks.
    const QString Big = WritePacket(u"big.txt"_s, RandomLines(4000));
    TSender Sender(Deployment);
    InitializeGateway(Sender);
    TProgressLog First;
    QList<qint64> ReceivedAtProgress;
    QString PacketID;
    Sender.SendRoubleMessagesPacket(
        Big, 4000, PacketID, Starts(First),
        [&](int Pos) {
            First.Positions << Pos;
            ReceivedAtProgress << Sandbox->Packets().back().Received;
        },
        Stops(First));
    const QList<TSandboxPacket> Packets = Sandbox->Packets();
    ASSERT_EQ(Packets.size(), 1);
    const int Size = int(Packets[0].FileSize);
    ASSERT_GT(Size, 2 * 65536) << "the packet should take three chunks or more";
    // Positions are every 65536-byte boundary below the size, then the size itself; for a size of
    // 300000 that gives 65536, 131072, 196608, 262144 and 300000.
    QList<int> Expected;
    for (int End = 65536; End < Size; End += 65536)
        Expected << End;
    Expected << Size;
    EXPECT_EQ(First.Starts, QList<int>{Size});
    EXPECT_EQ(First.Positions, Expected);
    // Each position is reported once its chunk is in, while the call runs.
    EXPECT_EQ(ReceivedAtProgress, QList<qint64>(Expected.begin(), Expected.end()));
    EXPECT_EQ(First.Stops, 1);
    EXPECT_EQ(PacketID, Packets[0].PacketID);

    // A later call without callbacks reaches none of the first call's, nor does a statistics request.
    const TProgressLog Seen = First;
    Sender.SendRoubleMessagesPacket(Big, 4000);
    const QString Statistics = Folder.filePath(u"statistics.txt"_s);
    Sender.GetMessagesPacketStatistics(Statistics, PacketID, {}, {}, {});
    EXPECT_TRUE(QFile::exists(Statistics));
    EXPECT_EQ(Sandbox->Packets().size(), 2);
    EXPECT_EQ(First.Starts, Seen.Starts);
    EXPECT_EQ(First.Positions, Seen.Positions);
    EXPECT_EQ(First.Stops, Seen.Stops);

    // Nor after a call that raised.
    TProgressLog Failed;
    // A fault on the header request makes that call raise ESMSFatalException after its start
    // callback has already fired once.
    TSandboxFault Fault;
    Fault.ResultCode = u"DatabaseOffline"_s;
    Fault.Operation = u"SendRoublePacketHeader"_s;
    Sandbox->InjectFault(Fault);
    EXPECT_THROW(Sender.SendRoubleMessagesPacket(SmallPacket, 1, Starts(Failed), Positions(Failed), Stops(Failed)),
                 ESMSFatalException);
    EXPECT_EQ(Failed.Starts.size(), 1);
    const TProgressLog FailedSeen = Failed;
    Sender.SendRoubleMessagesPacket(SmallPacket, 1);
    EXPECT_EQ(Failed.Starts, FailedSeen.Starts);
    EXPECT_EQ(Failed.Positions, FailedSeen.Positions);
    EXPECT_EQ(Failed.Stops, FailedSeen.Stops);
}

TEST_F(SenderPacketTest, AStopFromAProgressCallbackEndsTheUploadQuietly)
{
    const QString Big = WritePacket(u"big.txt"_s, RandomLines(4000));
    enum class TWhere
    {
        AtStart,      // before the header
        AtFirstChunk, // after the first of three chunks
    };
    const struct
    {
        const char *Name;
        TWhere Where;
        QList<qint64> ChunkOffsets; // of the stopped packet; none: no header was sent
    } Cases[] = {{"at start", TWhere::AtStart, {}}, {"at the first chunk", TWhere::AtFirstChunk, {0}}};
    TSender Sender(Deployment);
    InitializeGateway(Sender);
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const qsizetype Before = Sandbox->Packets().size();
        TProgressLog Log;
        QString PacketID = u"old"_s;
        // A stopped upload raises nothing, clears the packet ID and never calls the stop callback.
        EXPECT_NO_THROW(Sender.SendRoubleMessagesPacket(
            Big, 4000, PacketID,
            [&](int Max) {
                Log.Starts << Max;
                if (Case.Where == TWhere::AtStart)
                    Sender.StopMessagesProcessing();
            },
            [&](int Pos) {
                Log.Positions << Pos;
                if (Case.Where == TWhere::AtFirstChunk)
                    Sender.StopMessagesProcessing();
            },
            Stops(Log)));
        EXPECT_TRUE(PacketID.isEmpty());
        EXPECT_EQ(Log.Stops, 0);
        const QList<TSandboxPacket> Packets = Sandbox->Packets();
        if (Case.ChunkOffsets.isEmpty()) {
            EXPECT_EQ(Packets.size(), Before);
        } else {
            ASSERT_EQ(Packets.size(), Before + 1);
            EXPECT_EQ(Packets.back().ChunkOffsets, Case.ChunkOffsets);
            EXPECT_FALSE(Packets.back().Complete);
        }
        // The stop served that upload only: the next one goes through whole.
        Sender.SendRoubleMessagesPacket(Big, 4000, PacketID, {}, {}, {});
        ASSERT_FALSE(PacketID.isEmpty());
        EXPECT_TRUE(Sandbox->Packets().back().Complete);
        EXPECT_EQ(Sandbox->Packets().back().PacketID, PacketID);
    }
    // A stop while nothing runs is forgotten.
    Sender.StopMessagesProcessing();
    QString PacketID;
    Sender.SendRoubleMessagesPacket(SmallPacket, 1, PacketID, {}, {}, {});
    EXPECT_FALSE(PacketID.isEmpty());
}

TEST_F(SenderPacketTest, StatisticsAreWrittenToTheFile)
{
    // The second line writes a backslash and n, which reach the sandbox as a real line break.
    const QString Packet = WritePacket(u"packet.txt"_s, {u"1;79001234567;Раз"_s, u"7;79001234568;Два\\nстроки"_s});
    TSender Sender(Deployment);
    InitializeGateway(Sender);
    QString PacketID;
    Sender.SendRoubleMessagesPacket(Packet, 2, PacketID, {}, {}, {});
    ASSERT_FALSE(PacketID.isEmpty());
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[1].Text, u"Два\nстроки"_s);

    const QString Statistics = Folder.filePath(u"statistics.txt"_s);
    TProgressLog Log;
    Sender.GetMessagesPacketStatistics(Statistics, PacketID, Starts(Log), Positions(Log), Stops(Log));
    // Each statistics line has five fields: the message number from the packet line, an empty
    // error code for a sent message, "1", and the sandbox's message ID; the fifth field is not
    // checked.
    const QStringList Lines = QString::fromUtf8(ReadBytes(Statistics)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 2);
    const QString Numbers[] = {u"1"_s, u"7"_s};
    for (int I = 0; I < 2; ++I) {
        const QStringList Fields = Lines[I].split(u';');
        ASSERT_EQ(Fields.size(), 5) << Lines[I].toStdString();
        EXPECT_EQ(Fields[0], Numbers[I]);
        EXPECT_EQ(Fields[1], QString()); // sent: no error code
        EXPECT_EQ(Fields[2], u"1"_s);
        EXPECT_EQ(Fields[3], Messages[I].MessageID);
    }
    // Statistics run their own start, progress and stop callbacks just as an upload does.
    EXPECT_EQ(Log.Starts.size(), 1);
    EXPECT_FALSE(Log.Positions.isEmpty());
    EXPECT_EQ(Log.Stops, 1);
}

TEST_F(SenderPacketTest, TheModemAndNoSenderHaveNoPacketRoute)
{
    const struct
    {
        const char *Name;
        bool Modem;
    } Cases[] = {{"no sender", false}, {"modem", true}};
    // Without a sender, and on the modem route, every packet call returns quietly: no request is
    // made, no file is written and no callback fires.
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSender Sender(Deployment);
        if (Case.Modem) {
            try {
                // The missing port makes Initialize fail, yet the sender type is already set to
                // the modem.
                Sender.Initialize(MissingModem());
            } catch (const Exception &) {
                // The port does not exist: the route is the modem's all the same.
            }
            ASSERT_EQ(Sender.SenderType(), TSenderType::stGSMModem);
        }
        Sandbox->ClearRequests();
        TProgressLog Log;
        QString PacketID = u"old"_s;
        EXPECT_NO_THROW(
            Sender.SendRoubleMessagesPacket(SmallPacket, 1, PacketID, Starts(Log), Positions(Log), Stops(Log)));
        EXPECT_TRUE(PacketID.isEmpty());
        const QString Statistics = Folder.filePath(u"statistics.txt"_s);
        EXPECT_NO_THROW(Sender.GetMessagesPacketStatistics(Statistics, u"00000000-0000-0000-0000-000000000001"_s,
                                                           Starts(Log), Positions(Log), Stops(Log)));
        EXPECT_NO_THROW(Sender.StopMessagesProcessing());
        EXPECT_FALSE(Sender.SendMessagesPacketEnabled());
        EXPECT_FALSE(QFile::exists(Statistics));
        EXPECT_TRUE(Log.Empty());
        EXPECT_TRUE(Sandbox->Requests().isEmpty());
        EXPECT_TRUE(Sandbox->Packets().isEmpty());
        // Supported names the route a sender type would have, whatever this one is now.
        EXPECT_TRUE(Sender.PacketSendingSupported(TSenderType::stSMSGateway));
        EXPECT_FALSE(Sender.PacketSendingSupported(TSenderType::stGSMModem));
        EXPECT_FALSE(Sender.PacketSendingSupported(TSenderType::stUnknown));
    }
}

TEST_F(SenderPacketTest, ADeploymentWithoutAPacketServiceHasNoPacketRoute)
{
    // With no packet host the gateway route loses packets too: no packet gateway exists and
    // uploads do nothing.
    Deployment.PacketHost.clear();
    TSender Sender(Deployment);
    InitializeGateway(Sender);
    Sandbox->ClearRequests();
    EXPECT_FALSE(Sender.PacketSendingSupported(TSenderType::stSMSGateway));
    EXPECT_FALSE(Sender.SendMessagesPacketEnabled());
    EXPECT_EQ(Sender.PacketSMSGateway(), nullptr);
    QString PacketID = u"old"_s;
    EXPECT_NO_THROW(Sender.SendRoubleMessagesPacket(SmallPacket, 1, PacketID, {}, {}, {}));
    EXPECT_TRUE(PacketID.isEmpty());
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
    EXPECT_TRUE(Sandbox->Packets().isEmpty());
}

TEST_F(SenderPacketTest, PacketSendingIsEnabledWhenTheServiceAnswersTheAccount)
{
    // The route is enabled when the packet service answers for the account, not only when the
    // login succeeds.
    const struct
    {
        const char *Name;
        std::function<void(TSender &)> Prepare;
        bool Enabled;
    } Cases[] = {
        {"account with packets", [](TSender &) {}, true},
        {"account without packets", [this](TSender &) { Sandbox->SetPacketsEnabled(DemoUser(), false); }, false},
        // The service answers, if only that the password is wrong.
        {"wrong password", [this](TSender &S) { InitializeGateway(S, u"wrong"_s); }, true},
        {"service unreachable", [this](TSender &) { Sandbox->Stop(); }, false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSender Sender(Deployment);
        InitializeGateway(Sender);
        // Prepare runs after the gateway is set up, so the wrong-password case logs in again over
        // the first login.
        Case.Prepare(Sender);
        EXPECT_TRUE(Sender.PacketSendingSupported(TSenderType::stSMSGateway));
        EXPECT_EQ(Sender.SendMessagesPacketEnabled(), Case.Enabled);
        // The sandbox is shared across cases, so packets are enabled again for the next one; the
        // unreachable case comes last because the loop never restarts a stopped sandbox.
        Sandbox->SetPacketsEnabled(DemoUser(), true);
    }
}

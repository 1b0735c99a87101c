/*
 * Drives TSender through a modem simulator on a pseudo device and checks what the simulator
 * decoded and the replies it sent back. SetUp starts the simulator, points the modem properties at
 * its device and writes the modem log into a temporary folder. The tests cover a long message
 * split into parts, the operator-only services that report nothing on this route, a modem that
 * stops answering and is reconnected, and a CMS error 500 handled by the severity that the file
 * run is given. Tests queue replies on the simulator before sending and read its records
 * afterwards.
 */
#include "core/Folders.h"
#include "modem/ModemConnection.h"
#include "sandbox/ModemSimulator.h"
#include "sending/Sender.h"
#include "sending/SmsErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Waits short enough for tests, long enough for a busy machine.
TModemConnectionTiming FastTiming()
{
    // A zero part delay sends the parts of one message back to back.
    TModemConnectionTiming Timing;
    Timing.Driver.PartDelayMs = 0;
    Timing.Driver.CmgsTimeoutMs = 1000;
    Timing.Driver.PduTimeoutMs = 1000;
    Timing.CommandTimeoutMs = 1000;
    Timing.OpenSettleMs = 10;
    Timing.ReconnectDelayMs = 50;
    return Timing;
}

class SenderModemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, and the simulator's error text is
        // printed.
        ASSERT_TRUE(Modem.Start()) << Modem.ErrorText().toStdString();
        ASSERT_TRUE(Folder.isValid());
        Properties.ComPort = Modem.DeviceName();
        Properties.LogFileName = Folder.filePath(u"modem.log"_s);
    }

    // Joins the part texts in the order the simulator recorded them, so a split message can be
    // compared with the text that was sent.
    QString Joined(const QList<TDecodedSms> &Parts) const
    {
        QString Text;
        for (const TDecodedSms &Part : Parts)
            Text += Part.Text;
        return Text;
    }

    TModemSimulator Modem;
    QTemporaryDir Folder;
    TDeployment Deployment;
    TGSMModemProperties Properties;
};

} // namespace

TEST_F(SenderModemTest, SendsLongMessagesThroughTheModem)
{
    TSender Sender(Deployment, FastTiming());
    Sender.Initialize(Properties);
    EXPECT_EQ(Sender.SenderType(), TSenderType::stGSMModem);
    EXPECT_EQ(Sender.GSMModemComPort(), Modem.DeviceName());

    // 106 characters: more than the 70 one UCS2 message holds, and split 67 + 39 under the usual
    // 67 per concatenated part.
    const QString Text = QString(100, u'ж') + u" конец"_s; // UCS2, two parts
    int SentCount = 0;
    // Set beforehand so the check below shows the call cleared it; the modem route returns no
    // message IDs.
    QString MessageIds = u"stale"_s;
    Sender.SendRoubleMessage(Text, u"+79001234567"_s, SentCount, MessageIds);
    EXPECT_EQ(SentCount, 2);
    EXPECT_TRUE(MessageIds.isEmpty());
    const QList<TDecodedSms> Parts = Modem.Messages();
    ASSERT_EQ(Parts.size(), 2);
    EXPECT_EQ(Joined(Parts), Text);
    EXPECT_EQ(Parts[0].Number, u"+79001234567"_s);
    // A shared concatenation reference is what lets the phone rejoin the two parts.
    EXPECT_EQ(Parts[0].Reference, Parts[1].Reference);
    EXPECT_EQ(Parts[0].ValidityPeriod, 0xAD); // the default lifetime of a week

    // The operator's services are not there on the modem route.
    EXPECT_EQ(Sender.GetRoubleBalance(), Currency::NotAvailable());
    EXPECT_EQ(Sender.GetTariff(), Currency::NotAvailable());
    EXPECT_FALSE(Sender.GetMessageStatus(u"1"_s));
    EXPECT_FALSE(Sender.SendMessagesPacketEnabled());

    // Finalize resets the type and port, while the log file stays and still holds the line for
    // opening the port.
    Sender.Finalize();
    EXPECT_EQ(Sender.SenderType(), TSenderType::stUnknown);
    EXPECT_EQ(Sender.GSMModemComPort(), QString());
    QFile Log(Properties.LogFileName);
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
    const QByteArray Opening = "Opening Com port " + Modem.DeviceName().toUtf8();
    EXPECT_TRUE(Log.readAll().contains(Opening));
}

TEST_F(SenderModemTest, ASilentModemIsReconnectedAndTheMessageCountsAsFailed)
{
    TSender Sender(Deployment, FastTiming());
    Sender.Initialize(Properties);
    // Counted before the failure, so a larger count later shows the port was probed again.
    const qsizetype CommandsBefore = Modem.Commands().count(u"AT"_s);
    Modem.QueueSendReplies({TModemSendReply::NoAnswer});
    int SentCount = 0;
    // Handlers are tried in order, so either of the first two exception types fails the test
    // before the general ESMSException handler can take it.
    try {
        Sender.SendRoubleMessage(u"Hello"_s, u"+79001234567"_s, SentCount);
        FAIL() << "a silent modem cannot send";
    } catch (const ESMSNotResponding &) {
        FAIL() << "the sender must not let ESMSNotResponding out";
    } catch (const ESMSFatalException &) {
        FAIL() << "a silent modem fails the one message only";
    } catch (const ESMSException &) {
    }
    // Reconnected: the port was opened and probed again, and the next message goes out.
    EXPECT_GT(Modem.Commands().count(u"AT"_s), CommandsBefore);
    // The reconnect leaves the sender usable: the next message goes out and SentCount reports one.
    Sender.SendRoubleMessage(u"Again"_s, u"+79001234567"_s, SentCount);
    EXPECT_EQ(SentCount, 1);
    EXPECT_EQ(Modem.Messages().last().Text, u"Again"_s);
}

TEST_F(SenderModemTest, Error500WeighsAsTheRunSays)
{
    // Each case runs a two-line file whose first send gets CMS error 500, with the severity passed
    // to the run.
    const struct
    {
        int Severity;
        QStringList Sent; // texts that reached the modem and were accepted
        bool FileStopped;
    } Cases[] = {
        {0, {u"two"_s}, false},           // a failed message, the next goes on
        {1, {u"one"_s, u"two"_s}, false}, // retried after a reconnect, then sent
        {2, {}, true},                    // the file stops at that line
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Severity);
        // Each case points XDG_DATA_HOME at its own temporary folder and recomputes folders, so
        // its journals and files stay apart from the other cases; both are restored at the end of
        // the case.
        QTemporaryDir Home;
        qputenv("XDG_DATA_HOME", Home.path().toUtf8());
        ComputeFolders();
        const QString In = Home.filePath(u"in"_s);
        QDir().mkpath(In);
        QFile Input(In + u"/m.txt"_s);
        ASSERT_TRUE(Input.open(QIODevice::WriteOnly));
        Input.write("+79001234567;one\r\n+79001234568;two\r\n");
        Input.close();

        // Clearing the records lets this case see only its own messages; the single queued reply
        // meets the first send, and later sends are accepted.
        Modem.ClearRecords();
        Modem.QueueSendReplies({TModemSendReply::CmsError500});
        TSender Sender(Deployment, FastTiming());
        Sender.Initialize(Properties);
        QStringList Log;
        // Log lines are collected so that a failed expectation prints the run's log.
        Sender.SendMessagesFromFiles(In, QString(), true, 0, 1, 0, Case.Severity,
                                     [&Log](const QString &Line) { Log << Line; });
        Sender.Finalize();
        QStringList Accepted;
        // The simulator also records the send refused with error 500, so only accepted parts are
        // counted.
        for (const TDecodedSms &Part : Modem.Messages()) {
            if (Part.Reply == TModemSendReply::Accept)
                Accepted << Part.Text;
        }
        EXPECT_EQ(Accepted, Case.Sent) << Log.join(u'\n').toStdString();
        // A file processed to its end is gone; a stopped file stays where it was.
        EXPECT_EQ(QFile::exists(Input.fileName()), Case.FileStopped);
        qunsetenv("XDG_DATA_HOME");
        ComputeFolders();
    }
}

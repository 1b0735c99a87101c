/*
 * Checks TSender against the operator sandbox set up by SandboxTest. An uninitialized sender
 * answers with neutral values and sends nothing. Text and phone are validated before any request
 * goes out. The gateway route sends with a default life time, and Reinitialize keeps the route. A
 * modem route that cannot connect raises a final fatal error. Each test builds its own TSender
 * over the fixture's Deployment and reads the sandbox's recorded requests and messages to see what
 * actually reached the operator.
 */
#include "sending/Sender.h"

#include "sending/SmsErrors.h"
#include "tests/support/SandboxFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class SenderTest : public SandboxTest
{
protected:
    // Selects the SMS gateway route with the sandbox's demo credentials and TESTSMS as the sender
    // address; the gateway tests depend on this call to get SenderType stSMSGateway.
    void InitializeGateway(TSender &Sender)
    {
        TSMSGatewayProperties Properties;
        Properties.UserName = DemoUser();
        Properties.Password = DemoPassword();
        Properties.Address = u"TESTSMS"_s;
        Sender.Initialize(Properties);
    }
};

} // namespace

TEST_F(SenderTest, ANewSenderDoesNothingAndRaisesNothing)
{
    TSender Sender(Deployment);
    EXPECT_EQ(Sender.SenderType(), TSenderType::stUnknown);
    EXPECT_EQ(Sender.GetRoubleBalance(), Currency::NotAvailable());
    EXPECT_EQ(Sender.GetTariff(), Currency::NotAvailable());
    EXPECT_FALSE(Sender.GetMessageStatus(u"1"_s));
    int SentCount = 42;
    QString MessageIds = u"old"_s;
    // With no route chosen, the send neither validates nor raises: blank text and a malformed
    // phone pass silently, SentCount keeps its old value, yet MessageIds is emptied.
    Sender.SendRoubleMessage(u"  "_s, u"bad"_s, SentCount, MessageIds);
    EXPECT_EQ(SentCount, 42);
    EXPECT_TRUE(MessageIds.isEmpty());
    // An uninitialized sender echoes the error code back unchanged, whereas the gateway route
    // translates known codes.
    EXPECT_EQ(Sender.GetErrorMsg(u"InvalidBalance"_s), u"InvalidBalance"_s);
    QStringList Addresses;
    Sender.GetAddresses(Addresses);
    EXPECT_TRUE(Addresses.isEmpty());
    EXPECT_FALSE(Sender.SendMessagesPacketEnabled());
    // Nothing in this test may reach the sandbox, so the request log must still be empty.
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
}

TEST_F(SenderTest, MessagesAndPhonesAreCheckedBeforeAnythingIsSent)
{
    const QString EmptyMessage = u"Пустое сообщение\r\nТекст сообщения должен быть задан."_s;
    const QString BadPhone =
        u"Некорректный номер телефона получателя\r\nНомер телефона должен быть задан в виде \"+79001234567\"."_s;
    // Each case pairs a text and a phone with the ESMSException message it should raise; a fatal
    // exception is recorded as "fatal", which matches no listed message and so fails the case.
    // Accepted phones here have 11 to 13 digits with or without a leading plus, while 10 or 14
    // digits, separators or a bare plus are rejected.
    const struct
    {
        QString Text;
        QString Phone;
        QString Error; // empty: accepted
    } Cases[] = {
        {u" \t\r\n "_s, u"+79001234567"_s, EmptyMessage},
        {u""_s, u"bad"_s, EmptyMessage}, // the text is checked first
        {u"Hi"_s, u"+7900123456"_s, BadPhone},
        {u"Hi"_s, u"7900123456"_s, BadPhone},
        {u"Hi"_s, u"+7 900 123-45-67"_s, BadPhone},
        {u"Hi"_s, u"+79001234567890"_s, BadPhone},
        {u"Hi"_s, u"+"_s, BadPhone},
        {u"Hi"_s, u"+79001234567"_s, {}},
        {u"Hi"_s, u"79001234567"_s, {}},
        {u"Hi"_s, u"380501234567"_s, {}},
        {u"Hi"_s, u"+3805012345678"_s, {}},
    };
    TSender Sender(Deployment);
    InitializeGateway(Sender);
    for (const auto &Case : Cases) {
        SCOPED_TRACE(QString(Case.Text + u" / "_s + Case.Phone).toStdString());
        // Cleared for every case so the request count below covers this case alone.
        Sandbox->ClearRequests();
        QString Error;
        int SentCount = 0;
        QString MessageIds;
        try {
            Sender.SendRoubleMessage(Case.Text, Case.Phone, SentCount, MessageIds);
        } catch (const ESMSFatalException &) {
            Error = u"fatal"_s;
        } catch (const ESMSException &Raised) {
            Error = Raised.Message();
        }
        EXPECT_EQ(Error, Case.Error);
        // A rejected case must send nothing and an accepted one exactly one request, proving
        // validation happens before sending.
        EXPECT_EQ(Sandbox->Requests().size(), Case.Error.isEmpty() ? 1 : 0);
    }
}

TEST_F(SenderTest, SendsThroughTheGatewayWithTheDefaultLifeTime)
{
    TSender Sender(Deployment);
    InitializeGateway(Sender);
    ASSERT_EQ(Sender.SenderType(), TSenderType::stSMSGateway);
    EXPECT_EQ(Sender.GetRoubleBalance(), TOperatorSandbox::DemoBalance());
    EXPECT_EQ(Sender.GetTariff(), TOperatorSandbox::DemoTariff());

    int SentCount = 0;
    QString MessageIds;
    // A life time of -5 falls back to the default of 168 hours (168 * 60 = 10080 minutes, checked
    // below); the third call's 2 is taken in hours and yields 120 minutes.
    Sender.SendRoubleMessage(u"Привет"_s, u"+79001234567"_s, false, -5, SentCount, MessageIds);
    Sender.SendRoubleMessage(u"Hello"_s, u"+79001234567"_s, true, SentCount, MessageIds);
    Sender.SendRoubleMessage(u"Hello"_s, u"+79001234567"_s, 2, SentCount, MessageIds);
    // SentCount ends at 1 after three sends, so each call sets it for its own message instead of
    // adding to it.
    EXPECT_EQ(SentCount, 1);
    EXPECT_FALSE(MessageIds.isEmpty());
    EXPECT_TRUE(Sender.GetMessageStatus(MessageIds));

    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 3);
    EXPECT_EQ(Messages[0].LifeTimeMinutes, 168 * 60);
    EXPECT_FALSE(Messages[0].IsFlash);
    EXPECT_EQ(Messages[1].LifeTimeMinutes, 168 * 60);
    EXPECT_TRUE(Messages[1].IsFlash);
    EXPECT_EQ(Messages[2].LifeTimeMinutes, 120);

    QStringList Addresses;
    Sender.GetAddresses(Addresses);
    EXPECT_EQ(Addresses, QStringList{u"TESTSMS"_s});
    EXPECT_EQ(Sender.GetErrorMsg(u"InvalidBalance"_s),
              u"Недостаточный баланс\r\nПополните баланс и завершите рассылку."_s);
    // On the gateway route an unknown code maps to an empty string, unlike the uninitialized
    // sender, which echoes it.
    EXPECT_EQ(Sender.GetErrorMsg(u"Anything else"_s), QString());

    // Finalize returns the sender to the same neutral state as a new one.
    Sender.Finalize();
    EXPECT_EQ(Sender.SenderType(), TSenderType::stUnknown);
    EXPECT_EQ(Sender.GetRoubleBalance(), Currency::NotAvailable());
}

TEST_F(SenderTest, ReinitializeKeepsTheRouteAndTheNewPropertiesReplaceTheOld)
{
    TSender Sender(Deployment);
    InitializeGateway(Sender);
    Sender.Reinitialize(10);
    EXPECT_EQ(Sender.SenderType(), TSenderType::stSMSGateway);

    TSMSGatewayProperties Wrong;
    Wrong.UserName = DemoUser();
    Wrong.Password = u"wrong"_s;
    // A second Initialize replaces the stored credentials; the wrong password only surfaces on the
    // next operator request, as a final fatal exception.
    Sender.Initialize(Wrong);
    EXPECT_THROW(Sender.GetRoubleBalance(), ESMSFinalFatalException);
}

TEST_F(SenderTest, WithoutAModemTheModemRouteStopsTheRun)
{
    TSender Sender(Deployment);
    TGSMModemProperties Properties;
    Properties.ComPort = u"/nonexistent/ttyUSB9"_s;
    try {
        // The port does not exist, so Initialize must throw; reaching the next line means the
        // connection wrongly succeeded.
        Sender.Initialize(Properties);
        FAIL() << "no modem can be connected";
    } catch (const ESMSFinalFatalException &Error) {
        EXPECT_TRUE(Error.Message().startsWith(u"Невозможно подключиться к устройству (/nonexistent/ttyUSB9): "_s))
            << Error.Message().toStdString();
    }
    // The route type is kept even though connecting failed, and the modem route then gives no
    // tariff, echoes error codes, sends no packets and has no sender addresses, while the gateway
    // route does support them.
    EXPECT_EQ(Sender.SenderType(), TSenderType::stGSMModem);
    EXPECT_EQ(Sender.GetTariff(), Currency::NotAvailable());
    EXPECT_EQ(Sender.GetErrorMsg(u"x"_s), u"x"_s);
    EXPECT_FALSE(Sender.SendMessagesPacketEnabled());
    EXPECT_FALSE(Sender.SenderAddressesSupported(TSenderType::stGSMModem));
    EXPECT_TRUE(Sender.SenderAddressesSupported(TSenderType::stSMSGateway));
}

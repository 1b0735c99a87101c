/*
 * Tests faults injected into the sandbox's SOAP 1.2 packet and customer services and into its
 * statistics download. The fixture starts a sandbox with the demo account and opens one SOAP 1.2
 * client for each service, then each test injects a fault tied to an operation name. The tests
 * check that the fault hits only that operation and is spent by the first call it hits, after
 * which the normal answer returns. Downloads are plain GET requests on the path DownloadPath
 * builds, and the sandbox records them as the operation DownloadFile.
 */
#include "sandbox/OperatorSandbox.h"
#include "tests/sandbox/Soap12TestClient.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Demo = QString::fromLatin1(TOperatorSandbox::DemoUserName);
const QString DemoPassword = QString::fromLatin1(TOperatorSandbox::DemoPassword);
const QString ZeroID = u"00000000-0000-0000-0000-000000000000"_s;

// Faults injected into the SOAP 1.2 services and the statistics download.
class ServiceFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Sandbox.AddDemoAccount();
        ASSERT_TRUE(Sandbox.Start()) << Sandbox.ErrorText().toStdString();
        // The packet service uses one namespace for both arguments, while the customer service has
        // its own namespace and action prefix.
        Packets = std::make_unique<TSoap12TestClient>(Sandbox.BaseUrl(), "/FileTransfer.asmx",
                                                      Sandbox.PacketNamespace(), Sandbox.PacketNamespace());
        Customers = std::make_unique<TSoap12TestClient>(Sandbox.BaseUrl(), "/CustomersAPI/WebService.asmx",
                                                        Sandbox.CustomerNamespace(), Sandbox.CustomerActionPrefix());
    }

    // fileSize must be the exact byte count of the data that will be uploaded; tests that never
    // upload pass any small number.
    TSoap12TestClient::TFields HeaderFields(qint64 FileSize) const
    {
        return {{u"userName"_s, Demo},           {u"password"_s, DemoPassword},
                {u"isFlash"_s, u"false"_s},      {u"lifeTime"_s, u"60"_s},
                {u"senderAddr"_s, u"TESTSMS"_s}, {u"fileSize"_s, QString::number(FileSize)},
                {u"segmentsNumber"_s, u"1"_s}};
    }

    // A processed packet of one message; its identifier.
    QString UploadedPacket()
    {
        // The compressed bytes are what is uploaded, so their size goes into the header and all of
        // them go, base64-encoded, in one chunk at offset 0.
        const QByteArray Compressed = ZlibCompress("1;79001234567;Hello\r\n");
        const QString PacketID =
            Packets->Call(u"SendRoublePacketHeader"_s, HeaderFields(Compressed.size())).Field(u"PacketID"_s);
        EXPECT_EQ(
            Packets->CallResult(u"SendPacketChunk"_s, {{u"packetID"_s, PacketID},
                                                       {u"chunkData"_s, QString::fromLatin1(Compressed.toBase64())},
                                                       {u"fileOffset"_s, u"0"_s}}),
            u"OK");
        return PacketID;
    }

    // A new HTTP client for each call, so every download uses its own connection.
    httplib::Result Download(const QString &PacketID)
    {
        httplib::Client Http(Sandbox.BaseUrl().toStdString());
        return Http.Get(DownloadPath(Demo, DemoPassword, PacketID).c_str());
    }

    TOperatorSandbox Sandbox;
    std::unique_ptr<TSoap12TestClient> Packets;
    std::unique_ptr<TSoap12TestClient> Customers;
};

TEST_F(ServiceFaultTest, ResultCodeFaultAnswersThatMemberOnceForItsOperation)
{
    struct TCase
    {
        // Points into the fixture's clients, which live for the whole test.
        TSoap12TestClient *Client;
        QString Operation;
        TSoap12TestClient::TFields Fields;
        QString Code;
        QString ExpectedResult; // the content of <OperationResult>
        // Empty means no second call is made, as in the header case, where a normal answer would
        // create a packet.
        QString NormalResult;   // the answer once the fault is used up
    };
    const std::vector<TCase> Cases = {
        {Packets.get(),
         u"SendRoublePacketHeader"_s,
         HeaderFields(10),
         u"DatabaseOffline"_s,
         u"<Result>DatabaseOffline</Result><PacketID>"_s + ZeroID + u"</PacketID>",
         {}},
        {Packets.get(),
         u"SendPacketChunk"_s,
         {{u"packetID"_s, ZeroID}, {u"chunkData"_s, u"AAAA"_s}, {u"fileOffset"_s, u"0"_s}},
         u"Unknown"_s,
         u"Unknown"_s,
         u"InvalidPacketID"_s},
        {Packets.get(),
         u"RequestPacketStatistics"_s,
         {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}, {u"packetID"_s, ZeroID}},
         u"Processing"_s,
         u"Processing"_s,
         u"Error"_s},
        {Customers.get(),
         u"RememberCustomer"_s,
         {{u"customerEmail"_s, u"nobody@example.com"_s}},
         u"Error"_s,
         u"Error"_s,
         u"InvalidEmail"_s},
        {Customers.get(),
         u"ConfirmCustomer"_s,
         {{u"customerLogin"_s, u"nobody"_s}, {u"registrationCode"_s, u"123456"_s}},
         u"Error"_s,
         u"Error"_s,
         u"InvalidUserName"_s},
    };
    for (const TCase &Case : Cases) {
        TSandboxFault Fault;
        Fault.Kind = TSandboxFault::TKind::ResultCode;
        Fault.ResultCode = Case.Code;
        Fault.Operation = Case.Operation;
        // The fault is injected again for each case, since the previous case spent its own.
        Sandbox.InjectFault(Fault);
        // Another operation is not touched by it.
        EXPECT_EQ(Customers->CallResult(u"AddCustomerWithPhoneConfirmation"_s, {{u"customerEmail"_s, u"x"_s}}),
                  u"InvalidEmail");
        const TSoap12TestClient::TAnswer Answer = Case.Client->Call(Case.Operation, Case.Fields);
        EXPECT_EQ(Answer.Status, 200) << Case.Operation.toStdString();
        // The result element is named after the operation, e.g. SendPacketChunkResult; the header
        // fault also gives back a PacketID beside its code.
        EXPECT_EQ(Answer.Field(Case.Operation + u"Result"), Case.ExpectedResult) << Case.Operation.toStdString();
        if (!Case.NormalResult.isEmpty()) {
            EXPECT_EQ(Case.Client->CallResult(Case.Operation, Case.Fields), Case.NormalResult);
        }
    }
    // No case created a packet: the faulted header call did not, and that case skips its normal
    // call.
    EXPECT_TRUE(Sandbox.Packets().isEmpty());
}

TEST_F(ServiceFaultTest, HttpStatusFaultAnswersASoap12Fault)
{
    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::HttpStatus;
    // The status comes with a SOAP 1.2 fault body, not an empty or plain answer.
    Fault.HttpStatus = 503;
    Fault.Operation = u"RequestPacketStatistics"_s;
    Sandbox.InjectFault(Fault);
    const TSoap12TestClient::TAnswer Answer = Packets->Call(
        u"RequestPacketStatistics"_s, {{u"userName"_s, Demo}, {u"password"_s, DemoPassword}, {u"packetID"_s, ZeroID}});
    EXPECT_EQ(Answer.Status, 503);
    EXPECT_EQ(Answer.ContentType, "application/soap+xml; charset=utf-8");
    // A 5xx status puts the fault on the server side, so the code is soap:Receiver.
    EXPECT_EQ(Answer.Field(u"soap:Value"_s), u"soap:Receiver");
}

TEST_F(ServiceFaultTest, DroppedConnectionAndEmptyBodyReachTheClient)
{
    TSandboxFault Drop;
    Drop.Kind = TSandboxFault::TKind::DropConnection;
    Drop.Operation = u"AddCustomerWithPhoneConfirmation"_s;
    Sandbox.InjectFault(Drop);
    TSandboxFault Empty;
    Empty.Kind = TSandboxFault::TKind::EmptyBody;
    Empty.Operation = u"SendRoublePacketHeader"_s;
    Sandbox.InjectFault(Empty);

    const TSoap12TestClient::TFields Registration = {{u"customerLogin"_s, u"newuser"_s},
                                                     {u"customerPassword"_s, u"secret1"_s},
                                                     {u"customerEmail"_s, u"new@example.com"_s},
                                                     {u"confirmationPhone"_s, u"79001234567"_s}};
    EXPECT_FALSE(Customers->Call(u"AddCustomerWithPhoneConfirmation"_s, Registration).Arrived());
    // The dropped call never reached registration, so no confirmation code exists for the login.
    EXPECT_TRUE(Sandbox.RegistrationCode(u"newuser"_s).isEmpty());
    const TSoap12TestClient::TAnswer Answer = Packets->Call(u"SendRoublePacketHeader"_s, HeaderFields(10));
    EXPECT_EQ(Answer.Status, 200);
    EXPECT_TRUE(Answer.Body.empty());
    EXPECT_TRUE(Sandbox.Packets().isEmpty());
    // Both were used up.
    EXPECT_EQ(Customers->CallResult(u"AddCustomerWithPhoneConfirmation"_s, Registration), u"OK");
    EXPECT_EQ(Packets->Call(u"SendRoublePacketHeader"_s, HeaderFields(10)).Field(u"Result"_s), u"OK");
}

TEST_F(ServiceFaultTest, DownloadFaultsAreNamedDownloadFile)
{
    const QString PacketID = UploadedPacket();
    const auto Inject = [&](TSandboxFault::TKind Kind) {
        TSandboxFault Fault;
        Fault.Kind = Kind;
        // Both HttpStatus and ResultCode are set for every kind, so each kind must read only its
        // own field.
        Fault.HttpStatus = 502;
        Fault.ResultCode = u"Error"_s;
        Fault.Operation = u"DownloadFile"_s;
        Sandbox.InjectFault(Fault);
    };
    // A result code has no meaning for a file: it is not used up by the download.
    Inject(TSandboxFault::TKind::ResultCode);
    httplib::Result Normal = Download(PacketID);
    ASSERT_TRUE(Normal);
    EXPECT_EQ(Normal->status, 200);
    // Removes the unspent result-code fault so it does not stay pending for the later downloads.
    Sandbox.ClearFaults();

    Inject(TSandboxFault::TKind::HttpStatus);
    const httplib::Result Status = Download(PacketID);
    ASSERT_TRUE(Status);
    EXPECT_EQ(Status->status, 502);

    Inject(TSandboxFault::TKind::DropConnection);
    EXPECT_FALSE(Download(PacketID));

    Inject(TSandboxFault::TKind::EmptyBody);
    const httplib::Result Empty = Download(PacketID);
    ASSERT_TRUE(Empty);
    EXPECT_EQ(Empty->status, 200);
    EXPECT_TRUE(Empty->body.empty());

    // Every fault is spent by now, and the file comes back exactly as it did the first time.
    const httplib::Result After = Download(PacketID);
    ASSERT_TRUE(After);
    EXPECT_EQ(After->body, Normal->body);

    int Downloads = 0;
    for (const TRecordedRequest &Request : Sandbox.Requests()) {
        if (Request.Path == u"/DownloadFile.ashx") {
            EXPECT_EQ(Request.Operation, u"DownloadFile");
            EXPECT_EQ(Request.Method, u"GET");
            ++Downloads;
        }
    }
    // Five downloads: normal, 502, dropped, empty and the final one; the dropped one is recorded
    // too.
    EXPECT_EQ(Downloads, 5);
}

TEST_F(ServiceFaultTest, SlowDownloadCanBeAbandonedMidway)
{
    const QString PacketID = UploadedPacket();
    TSandboxFault Fault;
    Fault.Kind = TSandboxFault::TKind::Delay;
    // Sixty seconds, long enough that the test could not finish while waiting on it.
    Fault.DelayMs = 60000;
    Fault.Operation = u"DownloadFile"_s;
    Sandbox.InjectFault(Fault);

    httplib::Client Http(Sandbox.BaseUrl().toStdString());
    std::string Received;
    const httplib::Result Aborted =
        Http.Get(DownloadPath(Demo, DemoPassword, PacketID).c_str(), [&](const char *Data, size_t Length) {
            Received.append(Data, Length);
            return false; // the user stopped the download
        });
    EXPECT_EQ(Aborted.error(), httplib::Error::Canceled);
    // Some data arrived before the pause, so the delay holds the download partway through rather
    // than before it starts.
    EXPECT_FALSE(Received.empty());

    const httplib::Result Next = Download(PacketID);
    ASSERT_TRUE(Next);
    EXPECT_EQ(Next->status, 200);
    EXPECT_GT(Next->body.size(), Received.size());
    // The next download gives the whole file, and it begins with the same bytes that arrived
    // before the cancel.
    EXPECT_EQ(Next->body.substr(0, Received.size()), Received);
}

} // namespace

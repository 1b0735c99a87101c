/*
 * Tests the operator sandbox's transport layer. One group restarts the sandbox on the same state
 * file and checks that messages, balance, pending addresses and delivery outcomes survive. Another
 * starts it over HTTPS with freshly generated certificates and checks who is served and who is
 * refused. A third group routes SOAP clients through a forwarding proxy and checks what the proxy
 * records, whom it lets through and how it treats kept-alive connections. Each test starts its own
 * sandbox (and proxy) on loopback and reads the result back through the sandbox's recorded
 * requests or the proxy's entries.
 */
#include "sandbox/ForwardingProxy.h"
#include "sandbox/OperatorSandbox.h"
#include "tests/sandbox/SoapTestClient.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Demo = QString::fromLatin1(TOperatorSandbox::DemoUserName);
const QString DemoPassword = QString::fromLatin1(TOperatorSandbox::DemoPassword);

// Returns null when the file cannot be opened or holds no PEM certificate; otherwise the caller
// owns the certificate and must release it with X509_free.
X509 *ReadCertificate(const QString &FileName)
{
    // QFile::encodeName turns the path into the local 8-bit form that fopen expects.
    FILE *File = std::fopen(QFile::encodeName(FileName).constData(), "rb");
    if (!File)
        return nullptr;
    X509 *Certificate = PEM_read_X509(File, nullptr, nullptr, nullptr);
    std::fclose(File);
    return Certificate;
}

// ---- Persistence --------------------------------------------------------------------------------------------

TEST(SandboxStateTest, NewSandboxAnswersForMessagesOfTheOldOne)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TSandboxOptions Options;
    // Both sandboxes in this test use this one file, so the second can only know the first one's
    // messages through it.
    Options.StateFile = Folder.filePath(u"sandbox.json"_s);
    // A one-hour delay keeps every message Enqueued while the first sandbox runs, so no outcome is
    // settled before the state is saved.
    Options.DeliveryDelay = std::chrono::hours(1);

    QString Delivered;
    QString Undelivered;
    QList<TSandboxMessage> Sent;
    Currency BalanceLeft;
    {
        // The inner block destroys the first sandbox before the second one opens the same state
        // file.
        TOperatorSandbox First(Options);
        First.AddDemoAccount();
        First.SetUndeliverable(u"79007654321"_s);
        ASSERT_TRUE(First.Start());
        TSoapTestClient Client(First.BaseUrl(), First.Namespace());
        Delivered = Client.Send(Demo, DemoPassword, u"79001234567"_s, u"one"_s).Field(u"MessageID"_s);
        // The 200-character text goes to the number marked undeliverable; only this first sandbox
        // is given that mark, so the second can report Undelivered only from what was stored.
        Undelivered = Client.Send(Demo, DemoPassword, u"79007654321"_s, QString(200, u'x')).Field(u"MessageID"_s);
        ASSERT_FALSE(Delivered.isEmpty());
        ASSERT_FALSE(Undelivered.isEmpty());
        EXPECT_EQ(
            Client.Call(u"AddSenderAddressWithModeration"_s, Demo, DemoPassword, {{u"address"_s, u"Shop"_s}}).Result(),
            u"OK");
        EXPECT_EQ(First.MessageState(Delivered), u"Enqueued");
        Sent = First.Messages();
        BalanceLeft = First.Account(Demo)->Balance;
    }
    // Checked outside the block because the first sandbox is gone by then; three tariff units were
    // taken from the demo balance.
    ASSERT_EQ(BalanceLeft, TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff() * 3);

    // Later: the delay has passed for the new process.
    Options.DeliveryDelay = std::chrono::milliseconds(0);
    // The zero delay means every stored message is past its delivery time in the new process.
    TOperatorSandbox Second(Options);
    Second.AddDemoAccount(); // keeps the stored account
    ASSERT_TRUE(Second.Start());
    TSoapTestClient Client(Second.BaseUrl(), Second.Namespace());
    const auto Status = [&](const QString &MessageID) {
        const TSoapTestClient::TAnswer Answer =
            Client.Call(u"GetMessageStatus"_s, Demo, DemoPassword, {{u"messageID"_s, MessageID}});
        EXPECT_EQ(Answer.Result(), u"OK");
        return Answer.Field(u"MessageStatus"_s);
    };
    EXPECT_EQ(Status(Delivered), u"Delivered");
    EXPECT_EQ(Status(Undelivered), u"Undelivered");
    // Matches the fresh balance of 500.0000 (see the damaged-file test) less the 7.5 charged in
    // the first process, so the charge was stored and not taken again.
    EXPECT_EQ(Client.Call(u"GetRoubleBalance"_s, Demo, DemoPassword).Field(u"RoubleBalance"_s), u"492.5000");
    EXPECT_EQ(Second.Account(Demo)->PendingAddresses, QStringList{u"Shop"_s});

    const QList<TSandboxMessage> Loaded = Second.Messages();
    ASSERT_EQ(Loaded.size(), Sent.size());
    // Every stored field the status depends on must round-trip, SentAt above all, since the
    // outcome is judged from it against the current delay.
    for (qsizetype Index = 0; Index < Sent.size(); ++Index) {
        EXPECT_EQ(Loaded[Index].MessageID, Sent[Index].MessageID);
        EXPECT_EQ(Loaded[Index].Text, Sent[Index].Text);
        EXPECT_EQ(Loaded[Index].Segments, Sent[Index].Segments);
        EXPECT_EQ(Loaded[Index].LifeTimeMinutes, Sent[Index].LifeTimeMinutes);
        EXPECT_EQ(Loaded[Index].SentAt, Sent[Index].SentAt);
    }
    // Raising the delay again turns the same message back to Enqueued, so the status is worked out
    // on each query from SentAt and the delay, not stored as a final value.
    Second.SetDeliveryDelay(std::chrono::hours(1));
    EXPECT_EQ(Status(Delivered), u"Enqueued");
}

// The sandbox must not refuse to start on a broken state file: it reports the problem in ErrorText
// and carries on with no accounts.
TEST(SandboxStateTest, DamagedStateFileGivesAnEmptySandbox)
{
    QTemporaryDir Folder;
    TSandboxOptions Options;
    Options.StateFile = Folder.filePath(u"sandbox.json"_s);
    QFile File(Options.StateFile);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("{ not json");
    File.close();

    TOperatorSandbox Sandbox(Options);
    EXPECT_FALSE(Sandbox.ErrorText().isEmpty());
    // The parse failure left no demo account behind, so AddDemoAccount below creates one with the
    // starting balance.
    EXPECT_FALSE(Sandbox.Account(Demo).has_value());
    Sandbox.AddDemoAccount();
    ASSERT_TRUE(Sandbox.Start());
    TSoapTestClient Client(Sandbox.BaseUrl(), Sandbox.Namespace());
    EXPECT_EQ(Client.Call(u"GetRoubleBalance"_s, Demo, DemoPassword).Field(u"RoubleBalance"_s), u"500.0000");
}

// ---- HTTPS --------------------------------------------------------------------------------------------------

class SandboxHttpsTest : public ::testing::Test
{
protected:
    // An ASSERT failing here ends the test before its body runs, so each HTTPS test can assume a
    // started sandbox with certificates on disk.
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        QString ErrorText;
        // The certificates go into the fixture's temporary folder, so they are removed when the
        // fixture is destroyed.
        std::optional<TSandboxCertificates> Generated = GenerateSandboxCertificates(Folder.path(), &ErrorText);
        ASSERT_TRUE(Generated) << ErrorText.toStdString();
        Certificates = *Generated;
        TSandboxOptions Options;
        Options.Https = true;
        Options.CertFile = Certificates.CertFile;
        Options.KeyFile = Certificates.KeyFile;
        Sandbox = std::make_unique<TOperatorSandbox>(Options);
        Sandbox->AddDemoAccount();
        ASSERT_TRUE(Sandbox->Start()) << Sandbox->ErrorText().toStdString();
    }

    // Declared before Sandbox, so it is destroyed after the sandbox: the certificate files outlive
    // the server that uses them.
    QTemporaryDir Folder;
    TSandboxCertificates Certificates;
    std::unique_ptr<TOperatorSandbox> Sandbox;
};

TEST_F(SandboxHttpsTest, CertificatesAreAPrivateCaAndALoopbackServer)
{
    EXPECT_EQ(QFileInfo(Certificates.CaFile).fileName(), u"ca.pem");
    EXPECT_EQ(QFileInfo(Certificates.CertFile).fileName(), u"server.pem");
    EXPECT_EQ(QFileInfo(Certificates.KeyFile).fileName(), u"server.key");
    // Both certificates are freed at the end; an assertion failure on a null pointer returns
    // early, before X509_free is reached.
    X509 *Ca = ReadCertificate(Certificates.CaFile);
    X509 *Server = ReadCertificate(Certificates.CertFile);
    ASSERT_TRUE(Ca && Server);
    // X509_check_ca gives 1 for a CA certificate and 0 for one that may not sign others, so the CA
    // is a CA and the server is not.
    EXPECT_EQ(X509_check_ca(Ca), 1);
    EXPECT_EQ(X509_check_ca(Server), 0);
    EXPECT_EQ(X509_check_issued(Ca, Server), X509_V_OK);
    // The server certificate must name both the loopback IP and localhost, because clients reach
    // the sandbox by either; a foreign host name must not match.
    EXPECT_EQ(X509_check_ip_asc(Server, "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_host(Server, "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(Server, "example.com", 0, 0, nullptr), 0);
    X509_free(Ca);
    X509_free(Server);
}

TEST_F(SandboxHttpsTest, ClientTrustingTheCaIsServed)
{
    EXPECT_TRUE(Sandbox->BaseUrl().startsWith(u"https://127.0.0.1:"));
    const QString Port = QString::number(Sandbox->Port());
    // The same trusted CA must verify the server whether it is reached by IP or by host name,
    // matching the two names checked above.
    for (const QString &BaseUrl : {Sandbox->BaseUrl(), QString(u"https://localhost:"_s + Port)}) {
        TSoapTestClient Client(BaseUrl, Sandbox->Namespace());
        Client.Http().set_ca_cert_path(Certificates.CaFile.toStdString());
        Client.Http().enable_server_certificate_verification(true);
        const TSoapTestClient::TAnswer Answer = Client.Call(u"GetTariff"_s, Demo, DemoPassword);
        EXPECT_EQ(Answer.Error, httplib::Error::Success) << BaseUrl.toStdString();
        EXPECT_EQ(Answer.Result(), u"OK") << BaseUrl.toStdString();
    }
}

TEST_F(SandboxHttpsTest, ClientWithoutTheCaFailsVerification)
{
    QTemporaryDir OtherFolder;
    const std::optional<TSandboxCertificates> Other = GenerateSandboxCertificates(OtherFolder.path());
    ASSERT_TRUE(Other);
    // First with no CA path at all, then with the CA of a second, unrelated sandbox; both must
    // fail at server verification.
    for (const std::string &CaFile : {std::string(), Other->CaFile.toStdString()}) {
        TSoapTestClient Client(Sandbox->BaseUrl(), Sandbox->Namespace());
        if (!CaFile.empty())
            Client.Http().set_ca_cert_path(CaFile); // another sandbox's CA
        Client.Http().enable_server_certificate_verification(true);
        EXPECT_EQ(Client.Call(u"GetTariff"_s, Demo, DemoPassword).Error, httplib::Error::SSLServerVerification)
            << CaFile;
    }
    // The handshake fails before any HTTP request reaches the sandbox, so it records nothing.
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
}

TEST_F(SandboxHttpsTest, PlainHttpProbeOnTheHttpsPortDoesNoHarm)
{
    // A plain-HTTP client on the TLS port gets no 200 answer; what matters is that the server
    // keeps serving TLS clients afterwards.
    TSoapTestClient Plain(u"http://127.0.0.1:"_s + QString::number(Sandbox->Port()), Sandbox->Namespace());
    EXPECT_FALSE(Plain.Post(std::string(), {}).Status == 200);
    TSoapTestClient Client(Sandbox->BaseUrl(), Sandbox->Namespace());
    Client.Http().set_ca_cert_path(Certificates.CaFile.toStdString());
    EXPECT_EQ(Client.Call(u"GetTariff"_s, Demo, DemoPassword).Result(), u"OK");
}

// With HTTPS asked for, unreadable certificate files make Start fail and set ErrorText.
TEST(SandboxHttpsStartTest, MissingCertificateIsReported)
{
    TSandboxOptions Options;
    Options.Https = true;
    Options.CertFile = u"/nonexistent/server.pem"_s;
    Options.KeyFile = u"/nonexistent/server.key"_s;
    TOperatorSandbox Sandbox(Options);
    EXPECT_FALSE(Sandbox.Start());
    EXPECT_FALSE(Sandbox.ErrorText().isEmpty());
}

// ---- Proxy --------------------------------------------------------------------------------------------------

struct TProxyCase
{
    // Printed by PrintTo, so it names the case in test output.
    const char *Name;
    bool Https;
    QString ProxyUser;      // empty: the proxy asks for nothing
    std::string ClientUser; // empty: the client sends no credentials
    std::string ClientPassword;
    // Whether the proxy must forward the request to the sandbox.
    bool Served;
};

// GoogleTest calls this to print a parameter, so failures show the case name instead of raw bytes.
void PrintTo(const TProxyCase &Case, std::ostream *Stream)
{
    *Stream << Case.Name;
}

// Four cases for each scheme: open proxy, matching credentials, no credentials, and right user
// with wrong password. The proxy password set in SetUp is always "pass".
const TProxyCase ProxyCases[] = {
    {"http open proxy", false, QString(), "", "", true},
    {"http right credentials", false, u"user"_s, "user", "pass", true},
    {"http no credentials", false, u"user"_s, "", "", false},
    {"http wrong password", false, u"user"_s, "user", "word", false},
    {"https open proxy", true, QString(), "", "", true},
    {"https right credentials", true, u"user"_s, "user", "pass", true},
    {"https no credentials", true, u"user"_s, "", "", false},
    {"https wrong password", true, u"user"_s, "user", "word", false},
};

class ProxyForwardingTest : public ::testing::TestWithParam<TProxyCase>
{
protected:
    // The sandbox is started before the proxy; certificates are made only for HTTPS cases, so
    // CaFile stays empty for plain HTTP.
    void SetUp() override
    {
        TSandboxOptions Options;
        if (GetParam().Https) {
            ASSERT_TRUE(Folder.isValid());
            const std::optional<TSandboxCertificates> Certificates = GenerateSandboxCertificates(Folder.path());
            ASSERT_TRUE(Certificates);
            CaFile = Certificates->CaFile;
            Options.Https = true;
            Options.CertFile = Certificates->CertFile;
            Options.KeyFile = Certificates->KeyFile;
        }
        Sandbox = std::make_unique<TOperatorSandbox>(Options);
        Sandbox->AddDemoAccount();
        ASSERT_TRUE(Sandbox->Start());
        // An empty ProxyUser leaves the proxy open.
        if (!GetParam().ProxyUser.isEmpty())
            Proxy.SetCredentials(GetParam().ProxyUser, u"pass"_s);
        ASSERT_TRUE(Proxy.Start());
    }

    // The client targets the sandbox's own URL and reaches it only through the proxy; it sends
    // proxy credentials only when the case names a user.
    std::unique_ptr<TSoapTestClient> MakeClient()
    {
        auto Client = std::make_unique<TSoapTestClient>(Sandbox->BaseUrl(), Sandbox->Namespace());
        if (!CaFile.isEmpty())
            Client->Http().set_ca_cert_path(CaFile.toStdString());
        Client->Http().set_proxy("127.0.0.1", Proxy.Port());
        if (!GetParam().ClientUser.empty())
            Client->Http().set_proxy_basic_auth(GetParam().ClientUser, GetParam().ClientPassword);
        return Client;
    }

    // Member order sets destruction order: the proxy goes first, then the sandbox, then the folder
    // with the certificates.
    QTemporaryDir Folder;
    QString CaFile;
    std::unique_ptr<TOperatorSandbox> Sandbox;
    TForwardingProxy Proxy;
};

TEST_P(ProxyForwardingTest, ForwardsOnlyAuthorizedRequests)
{
    const TProxyCase &Case = GetParam();
    const std::unique_ptr<TSoapTestClient> Client = MakeClient();
    const TSoapTestClient::TAnswer Answer = Client->Call(u"GetTariff"_s, Demo, DemoPassword);
    // The exact header value the client is expected to send, e.g. "Basic " followed by the base64
    // of "user:word" in the wrong-password case; empty when it sends none.
    const QByteArray SentAuthorization =
        Case.ClientUser.empty()
            ? QByteArray()
            : QByteArray("Basic " + QByteArray::fromStdString(Case.ClientUser + ':' + Case.ClientPassword).toBase64());

    const QList<TForwardingProxy::TEntry> Entries = Proxy.Entries();
    ASSERT_FALSE(Entries.isEmpty());
    const QByteArray Authority = "127.0.0.1:" + QByteArray::number(Sandbox->Port());
    // HTTPS goes through a CONNECT tunnel whose target is just host:port, while plain HTTP sends
    // the absolute URL of the service in the request line.
    const QByteArray Target = Case.Https ? Authority : QByteArray("http://" + Authority + "/SMSWebService.asmx");
    EXPECT_EQ(Entries[0].Method, Case.Https ? "CONNECT" : "POST");
    EXPECT_EQ(Entries[0].Target, Target);
    EXPECT_EQ(Entries[0].ProxyAuthorization, SentAuthorization);
    EXPECT_EQ(Entries[0].Allowed, Case.Served);

    if (Case.Served) {
        EXPECT_EQ(Answer.Result(), u"OK") << Answer.Body;
        const QList<TRecordedRequest> Requests = Sandbox->Requests();
        // Exactly one request must reach the sandbox, so the proxy neither repeats nor drops the
        // call.
        ASSERT_EQ(Requests.size(), 1);
        EXPECT_EQ(Requests[0].Path, u"/SMSWebService.asmx");
        if (!Case.Https) { // a tunnel's contents are the client's business
            // Over plain HTTP the proxy must strip its own credential header before forwarding.
            EXPECT_TRUE(Requests[0].Header("Proxy-Authorization").isEmpty());
        }
    } else {
        // A refused call may end with no answer at all or with a 407 from the proxy, depending on
        // the scheme; either way the sandbox must see nothing.
        EXPECT_TRUE(!Answer.Arrived() || Answer.Status == 407) << Answer.Status;
        EXPECT_TRUE(Sandbox->Requests().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sandbox, ProxyForwardingTest, ::testing::ValuesIn(ProxyCases));

class ProxyTest : public ::testing::Test
{
protected:
    // Default options give a plain-HTTP sandbox; the proxy starts without credentials unless a
    // test sets them.
    void SetUp() override
    {
        Sandbox.AddDemoAccount();
        ASSERT_TRUE(Sandbox.Start());
        ASSERT_TRUE(Proxy.Start());
    }

    TOperatorSandbox Sandbox;
    TForwardingProxy Proxy;
};

TEST_F(ProxyTest, AnsweredRequestWithoutCredentialsGets407WithBasicChallenge)
{
    Proxy.SetCredentials(u"user"_s, u"pass"_s);
    // The client talks to the proxy as if it were the server and posts the absolute sandbox URL,
    // which is how the proxy sees a forward request.
    httplib::Client Client("127.0.0.1", Proxy.Port());
    Client.set_keep_alive(true);
    const std::string Url = Sandbox.BaseUrl().toStdString() + "/SMSWebService.asmx";
    const httplib::Result Refused = Client.Post(Url, "body", "text/xml");
    ASSERT_TRUE(Refused);
    EXPECT_EQ(Refused->status, 407);
    EXPECT_EQ(Refused->get_header_value("Proxy-Authenticate"), "Basic realm=\"sandbox\"");
    // The same connection takes the next, authorized request.
    const httplib::Result Served =
        Client.Post(Url, {{"Proxy-Authorization", "Basic dXNlcjpwYXNz"}}, "body", "text/xml");
    ASSERT_TRUE(Served);
    // The body reaches the sandbox because the 500 comes from the sandbox, not the proxy.
    EXPECT_EQ(Served->status, 500); // the sandbox's fault for a body that is not a SOAP call
    // One connection for both requests shows the proxy keeps the connection open after a 407
    // instead of closing it.
    EXPECT_EQ(Proxy.ConnectionCount(), 1);
}

TEST_F(ProxyTest, KeptAliveConnectionCarriesEveryRequest)
{
    TSoapTestClient Client(Sandbox.BaseUrl(), Sandbox.Namespace());
    Client.Http().set_proxy("127.0.0.1", Proxy.Port());
    for (const QString &Operation : {u"GetTariff"_s, u"GetRoubleBalance"_s, u"GetSenderAddresses"_s})
        EXPECT_EQ(Client.Call(Operation, Demo, DemoPassword).Result(), u"OK");

    // All three calls share one client connection to the proxy.
    EXPECT_EQ(Proxy.ConnectionCount(), 1);
    const QList<TForwardingProxy::TEntry> Entries = Proxy.Entries();
    ASSERT_EQ(Entries.size(), 3);
    const QList<TRecordedRequest> Requests = Sandbox.Requests();
    ASSERT_EQ(Requests.size(), 3);
    EXPECT_EQ(Requests[2].Operation, u"GetSenderAddresses");
    // The first and third requests arrive from the same remote port, so the proxy also reuses one
    // upstream connection to the sandbox.
    EXPECT_EQ(Requests[2].RemotePort, Requests[0].RemotePort);
}

TEST_F(ProxyTest, TargetsOutsideThisMachineAreRefused)
{
    // A plain request for a host that is not this machine gets 403 from the proxy itself.
    httplib::Client Plain("http://192.0.2.1:8080");
    Plain.set_proxy("127.0.0.1", Proxy.Port());
    const httplib::Result Refused = Plain.Get("/SMSWebService.asmx");
    ASSERT_TRUE(Refused);
    EXPECT_EQ(Refused->status, 403);

    httplib::Client Secure("https://example.com");
    Secure.set_proxy("127.0.0.1", Proxy.Port());
    // Bounds the wait, since a refused CONNECT leaves the client with no usable tunnel and the
    // request fails.
    Secure.set_connection_timeout(5);
    EXPECT_FALSE(Secure.Get("/"));

    const QList<TForwardingProxy::TEntry> Entries = Proxy.Entries();
    ASSERT_EQ(Entries.size(), 2);
    EXPECT_EQ(Entries[0].Target, "http://192.0.2.1:8080/SMSWebService.asmx");
    EXPECT_FALSE(Entries[0].Allowed);
    EXPECT_EQ(Entries[1].Method, "CONNECT");
    // The CONNECT target carries the requested host with the default TLS port.
    EXPECT_EQ(Entries[1].Target, "example.com:443");
    EXPECT_FALSE(Entries[1].Allowed);
}

TEST_F(ProxyTest, DroppedConnectionReachesTheClient)
{
    // The fault names no operation, so it hits the next request, which goes through the proxy.
    Sandbox.InjectFault({.Kind = TSandboxFault::TKind::DropConnection});
    TSoapTestClient Client(Sandbox.BaseUrl(), Sandbox.Namespace());
    Client.Http().set_proxy("127.0.0.1", Proxy.Port());
    // The proxy passes the dropped upstream connection on to the client rather than answering in
    // its place.
    EXPECT_FALSE(Client.Call(u"GetTariff"_s, Demo, DemoPassword).Arrived());
    // A fresh client is served, so the fault was spent by the one call and the proxy kept working.
    TSoapTestClient Again(Sandbox.BaseUrl(), Sandbox.Namespace());
    Again.Http().set_proxy("127.0.0.1", Proxy.Port());
    EXPECT_EQ(Again.Call(u"GetTariff"_s, Demo, DemoPassword).Result(), u"OK");
}

TEST_F(ProxyTest, StopEndsOpenTunnels)
{
    TSoapTestClient Client(Sandbox.BaseUrl(), Sandbox.Namespace());
    Client.Http().set_proxy("127.0.0.1", Proxy.Port());
    ASSERT_EQ(Client.Call(u"GetTariff"_s, Demo, DemoPassword).Result(), u"OK");
    Proxy.Stop(); // the kept-alive connection is still open; Stop must not wait for it
    // A stopped proxy reports port 0.
    EXPECT_EQ(Proxy.Port(), 0);
    // The tunnel kept alive from the first call was closed by Stop, so the next call on it gets no
    // answer.
    EXPECT_FALSE(Client.Call(u"GetTariff"_s, Demo, DemoPassword).Arrived());
}

} // namespace

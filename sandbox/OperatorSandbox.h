#pragma once

#include "core/Currency.h"
#include "core/Deployment.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// A stand-in for the SMS operator: a loopback HTTP(S) server that speaks the operator's web-service
// protocols with accounts, balances, tariffs and delivery states of its own. Tests, benchmarks and the
// program itself (when no operator is configured) talk to it over real sockets.

struct TSandboxAccount
{
    QString UserName;
    QString Password;
    bool Enabled = true;
    Currency Balance;
    Currency Tariff;              // price of one SMS part
    QStringList SenderAddresses;  // permitted, besides "TESTSMS" which every account has
    QStringList PendingAddresses; // submitted for moderation, not yet permitted
    bool PacketsEnabled = false;  // the packet service exists for this account
    QString Email;                // as given at registration
    QString Phone;                // as given at registration
};

struct TSandboxMessage
{
    QString MessageID;
    QString UserName;
    QString Phone; // as received in destNumber
    QString Sender;
    QString Text;
    bool IsFlash = false;
    int LifeTimeMinutes = 0;
    int Segments = 0;
    QDateTime SentAt; // UTC
};

// A packet of the bulk packet service, as far as it has been uploaded.
struct TSandboxPacket
{
    QString PacketID;
    QString UserName;
    qint64 FileSize = 0; // compressed size announced by the header
    int Segments = 0;    // SMS parts announced by the header
    qint64 Received = 0;
    bool Complete = false;
    QList<qint64> ChunkOffsets; // of the accepted chunks, in order
    QList<int> LineNumbers;     // the numbers of the packet's lines once handled (-1: unreadable)
};

// One request as the server received it.
struct TRecordedRequest
{
    QString Method;
    QString Path;
    QString Target;    // the request target as sent: the path with its query, still percent-encoded
    QString Operation; // the SOAP operation named by the body (or the site page asked for), empty when none
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    int RemotePort = 0; // the client's port: equal ports mean one kept-alive connection

    QByteArray Header(const QByteArray &Name) const; // first header of that name (any case), empty if none
};

// A misbehaviour to show the next matching request(s).
struct TSandboxFault
{
    enum class TKind
    {
        ResultCode,     // answer normally shaped, with <Result> set to ResultCode
        HttpStatus,     // answer with HttpStatus and a SOAP fault body
        DropConnection, // close the connection without any answer
        EmptyBody,      // 200 with an empty body
        Delay,          // wait DelayMs, then answer normally
    };
    TKind Kind = TKind::ResultCode;
    QString ResultCode;
    int HttpStatus = 500;
    int DelayMs = 0;
    QString Operation; // only requests of this SOAP operation ("DownloadFile": the statistics download); empty = any
    int Count = 1;     // how many matching requests it applies to
};

struct TSandboxOptions
{
    quint16 Port = 0; // 0 = a free port
    bool Https = false;
    QString CertFile;  // PEM server certificate (chain) for Https
    QString KeyFile;   // PEM private key for Https
    QString StateFile; // when set: state is loaded from and saved to this file
    QString Namespace = QStringLiteral("http://sandbox.pelicast.invalid/sms/");
    std::chrono::milliseconds DeliveryDelay{0}; // time after which a sent message reports its final state
    int MaxSegments = 10;                       // more parts than this: TooLongMessage
    QString PacketNamespace = QStringLiteral("http://sandbox.pelicast.invalid/packets/");
    QString CustomerNamespace = QStringLiteral("http://sandbox.pelicast.invalid/customers/");
    QString CustomerActionPrefix = QStringLiteral("http://sandbox.pelicast.invalid/customers/");
    std::chrono::milliseconds PacketProcessingDelay{0}; // from a packet's last chunk until its messages are handled
    qint64 MaxPacketBytes = qint64(512) * 1024 * 1024;  // larger compressed packets: TooLargePacket
};

class TOperatorSandbox
{
public:
    static constexpr const char *DemoUserName = "demo";
    static constexpr const char *DemoPassword = "demo";
    static Currency DemoBalance() { return Currency::FromInteger(500); }
    static Currency DemoTariff() { return Currency::FromUnits(25000); } // 2.50 a part

    explicit TOperatorSandbox(TSandboxOptions Options = {});
    ~TOperatorSandbox();
    TOperatorSandbox(const TOperatorSandbox &) = delete;
    TOperatorSandbox &operator=(const TOperatorSandbox &) = delete;

    // Starts listening on 127.0.0.1; false with ErrorText() when it cannot.
    bool Start();
    void Stop();
    quint16 Port() const;
    QString BaseUrl() const; // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>"
    QString Namespace() const;
    QString PacketNamespace() const;
    QString CustomerNamespace() const;
    QString CustomerActionPrefix() const;
    QString ErrorText() const;
    // Points a deployment's web gateway, packet and customer services at this sandbox.
    void FillDeployment(TDeployment &Deployment) const;

    // Accounts.
    void AddAccount(const TSandboxAccount &Account); // replaces an account of the same name
    void AddDemoAccount(); // demo/demo with DemoBalance(), DemoTariff() and the packet service
    std::optional<TSandboxAccount> Account(const QString &UserName) const;
    void SetBalance(const QString &UserName, Currency Balance);
    void SetEnabled(const QString &UserName, bool Enabled);
    void ApproveAddress(const QString &UserName, const QString &Address);
    void SetBlockedWords(const QStringList &Words); // texts containing one: MessageBlocked
    void SetPacketsEnabled(const QString &UserName, bool Enabled);

    // Customer service.
    QString RegistrationCode(const QString &Login) const; // the code "sent by SMS"; empty when none is pending
    QStringList Reminders() const;                        // e-mails credentials were asked for, in order

    // Packet service.
    QList<TSandboxPacket> Packets() const;

    // Account web site (at AccountSiteUrl()): "/Auth/GetLoginOtp" answers a one-time key in double quotes for valid
    // credentials (userName and password percent-encoded in Windows-1251) and "\"\"" otherwise; "/Auth/LoginByOtp"
    // takes the key once. The version file names the newest program release ("01.10.2013" at first).
    QString AccountSiteUrl() const; // BaseUrl() + "/Account"
    QString VersionFileUrl() const;
    QString DownloadPageUrl() const;
    void SetVersionFile(const QByteArray &Content);
    // The key request answers Answer instead (nullopt: as usual).
    void SetLoginOtpAnswer(const std::optional<QByteArray> &Answer);
    // The keys handed out and not used yet.
    QStringList LoginKeys() const;

    // Messages and delivery.
    QList<TSandboxMessage> Messages() const;
    void SetDeliveryDelay(std::chrono::milliseconds Delay);
    void SetUndeliverable(const QString &Phone);          // messages to it end as "Undelivered"
    QString MessageState(const QString &MessageID) const; // the state GetMessageStatus would answer now

    // Driving and watching.
    void InjectFault(const TSandboxFault &Fault);
    void ClearFaults();
    QList<TRecordedRequest> Requests() const;
    void ClearRequests();

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Certificates for an HTTPS sandbox: a private CA and a server certificate it signed for
// 127.0.0.1 and localhost. The files are written into Folder.
struct TSandboxCertificates
{
    QString CaFile;
    QString CertFile;
    QString KeyFile;
};
std::optional<TSandboxCertificates> GenerateSandboxCertificates(const QString &Folder, QString *ErrorText = nullptr);

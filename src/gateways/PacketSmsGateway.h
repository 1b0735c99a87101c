#pragma once

#include "core/Exception.h"
#include "gateways/GatewayAccount.h"
#include "gateways/HttpTransport.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TSoap12Client;

// Data that zlib cannot unpack.
class EZDecompressionError : public Exception
{
public:
    using Exception::Exception;
};

using TPacketSMSGatewayStartProgressEvent = std::function<void(int Max)>;
using TPacketSMSGatewayProgressEvent = std::function<void(int Pos)>;
using TPacketSMSGatewayStopProgressEvent = std::function<void()>;

// The client of the operator's bulk packet service: a packet file is compressed, announced with a
// header call and uploaded in 64 KiB chunks; its statistics are requested and downloaded as a
// compressed file. Progress is reported in bytes; a stop request ends a running transfer quietly.
class TPacketSMSGateway : public TGatewayAccount
{
public:
    static constexpr int ChunkSize = 65536;
    static constexpr const char *ZeroPacketID = "00000000-0000-0000-0000-000000000000";

    // HostUrl is the service host; the download keeps its scheme unless PlainHttpDownload asks for
    // plain HTTP (which sends the account's password in clear text).
    TPacketSMSGateway(const QString &HostUrl, QString Namespace, THttpOptions Options = {},
                      bool PlainHttpDownload = false);
    ~TPacketSMSGateway() override;

    // True when the service answers a statistics request with the current account, whatever it
    // answers. A network call on every read.
    bool Enabled();

    void SendRoubleMessagesPacket(const QString &FileName, bool IsFlash, int LifeTime, int SegmentsCount,
                                  QString &PacketID);
    void GetMessagesPacketStatistics(const QString &FileName, const QString &PacketID);
    void StopMessagesProcessing();

    TPacketSMSGatewayStartProgressEvent OnStartProgress;
    TPacketSMSGatewayProgressEvent OnProgress;
    TPacketSMSGatewayStopProgressEvent OnStopProgress;

    const QString &WebServiceUrl() const { return FWebServiceHTTPURL; }
    // The statistics address of a packet, with the three values percent-encoded in Windows-1251.
    QString DownloadUrl(const QString &PacketID) const;

    // The proxy of the download: Proxy split at its last ":" into host and port; without a colon, or
    // with a port that is no number, the whole text is the host and the port is 8080.
    struct TDownloadProxy
    {
        QString Host;
        int Port = 0;
    };
    static TDownloadProxy SplitDownloadProxy(const QString &Proxy);
    // Every byte of Text in Windows-1251 but letters, digits and !$'()*,-. as "%XX".
    static QString PercentEncode1251(const QString &Text);

protected:
    void ProxyChanged() override;

private:
    class TProcessingScope;

    void CheckUserName() const;
    void EnsureService();
    QByteArray CompressFile(const QString &FileName) const;
    QString CallHeader(bool IsFlash, int LifeTime, qint64 Size, int SegmentsCount);
    void SendChunk(const QString &PacketID, const QByteArray &Data, qsizetype Offset, bool Last);
    QByteArray Download(const QString &Url);
    bool StopRequested() const { return FMessagesProcessingTerminated; }

    QString FHostHTTPURL;
    QString FWebServiceHTTPURL;
    QString FDownloadHTTPURL;
    QString FNamespace;
    THttpOptions FOptions;
    bool FPlainHttpDownload = false;
    std::unique_ptr<TSoap12Client> FPacketSMSSoap;
    std::atomic<bool> FMessagesProcessingStarted{false};
    std::atomic<bool> FMessagesProcessingTerminated{false};
    qint64 FDownloadMax = 0;
    qint64 FDownloadPos = 0;
};

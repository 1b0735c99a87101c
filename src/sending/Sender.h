#pragma once

#include "core/Currency.h"
#include "core/Deployment.h"
#include "modem/GsmModemProperties.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class TSMSGateway;
class TPacketSMSGateway;
class TModemConnection;
struct TModemConnectionTiming;

enum class TSenderType
{
    stSMSGateway,
    stGSMModem,
    stUnknown,
};

struct TSMSGatewayProperties
{
    QString UserName;
    QString Password;
    QString Proxy;
    QString ProxyUserName;
    QString ProxyPassword;
    QString Address; // the sender address shown to recipients
};

using TStartProgressEvent = std::function<void(int Max)>;
using TProgressEvent = std::function<void(int Pos)>;
using TStopProgressEvent = std::function<void()>;
using TWriteToLogEvent = std::function<void(const QString &Text)>;

// The one object through which the program sends messages and asks the operator for balance, tariff,
// delivery states and sender addresses. The route is chosen by the last Initialize.
class TSender
{
public:
    static constexpr int DefaultLifeTimeHours = 168;

    explicit TSender(const TDeployment &Deployment);
    // ModemTiming: the waits of the modem route (tests shorten them).
    TSender(const TDeployment &Deployment, const TModemConnectionTiming &ModemTiming);
    ~TSender();
    TSender(const TSender &) = delete;
    TSender &operator=(const TSender &) = delete;

    void Initialize(const TSMSGatewayProperties &Properties);
    void Initialize(const TGSMModemProperties &Properties);
    void Finalize();
    void Reinitialize(unsigned Milliseconds);

    TSenderType SenderType() const { return FSenderType; }
    QString GSMModemComPort() const;
    // The first serial port whose device answers as a modem; empty when none does.
    QString GetAutodetectedComPort();
    bool SendMessagesPacketEnabled();
    bool SenderAddressesSupported(TSenderType SenderType) const;
    bool PacketSendingSupported(TSenderType SenderType) const;

    void GetAddresses(QStringList &Addresses);
    void AddAddressWithModeration(const QString &Address);
    Currency GetRoubleBalance();
    Currency GetTariff();
    void CheckValidMessage(const QString &Text, const QString &Phone) const;

    void SendRoubleMessage(const QString &Text, const QString &Phone, bool IsFlash, int LifeTime, int &SentCount,
                           QString &MessageIDs);
    void SendRoubleMessage(const QString &Text, const QString &Phone, int LifeTime, int &SentCount,
                           QString &MessageIDs);
    void SendRoubleMessage(const QString &Text, const QString &Phone, bool IsFlash, int &SentCount,
                           QString &MessageIDs);
    void SendRoubleMessage(const QString &Text, const QString &Phone, int &SentCount, QString &MessageIDs);
    void SendRoubleMessage(const QString &Text, const QString &Phone, int &SentCount);

    // Uploads a packet file ("number;phone;text" lines, UTF-8) of SegmentsCount SMS parts in all through
    // the packet client and returns its identifier (empty after a stop request). The progress events
    // count compressed bytes and are set only for the call. Nothing happens for the modem or no sender.
    void SendRoubleMessagesPacket(const QString &FileName, bool IsFlash, int LifeTime, int SegmentsCount,
                                  QString &PacketID, const TStartProgressEvent &OnStartProgress,
                                  const TProgressEvent &OnProgress, const TStopProgressEvent &OnStopProgress);
    void SendRoubleMessagesPacket(const QString &FileName, int LifeTime, int SegmentsCount, QString &PacketID,
                                  const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                  const TStopProgressEvent &OnStopProgress);
    void SendRoubleMessagesPacket(const QString &FileName, bool IsFlash, int SegmentsCount, QString &PacketID,
                                  const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                  const TStopProgressEvent &OnStopProgress);
    void SendRoubleMessagesPacket(const QString &FileName, int SegmentsCount, QString &PacketID,
                                  const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                  const TStopProgressEvent &OnStopProgress);
    void SendRoubleMessagesPacket(const QString &FileName, int SegmentsCount,
                                  const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                  const TStopProgressEvent &OnStopProgress);
    void SendRoubleMessagesPacket(const QString &FileName, int SegmentsCount);
    // Downloads the statistics of a packet into FileName (received bytes as progress).
    void GetMessagesPacketStatistics(const QString &FileName, const QString &PacketID,
                                     const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                     const TStopProgressEvent &OnStopProgress);

    bool GetMessageStatus(const QString &MessageID);
    void StopMessagesProcessing();
    QString GetErrorMsg(const QString &ErrorText) const;

    // Sends the messages of the text files found at FilePaths (folders, file names or wildcard
    // patterns), oldest file first; processed files (or their processed lines) are copied to
    // CopyFilesToDirName when it is not empty and removed when DeleteFiles is set. Every step goes to
    // OnWriteToLog. Throws EFileActionError when a processed file cannot be copied or deleted.
    void SendMessagesFromFiles(const QStringList &FilePaths, const QString &CopyFilesToDirName, bool DeleteFiles,
                               int SendDelay, int SendRetryCount, int SendRetryDelay, int SendError500Severity,
                               const TWriteToLogEvent &OnWriteToLog);
    void SendMessagesFromFiles(const QString &FilePath, const QString &CopyFilesToDirName, bool DeleteFiles,
                               int SendDelay, int SendRetryCount, int SendRetryDelay, int SendError500Severity,
                               const TWriteToLogEvent &OnWriteToLog);

    // The web gateway client, for the operations that need it directly.
    TSMSGateway &SMSGateway() { return *FSMSGateway; }
    // The packet client; none when the deployment names no packet service.
    TPacketSMSGateway *PacketSMSGateway() { return FPacketSMSGateway.get(); }

private:
    class TProgressScope;

    // Written by the worker that connects and read by the stop button's thread (StopMessagesProcessing).
    std::atomic<TSenderType> FSenderType = TSenderType::stUnknown;
    std::unique_ptr<TSMSGateway> FSMSGateway;
    std::unique_ptr<TPacketSMSGateway> FPacketSMSGateway;
    // Set only while one packet operation runs.
    TStartProgressEvent FOnStartProgress;
    TProgressEvent FOnProgress;
    TStopProgressEvent FOnStopProgress;
    std::unique_ptr<TModemConnection> FModem;
};

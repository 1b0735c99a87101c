#pragma once

#include "sandbox/OperatorSandbox.h"
#include "sandbox/Soap12.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <string>

class TSandboxHost;

// The operator's bulk packet service: a header announces a zlib-compressed packet file, chunks of it follow,
// and once the whole file is in and the processing time has passed every line is handled as one message.
// Its statistics are then downloaded as a compressed text file. Every call is made with the sandbox's lock
// held.
class TPacketService
{
public:
    TPacketService(TSandboxHost &Host, const TSandboxOptions &Options);

    static const QStringList &Operations();

    struct TReply
    {
        QString ResultXml; // the content of <OperationResult>
        // When set, the call is answered with a SOAP fault of this code ("soap:Sender" or "soap:Receiver")
        // instead, e.g. for an account that has no packet service at all.
        QString FaultCode;
        QString FaultText;
    };
    TReply Execute(const TSoap12Call &Call);
    // The content of <OperationResult> when Operation is forced to answer ResultCode.
    static QString ResultXml(const QString &Operation, const QString &ResultCode);

    struct TDownload
    {
        int Status = 200;
        QByteArray Body;
        std::string ContentType = "application/octet-stream";
    };
    TDownload Download(const QString &UserName, const QString &Password, const QString &PacketID) const;

    // Handles the messages of every packet whose processing time has come.
    void ProcessDue();
    QList<TSandboxPacket> Packets() const;
    QJsonArray ToJson() const;
    void Load(const QJsonArray &Array);

private:
    struct TLineResult
    {
        QString Number;
        QString Code; // empty when sent
        int Parts = 0;
        QString MessageID;
    };
    struct TPacket
    {
        QUuid ID;
        TSandboxPacket Info;
        QString Sender;
        int LifeTimeMinutes = 0;
        QByteArray Data;       // the compressed file while it is uploaded and until it is handled
        bool Broken = false;   // complete in size, but not a zlib stream
        QDateTime CompletedAt; // UTC
        bool Processed = false;
        QList<TLineResult> Results;
    };

    TReply SendHeader(const TSoap12Call &Call);
    TReply SendChunk(const TSoap12Call &Call);
    TReply RequestStatistics(const TSoap12Call &Call);
    TPacket *Find(const QUuid &ID);
    const TPacket *Find(const QUuid &ID) const;
    QDateTime DueAt(const TPacket &Packet) const;
    void Process(TPacket &Packet);

    TSandboxHost &FHost;
    const TSandboxOptions &FOptions;
    QList<TPacket> FPackets;
};

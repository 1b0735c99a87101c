/*
 * Simulates the operator's bulk packet service. A packet is announced by a header, uploaded as
 * base64 chunks at strictly consecutive offsets, checked as a zlib stream once its declared size
 * is reached, and handled line by line after a processing delay, with each line becoming one
 * message through the host. Packets live in FPackets, are reached by guid through Find, and tell
 * the host through StateChanged when the saved state is due to change. ToJson and Load save and
 * restore finished packets; uploads still in progress are not saved.
 */
#include "sandbox/PacketService.h"

#include "core/MessageText.h"
#include "sandbox/SandboxHost.h"

#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <optional>
#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A decoded chunk larger than this is answered TooLargeChunk, whatever is left of the declared
// file size.
constexpr qsizetype MaxChunkBytes = 65536;
// An archive may not unpack into more than this: a small packet must not be able to exhaust the memory.
constexpr qint64 MaxPacketTextBytes = qint64(1) << 30;
// This sender is accepted for every account, compared without regard to case, even when it is not
// in the account's own sender list.
const QString FreeSenderAddress = u"TESTSMS"_s;
const QString ZeroPacketID = u"00000000-0000-0000-0000-000000000000"_s;

// EscapedValue is inserted as given, so callers must escape it first; Name is never escaped.
QString Element(const QString &Name, const QString &EscapedValue)
{
    return u'<' + Name + u'>' + EscapedValue + u"</" + Name + u'>';
}

// The check is limited to ASCII, because QChar::isDigit also accepts digits from other scripts,
// which toInt would not read.
bool IsDigits(QStringView Text)
{
    return !Text.isEmpty() &&
           std::all_of(Text.begin(), Text.end(), [](QChar Char) { return Char.isDigit() && Char.unicode() < 128; });
}

// Numbers and flags as the service's XML reader takes them; nullopt for what it would refuse. A missing
// element reads as the type's default.
std::optional<qint64> ReadInteger(const TSoap12Call &Call, const QString &Name, qint64 Min, qint64 Max)
{
    // A missing element yields 0 rather than nullopt, so callers cannot tell it from an explicit
    // zero. For example, a missing fileSize then fails the size check as EmptyPacket.
    if (!Call.Values.contains(Name))
        return 0;
    bool IsNumber = false;
    // Surrounding whitespace is allowed, so " 15 " reads as 15, while "15x" or "" make IsNumber
    // false and the call is refused as unreadable.
    const qint64 Value = Call.Value(Name).trimmed().toLongLong(&IsNumber);
    if (!IsNumber || Value < Min || Value > Max)
        return std::nullopt;
    return Value;
}

std::optional<bool> ReadBoolean(const TSoap12Call &Call, const QString &Name)
{
    // Only the four exact spellings are accepted after trimming; "True" or "yes" give nullopt.
    if (!Call.Values.contains(Name))
        return false;
    const QString Value = Call.Value(Name).trimmed();
    if (Value == u"true" || Value == u"1")
        return true;
    if (Value == u"false" || Value == u"0")
        return false;
    return std::nullopt;
}

// A guid as the service reads it: the 36-character form, braces allowed; nullopt when it is not one.
std::optional<QUuid> ReadGuid(const QString &Text)
{
    const QString Trimmed = Text.trimmed();
    const QUuid ID = QUuid::fromString(Trimmed);
    // QUuid reports a null value both for the all-zero guid and for text it cannot parse. Only the
    // spelled-out zero form is let through as a valid guid, and callers then find no packet for
    // it.
    if (ID.isNull() && Trimmed != ZeroPacketID && Trimmed != u'{' + ZeroPacketID + u'}')
        return std::nullopt;
    return ID;
}

// The whole of a zlib stream (RFC 1950), nothing after it; nullopt when Data is anything else.
std::optional<QByteArray> Inflate(const QByteArray &Data)
{
    // avail_in is a uInt, so input that could not be passed in a single call is refused rather
    // than truncated.
    if (Data.isEmpty() || Data.size() > qsizetype(UINT_MAX))
        return std::nullopt;
    z_stream Stream = {};
    if (inflateInit(&Stream) != Z_OK)
        return std::nullopt;
    Stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.constData()));
    Stream.avail_in = static_cast<uInt>(Data.size());
    QByteArray Result;
    char Buffer[65536];
    int Status = Z_OK;
    // inflate keeps returning Z_OK while there is more to produce. A truncated stream ends with
    // Z_BUF_ERROR and leaves through the break, so Whole stays false.
    while (Status == Z_OK) {
        Stream.next_out = reinterpret_cast<Bytef *>(Buffer);
        Stream.avail_out = sizeof(Buffer);
        Status = inflate(&Stream, Z_NO_FLUSH);
        if (Status != Z_OK && Status != Z_STREAM_END)
            break;
        Result.append(Buffer, qsizetype(sizeof(Buffer) - Stream.avail_out));
        // The output is capped at MaxPacketTextBytes: the loop stops as soon as it passes the cap,
        // and the resulting status makes the whole call fail.
        if (Result.size() > MaxPacketTextBytes)
            Status = Z_MEM_ERROR;
    }
    // Bytes left over after the end of the stream also count as failure, so a valid stream
    // followed by extra data is refused.
    const bool Whole = Status == Z_STREAM_END && Stream.avail_in == 0;
    inflateEnd(&Stream);
    if (!Whole)
        return std::nullopt;
    return Result;
}

QByteArray Deflate(const QByteArray &Data)
{
    // compressBound gives the worst-case output size, which lets compress2 finish in one call; the
    // buffer is then shrunk to the size actually written.
    uLongf Size = compressBound(static_cast<uLong>(Data.size()));
    QByteArray Result(static_cast<qsizetype>(Size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(Result.data()), &Size, reinterpret_cast<const Bytef *>(Data.constData()),
                  static_cast<uLong>(Data.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    Result.truncate(static_cast<qsizetype>(Size));
    return Result;
}

QJsonArray ToJsonArray(const QList<qint64> &Values)
{
    QJsonArray Array;
    for (const qint64 Value : Values)
        Array.append(Value);
    return Array;
}

QJsonArray ToJsonArray(const QList<int> &Values)
{
    QJsonArray Array;
    for (const int Value : Values)
        Array.append(Value);
    return Array;
}

TSandboxAccount *FindAccount(QMap<QString, TSandboxAccount> &Accounts, const QString &UserName)
{
    const auto Found = Accounts.find(UserName);
    return Found == Accounts.end() ? nullptr : &*Found;
}

} // namespace

TPacketService::TPacketService(TSandboxHost &Host, const TSandboxOptions &Options)
    : FHost(Host)
    , FOptions(Options)
{
}

const QStringList &TPacketService::Operations()
{
    static const QStringList List = {u"SendRoublePacketHeader"_s, u"SendPacketChunk"_s, u"RequestPacketStatistics"_s};
    return List;
}

QString TPacketService::ResultXml(const QString &Operation, const QString &ResultCode)
{
    // Only the header reply is a structure; the other operations return the bare escaped code.
    if (Operation == u"SendRoublePacketHeader")
        return Element(u"Result"_s, Soap12Escape(ResultCode)) + Element(u"PacketID"_s, ZeroPacketID);
    return Soap12Escape(ResultCode);
}

TPacketService::TReply TPacketService::Execute(const TSoap12Call &Call)
{
    // Every operation name other than the first two is handled as a statistics request.
    if (Call.Operation == u"SendRoublePacketHeader")
        return SendHeader(Call);
    if (Call.Operation == u"SendPacketChunk")
        return SendChunk(Call);
    return RequestStatistics(Call);
}

namespace {

// These replies carry no result XML, only fault fields, so the caller answers them with a SOAP
// fault.
TPacketService::TReply Unreadable()
{
    return {{}, u"soap:Sender"_s, u"Server was unable to read request. There is an error in XML document."_s};
}

TPacketService::TReply NoService()
{
    return {{}, u"soap:Receiver"_s, u"The packet service is not available for this account."_s};
}

TPacketService::TReply Reply(const QString &Operation, const QString &ResultCode)
{
    return {TPacketService::ResultXml(Operation, ResultCode), {}, {}};
}

} // namespace

TPacketService::TReply TPacketService::SendHeader(const TSoap12Call &Call)
{
    const std::optional<bool> IsFlash = ReadBoolean(Call, u"isFlash"_s);
    // Values are limited to the int range here, which makes the later static_casts to int
    // lossless. Anything out of range is treated as unreadable XML, not as a result code.
    const std::optional<qint64> LifeTime = ReadInteger(Call, u"lifeTime"_s, INT_MIN, INT_MAX);
    const std::optional<qint64> FileSize = ReadInteger(Call, u"fileSize"_s, INT_MIN, INT_MAX);
    const std::optional<qint64> Segments = ReadInteger(Call, u"segmentsNumber"_s, INT_MIN, INT_MAX);
    if (!IsFlash || !LifeTime || !FileSize || !Segments)
        return Unreadable();

    // The checks run in a fixed order, and the first one that fails decides the answer: first the
    // format, then the credentials, the enabled flag, the packet service, the flash flag, the
    // sizes, the sender and the balance.
    TSandboxAccount *Account = FindAccount(FHost.Accounts(), Call.Value(u"userName"_s));
    if (!Account || Account->Password != Call.Value(u"password"_s))
        return Reply(Call.Operation, u"InvalidCredentials"_s);
    if (!Account->Enabled)
        return Reply(Call.Operation, u"UserDisabled"_s);
    if (!Account->PacketsEnabled)
        return NoService();
    if (*IsFlash)
        return Reply(Call.Operation, u"FlashMessagesNotSupported"_s);
    // Zero and negative values both count as empty, which also covers a missing element read as 0.
    if (*FileSize <= 0 || *Segments <= 0)
        return Reply(Call.Operation, u"EmptyPacket"_s);
    if (*FileSize > FOptions.MaxPacketBytes)
        return Reply(Call.Operation, u"TooLargePacket"_s);
    const QString Sender = Call.Value(u"senderAddr"_s);
    if (Sender.compare(FreeSenderAddress, Qt::CaseInsensitive) != 0 &&
        !Account->SenderAddresses.contains(Sender, Qt::CaseInsensitive))
        return Reply(Call.Operation, u"InvalidSenderAddress"_s);
    // The balance is only checked, not debited; the charge happens per message in Process. For
    // example, with Tariff 2 and 5 segments the balance must be at least 10.
    if (Account->Balance < Account->Tariff * *Segments)
        return Reply(Call.Operation, u"InvalidBalance"_s);

    TPacket Packet;
    // A fresh random guid is used, and its braceless text is the ID reported to the client and the
    // one used when saving.
    Packet.ID = QUuid::createUuid();
    Packet.Info.PacketID = Packet.ID.toString(QUuid::WithoutBraces);
    Packet.Info.UserName = Account->UserName;
    Packet.Info.FileSize = *FileSize;
    Packet.Info.Segments = static_cast<int>(*Segments);
    Packet.Sender = Sender;
    Packet.LifeTimeMinutes = static_cast<int>(*LifeTime);
    FPackets.append(Packet);
    return {Element(u"Result"_s, u"OK"_s) + Element(u"PacketID"_s, Packet.Info.PacketID), {}, {}};
}

TPacketService::TReply TPacketService::SendChunk(const TSoap12Call &Call)
{
    const std::optional<QUuid> ID = ReadGuid(Call.Value(u"packetID"_s));
    const std::optional<qint64> Offset = ReadInteger(Call, u"fileOffset"_s, INT_MIN, INT_MAX);
    if (!ID || !Offset)
        return Unreadable();
    // A null guid cannot belong to any packet, so it is answered the same way as an unknown one.
    TPacket *Packet = ID->isNull() ? nullptr : Find(*ID);
    if (!Packet)
        return Reply(Call.Operation, u"InvalidPacketID"_s);
    // The account may have been removed since the header was accepted. In that case the upload
    // still goes on, and Process later marks every line as Error.
    const TSandboxAccount *Account = FindAccount(FHost.Accounts(), Packet->Info.UserName);
    if (Account && !Account->PacketsEnabled)
        return NoService();
    if (Packet->Info.Complete || Packet->Broken)
        return Reply(Call.Operation, u"InvalidPacketID"_s);

    // Whitespace is stripped first, so line-wrapped base64 is accepted; any other invalid
    // character aborts the decoding and gives InvalidChunk.
    QByteArray Encoded = Call.Value(u"chunkData"_s).toLatin1();
    Encoded.removeIf([](char Char) { return Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n'; });
    const QByteArray::FromBase64Result Decoded =
        QByteArray::fromBase64Encoding(Encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!Decoded || Decoded.decoded.isEmpty())
        return Reply(Call.Operation, u"InvalidChunk"_s);
    const QByteArray &Chunk = Decoded.decoded;
    if (Chunk.size() > MaxChunkBytes)
        return Reply(Call.Operation, u"TooLargeChunk"_s);
    // Chunks must arrive in order and with no overlap. For example, with FileSize 100 and a
    // 60-byte chunk at offset 0, the next chunk must use offset 60 and hold at most 40 bytes.
    if (*Offset != Packet->Info.Received || Packet->Info.Received + Chunk.size() > Packet->Info.FileSize)
        return Reply(Call.Operation, u"InvalidChunk"_s);

    Packet->Data.append(Chunk);
    Packet->Info.ChunkOffsets.append(*Offset);
    Packet->Info.Received += Chunk.size();
    if (Packet->Info.Received < Packet->Info.FileSize)
        return Reply(Call.Operation, u"Waiting"_s);
    // The archive is checked once, when the last byte arrives. A packet that fails the check is
    // marked Broken and its data is dropped, and from then on every call on it answers as if it
    // did not exist.
    if (!Inflate(Packet->Data)) {
        Packet->Broken = true;
        Packet->Data.clear();
        return Reply(Call.Operation, u"InvalidArchive"_s);
    }
    Packet->Info.Complete = true;
    Packet->CompletedAt = QDateTime::currentDateTimeUtc();
    FHost.StateChanged();
    // If the delay is zero, the packet is handled here, before the final OK is returned.
    ProcessDue();
    return Reply(Call.Operation, u"OK"_s);
}

TPacketService::TReply TPacketService::RequestStatistics(const TSoap12Call &Call)
{
    const std::optional<QUuid> ID = ReadGuid(Call.Value(u"packetID"_s));
    if (!ID)
        return Unreadable();
    const TSandboxAccount *Account = FindAccount(FHost.Accounts(), Call.Value(u"userName"_s));
    if (!Account || Account->Password != Call.Value(u"password"_s))
        return Reply(Call.Operation, u"InvalidCredentials"_s);
    if (!Account->Enabled)
        return Reply(Call.Operation, u"UserDisabled"_s);
    if (!Account->PacketsEnabled)
        return NoService();
    const TPacket *Packet = ID->isNull() ? nullptr : Find(*ID);
    // A packet belonging to another user gets the same Error as an unknown one, so a guid cannot
    // be probed across accounts.
    if (!Packet || Packet->Info.UserName != Account->UserName || Packet->Broken)
        return Reply(Call.Operation, u"Error"_s);
    return Reply(Call.Operation, Packet->Processed ? u"OK"_s : u"Processing"_s);
}

TPacketService::TDownload TPacketService::Download(const QString &UserName, const QString &Password,
                                                   const QString &PacketID) const
{
    // A refusal sends plain text with an HTTP status; a success sends the compressed statistics
    // with the default octet-stream type.
    const auto Refuse = [](int Status, const char *Text) {
        TDownload Result;
        Result.Status = Status;
        Result.Body = Text;
        Result.ContentType = "text/plain; charset=utf-8";
        return Result;
    };
    const auto Found = FHost.Accounts().constFind(UserName);
    if (Found == FHost.Accounts().cend() || Found->Password != Password)
        return Refuse(403, "Invalid user name or password.");
    if (!Found->Enabled)
        return Refuse(403, "The user is disabled.");
    if (!Found->PacketsEnabled)
        return Refuse(500, "The packet service is not available for this account.");
    const std::optional<QUuid> ID = ReadGuid(PacketID);
    const TPacket *Packet = ID && !ID->isNull() ? Find(*ID) : nullptr;
    if (!Packet || Packet->Info.UserName != Found->UserName || Packet->Broken)
        return Refuse(404, "No such packet.");
    // 409 separates "known but not yet handled" from the 404 for unknown, foreign or broken
    // packets.
    if (!Packet->Processed)
        return Refuse(409, "The packet is still being processed.");

    QString Text;
    for (const TLineResult &Line : Packet->Results) {
        // The state is asked from the host at download time, so a later download can show a newer
        // delivery state for the same line. Lines that were not sent have no message ID and get an
        // empty state.
        const QString State = Line.MessageID.isEmpty() ? QString() : FHost.MessageState(Line.MessageID);
        // Each line has the form number;code;parts;messageID;state followed by CRLF, and an empty
        // code means the message was sent.
        Text += Line.Number + u';' + Line.Code + u';' + QString::number(Line.Parts) + u';' + Line.MessageID + u';' +
                State + u"\r\n";
    }
    TDownload Result;
    Result.Body = Deflate(Text.toUtf8());
    return Result;
}

TPacketService::TPacket *TPacketService::Find(const QUuid &ID)
{
    const auto Found = std::find_if(FPackets.begin(), FPackets.end(), [&](const TPacket &P) { return P.ID == ID; });
    return Found == FPackets.end() ? nullptr : &*Found;
}

const TPacketService::TPacket *TPacketService::Find(const QUuid &ID) const
{
    const auto Found = std::find_if(FPackets.cbegin(), FPackets.cend(), [&](const TPacket &P) { return P.ID == ID; });
    return Found == FPackets.cend() ? nullptr : &*Found;
}

QDateTime TPacketService::DueAt(const TPacket &Packet) const
{
    // The delay's count is added as milliseconds to the moment the upload completed.
    return Packet.CompletedAt.addMSecs(FOptions.PacketProcessingDelay.count());
}

void TPacketService::ProcessDue()
{
    const QDateTime Now = QDateTime::currentDateTimeUtc();
    for (TPacket &Packet : FPackets) {
        // Only complete, unprocessed packets are considered; broken ones never become Complete.
        if (Packet.Info.Complete && !Packet.Processed && DueAt(Packet) <= Now)
            Process(Packet);
    }
}

void TPacketService::Process(TPacket &Packet)
{
    // A stream that no longer inflates yields no lines, and the packet is still marked processed
    // with no results.
    QByteArray Text = Inflate(Packet.Data).value_or(QByteArray());
    // A leading UTF-8 byte order mark is dropped so that it does not become part of the first
    // line's number.
    if (Text.startsWith("\xEF\xBB\xBF"))
        Text.remove(0, 3);
    TSandboxAccount *Account = FindAccount(FHost.Accounts(), Packet.Info.UserName);
    for (QByteArray LineBytes : Text.split('\n')) {
        if (LineBytes.endsWith('\r'))
            LineBytes.chop(1);
        if (LineBytes.isEmpty())
            continue;
        const QString Line = QString::fromUtf8(LineBytes);
        // Only the first two semicolons split the line; later ones belong to the message text. For
        // example, "7;555;a;b" gives number "7", phone "555" and text "a;b".
        const qsizetype First = Line.indexOf(u';');
        const qsizetype Second = First < 0 ? -1 : Line.indexOf(u';', First + 1);
        TLineResult Result;
        Result.Number = First < 0 ? Line : Line.left(First);
        bool IsNumber = false;
        // Digits that overflow int leave IsNumber false, so LineNumbers records -1 even though the
        // line is still sent.
        const int Number = IsDigits(Result.Number) ? Result.Number.toInt(&IsNumber) : 0;
        Packet.Info.LineNumbers.append(IsNumber ? Number : -1);
        // A line with no second semicolon, a number that is not all digits, or a missing account
        // becomes an Error result without any message. For example, "12;555" records 12 and then
        // Error.
        if (Second < 0 || !IsDigits(Result.Number) || !Account) {
            Result.Code = u"Error"_s;
            Packet.Results.append(Result);
            continue;
        }
        TSandboxMessage Draft;
        Draft.Phone = Line.mid(First + 1, Second - First - 1);
        Draft.Sender = Packet.Sender;
        Draft.Text = UnescapeLineBreaks(Line.mid(Second + 1));
        Draft.LifeTimeMinutes = Packet.LifeTimeMinutes;
        // The message counts as sent at the scheduled due time, not at the moment it is processed,
        // so a packet handled late, for instance after a restart, keeps its intended send time.
        Draft.SentAt = DueAt(Packet);
        const TSandboxHost::TSendOutcome Outcome = FHost.SendMessage(*Account, Draft);
        if (Outcome.Result == u"OK") {
            Result.Parts = Outcome.Segments;
            Result.MessageID = Outcome.MessageID;
        } else {
            Result.Code = Outcome.Result;
        }
        Packet.Results.append(Result);
    }
    Packet.Processed = true;
    // The compressed data is dropped once it has been handled, and ToJson then stores only the
    // results.
    Packet.Data.clear();
    FHost.StateChanged();
}

QList<TSandboxPacket> TPacketService::Packets() const
{
    QList<TSandboxPacket> Result;
    for (const TPacket &Packet : FPackets)
        Result.append(Packet.Info);
    return Result;
}

QJsonArray TPacketService::ToJson() const
{
    // Uploads still running are not kept: after a restart their next chunk is answered InvalidPacketID.
    QJsonArray Array;
    for (const TPacket &Packet : FPackets) {
        // Only packets whose upload finished are saved; broken packets never reach Complete and
        // are left out too.
        if (!Packet.Info.Complete)
            continue;
        QJsonArray Results;
        for (const TLineResult &Line : Packet.Results)
            Results.append(QJsonArray{Line.Number, Line.Code, Line.Parts, Line.MessageID});
        QJsonObject Object{
            {u"PacketID"_s, Packet.Info.PacketID},
            {u"UserName"_s, Packet.Info.UserName},
            {u"FileSize"_s, Packet.Info.FileSize},
            {u"Segments"_s, Packet.Info.Segments},
            {u"ChunkOffsets"_s, ToJsonArray(Packet.Info.ChunkOffsets)},
            {u"LineNumbers"_s, ToJsonArray(Packet.Info.LineNumbers)},
            {u"Sender"_s, Packet.Sender},
            {u"LifeTimeMinutes"_s, Packet.LifeTimeMinutes},
            {u"CompletedAt"_s, Packet.CompletedAt.toString(Qt::ISODateWithMs)},
            {u"Processed"_s, Packet.Processed},
            {u"Results"_s, Results},
        };
        // The raw archive is saved only while it still has to be handled, so Load can process it
        // later.
        if (!Packet.Processed)
            Object.insert(u"Data"_s, QString::fromLatin1(Packet.Data.toBase64()));
        Array.append(Object);
    }
    return Array;
}

void TPacketService::Load(const QJsonArray &Array)
{
    for (const QJsonValue &Value : Array) {
        const QJsonObject Object = Value.toObject();
        TPacket Packet;
        Packet.Info.PacketID = Object.value(u"PacketID"_s).toString();
        Packet.ID = QUuid::fromString(Packet.Info.PacketID);
        Packet.Info.UserName = Object.value(u"UserName"_s).toString();
        Packet.Info.FileSize = Object.value(u"FileSize"_s).toInteger();
        Packet.Info.Segments = Object.value(u"Segments"_s).toInt();
        // Only complete packets are ever saved, so the received count and the completion flag are
        // restored from the file size rather than stored.
        Packet.Info.Received = Packet.Info.FileSize;
        Packet.Info.Complete = true;
        for (const QJsonValue &Offset : Object.value(u"ChunkOffsets"_s).toArray())
            Packet.Info.ChunkOffsets.append(Offset.toInteger());
        for (const QJsonValue &Number : Object.value(u"LineNumbers"_s).toArray())
            Packet.Info.LineNumbers.append(Number.toInt(-1));
        Packet.Sender = Object.value(u"Sender"_s).toString();
        Packet.LifeTimeMinutes = Object.value(u"LifeTimeMinutes"_s).toInt();
        Packet.CompletedAt =
            QDateTime::fromString(Object.value(u"CompletedAt"_s).toString(), Qt::ISODateWithMs).toUTC();
        Packet.Processed = Object.value(u"Processed"_s).toBool();
        for (const QJsonValue &Item : Object.value(u"Results"_s).toArray()) {
            const QJsonArray Fields = Item.toArray();
            Packet.Results.append(
                {Fields.at(0).toString(), Fields.at(1).toString(), Fields.at(2).toInt(), Fields.at(3).toString()});
        }
        if (!Packet.Processed) {
            Packet.Data = QByteArray::fromBase64(Object.value(u"Data"_s).toString().toLatin1());
            // A packet that cannot be handled any more is of no use; so is one without an identity.
            if (!Inflate(Packet.Data))
                continue;
        }
        // Entries without a guid or a valid completion time, and guids that are already loaded,
        // are skipped, so loading the same array twice adds nothing.
        if (Packet.ID.isNull() || !Packet.CompletedAt.isValid() || Find(Packet.ID))
            continue;
        FPackets.append(Packet);
    }
}

/*
 * Sends packets of messages to the SMS gateway and fetches their statistics. An upload compresses
 * the packet file with zlib, announces it with a header call that returns a packet ID, and then
 * sends the compressed bytes in base64 chunks. A statistics request is first checked over SOAP,
 * and its file is then downloaded over HTTP(S) and unpacked to disk. Result codes are mapped to
 * ESMSFinalFatalException or ESMSFatalException through lookup tables. The SOAP client is created
 * lazily and dropped when a proxy value changes, and TProcessingScope marks a running operation,
 * so StopMessagesProcessing can request a stop that the loops check through StopRequested.
 */
#include "gateways/PacketSmsGateway.h"

#include "core/Platform.h"
#include "gateways/Soap12Client.h"
#include "sending/SmsErrors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const char *const CannotConnect = TranslateLater("Невозможно подключиться к СМС шлюзу");
const char *const UnexpectedError = TranslateLater("Непредвиденная ошибка СМС шлюза");
const char *const DatabaseOffline = TranslateLater("Сервер базы данных недоступен");

// Chooses which exception a result code raises: FinalFatal raises ESMSFinalFatalException and
// Fatal raises ESMSFatalException.
enum class TErrorClass
{
    Fatal,
    FinalFatal,
};

// One known gateway result code, the exception class it raises and the message it carries.
struct TResultCode
{
    const char16_t *Code;
    TErrorClass Class;
    const char *Message;
};

// Answers of the packet header and of the statistics request other than "OK".
const TResultCode HeaderResults[] = {
    {u"InvalidCredentials", TErrorClass::FinalFatal,
     TranslateLater(
         "Неправильный логин или пароль\r\nЕсли вы забыли свой пароль, сообщите нам, и мы вам его напомним.")},
    {u"UserDisabled", TErrorClass::FinalFatal,
     TranslateLater("Логин заблокирован\r\nПожалуйста, свяжитесь с нами, чтобы устранить проблему.")},
    {u"FlashMessagesNotSupported", TErrorClass::FinalFatal, TranslateLater("Флэш-СМС не поддерживаются")},
    {u"EmptyPacket", TErrorClass::FinalFatal, TranslateLater("Нет сообщений для обработки")},
    {u"TooLargePacket", TErrorClass::FinalFatal, TranslateLater("Слишком много сообщений для обработки")},
    {u"InvalidSenderAddress", TErrorClass::FinalFatal,
     TranslateLater(
         "Неправильный адрес отправителя\r\nЕсли вы хотите использовать этот адрес отправителя, добавьте его в ваш "
         "список разрешенных адресов.\r\nПо умолчанию разрешен только адрес \"TESTSMS\".")},
    {u"InvalidBalance", TErrorClass::FinalFatal,
     TranslateLater("Недостаточный баланс\r\nПополните баланс и завершите рассылку.")},
    {u"Processing", TErrorClass::FinalFatal,
     TranslateLater("Не все сообщения еще обработаны\r\nПожалуйста, попробуйте позже.")},
    {u"DatabaseOffline", TErrorClass::Fatal, DatabaseOffline},
    {u"Unknown", TErrorClass::Fatal, UnexpectedError},
    {u"Error", TErrorClass::Fatal, UnexpectedError},
};

// Answers to a chunk other than "OK" and "Waiting".
const TResultCode ChunkResults[] = {
    {u"InvalidPacketID", TErrorClass::FinalFatal, TranslateLater("Некорректный идентификатор пакета сообщений")},
    {u"TooLargeChunk", TErrorClass::FinalFatal, TranslateLater("Ошибка при передаче сообщений")},
    {u"InvalidChunk", TErrorClass::FinalFatal, TranslateLater("Ошибка при передаче сообщений")},
    {u"InvalidArchive", TErrorClass::FinalFatal, TranslateLater("Ошибка при передаче сообщений")},
    {u"DatabaseOffline", TErrorClass::Fatal, DatabaseOffline},
    {u"Unknown", TErrorClass::Fatal, UnexpectedError},
    {u"Error", TErrorClass::Fatal, UnexpectedError},
};

// Throws for Code in every case: the matching entry's exception, or a fatal unexpected error when
// the code is not in the table.
template <size_t N>
[[noreturn]] void RaiseResult(const TResultCode (&Table)[N], const QString &Code)
{
    for (const TResultCode &Entry : Table) {
        if (Code == QStringView(Entry.Code)) {
            if (Entry.Class == TErrorClass::FinalFatal)
                throw ESMSFinalFatalException(Translate(Entry.Message));
            throw ESMSFatalException(Translate(Entry.Message));
        }
    }
    // A value the service does not define.
    throw ESMSFatalException(Translate(UnexpectedError));
}

// "OK" is the only accepted answer; every other text, including an empty one, throws.
void CheckHeaderResult(const QString &Code)
{
    if (Code != u"OK"_s)
        RaiseResult(HeaderResults, Code);
}

[[noreturn]] void RaiseCannotConnect()
{
    throw ESMSFatalException(Translate(CannotConnect));
}

QString WithoutTrailingSlash(const QString &Url)
{
    return Url.endsWith(u'/') ? Url.chopped(1) : Url;
}

} // namespace

// Marks an upload or download as running and clears both flags on every way out.
class TPacketSMSGateway::TProcessingScope
{
public:
    explicit TProcessingScope(TPacketSMSGateway &Gateway)
        : FGateway(Gateway)
    {
        // Lets StopMessagesProcessing record a stop only while an operation is running.
        FGateway.FMessagesProcessingStarted = true;
    }
    ~TProcessingScope()
    {
        FGateway.FMessagesProcessingStarted = false;
        // A stop requested during this operation is cleared with it, so it cannot cancel the next
        // one.
        FGateway.FMessagesProcessingTerminated = false;
    }
    TProcessingScope(const TProcessingScope &) = delete;
    TProcessingScope &operator=(const TProcessingScope &) = delete;

private:
    TPacketSMSGateway &FGateway;
};

TPacketSMSGateway::TPacketSMSGateway(const QString &HostUrl, QString Namespace, THttpOptions Options,
                                     bool PlainHttpDownload)
    : FHostHTTPURL(WithoutTrailingSlash(HostUrl))
    , FWebServiceHTTPURL(FHostHTTPURL + u"/FileTransfer.asmx"_s)
    , FDownloadHTTPURL(FHostHTTPURL + u"/DownloadFile.ashx"_s)
    , FNamespace(std::move(Namespace))
    , FOptions(std::move(Options))
    , FPlainHttpDownload(PlainHttpDownload)
{
}

TPacketSMSGateway::~TPacketSMSGateway() = default;

void TPacketSMSGateway::ProxyChanged()
{
    // EnsureService builds a new client with the new proxy values on the next call.
    FPacketSMSSoap.reset();
}

void TPacketSMSGateway::CheckUserName() const
{
    // A login made only of blanks counts as empty and is refused before any network traffic.
    if (UserName().trimmed().isEmpty())
        throw ESMSFinalFatalException(Translate("Пустой логин\r\nЕсли у вас нет логина, зарегистрируйтесь."));
}

// Creates and connects the SOAP client only when there is none. Any failure leaves no client and
// raises the cannot-connect error.
void TPacketSMSGateway::EnsureService()
{
    if (FPacketSMSSoap)
        return;
    try {
        auto Client = std::make_unique<TSoap12Client>(FWebServiceHTTPURL, FOptions);
        Client->Connect(MakeHttpProxy(Proxy(), ProxyUserName(), ProxyPassword()));
        FPacketSMSSoap = std::move(Client);
    } catch (const Exception &) {
        FPacketSMSSoap.reset();
    }
    if (!FPacketSMSSoap)
        RaiseCannotConnect();
}

// Probes the gateway with a statistics request for ZeroPacketID. Any answer, whatever its result
// code, counts as enabled, and only an exception counts as disabled.
bool TPacketSMSGateway::Enabled()
{
    try {
        EnsureService();
        FPacketSMSSoap->Call(FNamespace, FNamespace + u"RequestPacketStatistics"_s, u"RequestPacketStatistics"_s,
                             {{u"userName"_s, UserName()},
                              {u"password"_s, Password()},
                              {u"packetID"_s, QString::fromLatin1(ZeroPacketID)}});
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// Returns the whole file as one zlib stream at the best compression level. Open, setup and read
// failures raise EInOutError.
QByteArray TPacketSMSGateway::CompressFile(const QString &FileName) const
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EInOutError(Translate("Невозможно открыть файл %1").arg(FileName));
    z_stream Stream{};
    if (deflateInit(&Stream, Z_BEST_COMPRESSION) != Z_OK)
        throw EInOutError(Translate("Невозможно сжать файл %1").arg(FileName));
    // The file is read block by block, so memory holds the compressed packet and one block.
    QByteArray Input(1 << 20, Qt::Uninitialized);
    QByteArray Output;
    // Z_FINISH is used for the last block read; an empty file finishes on the first pass because
    // Read is 0.
    int Flush = Z_NO_FLUSH;
    do {
        const qint64 Read = File.read(Input.data(), Input.size());
        if (Read < 0) {
            deflateEnd(&Stream);
            throw EInOutError(Translate("Невозможно прочитать файл %1").arg(FileName));
        }
        Flush = File.atEnd() || Read == 0 ? Z_FINISH : Z_NO_FLUSH;
        Stream.next_in = reinterpret_cast<Bytef *>(Input.data());
        Stream.avail_in = static_cast<uInt>(Read);
        do {
            // Keeps at least 64 KiB free behind the output written so far. It grows by 64 KiB or a
            // quarter of the current size, whichever is larger: from 0 to 65536, and from 400000
            // to 500000.
            if (Output.size() - static_cast<qsizetype>(Stream.total_out) < 65536)
                Output.resize(Output.size() + std::max<qsizetype>(65536, Output.size() / 4));
            // total_out counts all output so far, so the next output goes right after it even
            // after a resize has moved the buffer.
            Stream.next_out = reinterpret_cast<Bytef *>(Output.data()) + Stream.total_out;
            Stream.avail_out = static_cast<uInt>(Output.size() - static_cast<qsizetype>(Stream.total_out));
            deflate(&Stream, Flush);
        } while (Stream.avail_out == 0 || (Flush == Z_FINISH && Stream.avail_in > 0));
    } while (Flush != Z_FINISH);
    // Cuts the spare room left by the growth steps, so the result holds only the compressed bytes.
    Output.resize(static_cast<qsizetype>(Stream.total_out));
    deflateEnd(&Stream);
    Output.squeeze();
    return Output;
}

// Announces the packet and returns the ID the chunks must carry. LifeTime is given in minutes and
// sent in seconds: 5 becomes "300". The cast to qint64 keeps large values from overflowing int.
QString TPacketSMSGateway::CallHeader(bool IsFlash, int LifeTime, qint64 Size, int SegmentsCount)
{
    TSoapResult Answer;
    try {
        Answer = FPacketSMSSoap->Call(FNamespace, FNamespace + u"SendRoublePacketHeader"_s, u"SendRoublePacketHeader"_s,
                                      {{u"userName"_s, UserName()},
                                       {u"password"_s, Password()},
                                       {u"isFlash"_s, IsFlash ? u"true"_s : u"false"_s},
                                       {u"lifeTime"_s, QString::number(static_cast<qint64>(LifeTime) * 60)},
                                       {u"senderAddr"_s, Address()},
                                       {u"fileSize"_s, QString::number(Size)},
                                       {u"segmentsNumber"_s, QString::number(SegmentsCount)}});
    } catch (const ESoapCallError &) {
        RaiseCannotConnect();
    }
    // The result is checked before the ID is read, so an ID is returned only with "OK".
    CheckHeaderResult(Answer.Field(u"Result"_s));
    return Answer.Field(u"PacketID"_s);
}

void TPacketSMSGateway::SendChunk(const QString &PacketID, const QByteArray &Data, qsizetype Offset, bool Last)
{
    TSoapResult Answer;
    try {
        // Every chunk is ChunkSize bytes except the last, which takes what is left. fromRawData
        // points into Data without copying it.
        const qsizetype Length = std::min<qsizetype>(ChunkSize, Data.size() - Offset);
        Answer = FPacketSMSSoap->Call(
            FNamespace, FNamespace + u"SendPacketChunk"_s, u"SendPacketChunk"_s,
            {{u"packetID"_s, PacketID},
             {u"chunkData"_s,
              QString::fromLatin1(QByteArray::fromRawData(Data.constData() + Offset, Length).toBase64())},
             {u"fileOffset"_s, QString::number(Offset)}});
    } catch (const ESoapCallError &) {
        RaiseCannotConnect();
    }
    const QString &Code = Answer.Text;
    // The gateway answers "Waiting" to every chunk but the last and "OK" to the last.
    if ((Last && Code == u"OK"_s) || (!Last && Code == u"Waiting"_s))
        return;
    // "OK" before the end or "Waiting" at the end means the service took the chunk wrongly.
    RaiseResult(ChunkResults, Code == u"OK"_s || Code == u"Waiting"_s ? u"InvalidChunk"_s : Code);
}

void TPacketSMSGateway::SendRoubleMessagesPacket(const QString &FileName, bool IsFlash, int LifeTime, int SegmentsCount,
                                                 QString &PacketID)
{
    // PacketID is cleared before any work, so it stays empty unless the whole packet went through.
    CheckUserName();
    PacketID.clear();
    TProcessingScope Processing(*this);
    EnsureService();

    const QByteArray Compressed = CompressFile(FileName);
    // The progress range is the size of the compressed packet, and OnProgress reports bytes sent
    // within it.
    if (OnStartProgress)
        OnStartProgress(static_cast<int>(Compressed.size()));
    // A stop before the header call returns without a packet ID and sends nothing to the gateway.
    if (StopRequested())
        return;
    const QString NewPacketID = CallHeader(IsFlash, LifeTime, Compressed.size(), SegmentsCount);
    for (qsizetype Offset = 0; Offset < Compressed.size(); Offset += ChunkSize) {
        // A stop between chunks leaves the announced packet incomplete, and PacketID stays empty.
        if (StopRequested())
            return;
        // True when the rest fits into one chunk, so the chunk that reaches the end is sent as the
        // last one.
        const bool Last = Compressed.size() - Offset <= ChunkSize;
        SendChunk(NewPacketID, Compressed, Offset, Last);
        if (OnProgress)
            OnProgress(static_cast<int>(std::min<qsizetype>(Offset + ChunkSize, Compressed.size())));
    }
    if (OnStopProgress)
        OnStopProgress();
    // Set only after every chunk was accepted and the loop ran to the end.
    PacketID = NewPacketID;
}

TPacketSMSGateway::TDownloadProxy TPacketSMSGateway::SplitDownloadProxy(const QString &Proxy)
{
    // The last colon splits off the port only when the text after it is a number and the colon is
    // not the first character: "host:3128" gives host and 3128, while "host" and "host:abc" keep
    // the whole text with port 8080.
    const qsizetype Colon = Proxy.lastIndexOf(u':');
    if (Colon > 0) {
        bool IsNumber = false;
        const int Port = Proxy.mid(Colon + 1).toInt(&IsNumber);
        if (IsNumber)
            return {Proxy.left(Colon), Port};
    }
    return {Proxy, 8080};
}

// The text is encoded as windows-1251 and every byte is percent-encoded except Latin letters,
// digits and "!$'()*,-.". A space becomes "%20", and each escape has two upper-case hex digits.
QString TPacketSMSGateway::PercentEncode1251(const QString &Text)
{
    QStringEncoder Encoder("windows-1251");
    const QByteArray Bytes = Encoder.encode(Text);
    QString Result;
    Result.reserve(Bytes.size() * 3);
    for (const char Byte : Bytes) {
        const auto Unsigned = static_cast<unsigned char>(Byte);
        const bool Plain = (Unsigned >= 'A' && Unsigned <= 'Z') || (Unsigned >= 'a' && Unsigned <= 'z') ||
                           (Unsigned >= '0' && Unsigned <= '9') || std::strchr("!$'()*,-.", Byte) != nullptr;
        // strchr also finds the terminating zero, so a zero byte would count as plain without this
        // check; it is written as "%00" instead.
        if (Plain && Unsigned != 0)
            Result += QLatin1Char(Byte);
        else
            Result += u'%' + QString::number(Unsigned, 16).toUpper().rightJustified(2, u'0');
    }
    return Result;
}

QString TPacketSMSGateway::DownloadUrl(const QString &PacketID) const
{
    QString Url = FDownloadHTTPURL;
    if (FPlainHttpDownload && Url.startsWith(u"https://"_s))
        Url = u"http"_s + Url.mid(5);
    return Url + u"?UserName="_s + PercentEncode1251(UserName()) + u"&Password="_s + PercentEncode1251(Password()) +
           u"&ID="_s + PercentEncode1251(PacketID);
}

QByteArray TPacketSMSGateway::Download(const QString &Url)
{
    // Each download uses its own transport, built from the account's proxy split into host and
    // port.
    THttpTransport Transport(FOptions);
    if (!Proxy().isEmpty()) {
        const TDownloadProxy Split = SplitDownloadProxy(Proxy());
        THttpProxy DownloadProxy = MakeHttpProxy(Split.Host, ProxyUserName(), ProxyPassword());
        DownloadProxy.Port = Split.Port;
        Transport.SetProxy(DownloadProxy);
    }
    try {
        // The HEAD request sets the progress range. FDownloadMax counts every header line plus two
        // bytes for its line end, then the Content-Length: two lines of 20 and 30 characters and a
        // length of 1000 give 1054. Without a length the range is 0.
        const THttpResponse Head = Transport.Head(Url);
        // Any status outside 200 to 299, on HEAD or on GET, is reported as a failure to connect.
        if (Head.Status < 200 || Head.Status > 299)
            RaiseCannotConnect();
        bool HasLength = false;
        const qint64 Length = Head.Header("Content-Length").toLongLong(&HasLength);
        qint64 HeaderLength = 0;
        for (const QByteArray &Line : Head.HeaderLines)
            HeaderLength += Line.size() + 2;
        FDownloadMax = HasLength ? HeaderLength + Length : 0;
    } catch (const EHttpError &) {
        RaiseCannotConnect();
    }
    if (OnStartProgress)
        OnStartProgress(static_cast<int>(FDownloadMax));
    // A stop after the HEAD returns an empty body without starting the download.
    if (StopRequested())
        return {};

    FDownloadPos = 0;
    QByteArray Body;
    try {
        // The body is collected block by block, and the receiver's false return makes the
        // transport stop the transfer at the next block.
        const THttpResponse Response = Transport.Get(Url, [this, &Body](const char *Data, qsizetype Size) {
            Body.append(Data, Size);
            FDownloadPos += Size;
            if (OnProgress)
                OnProgress(static_cast<int>(FDownloadPos));
            return !StopRequested();
        });
        if (Response.Status < 200 || Response.Status > 299)
            RaiseCannotConnect();
    } catch (const EHttpAborted &) {
        // Stopped on request: ends quietly, and nothing is written.
    } catch (const EHttpError &) {
        RaiseCannotConnect();
    }
    if (OnStopProgress)
        OnStopProgress();
    // After a stop this can be a partial body. The caller checks StopRequested again before using
    // it.
    return Body;
}

namespace {

// Unpacks a zlib stream into FileName; the file appears only when all of it could be unpacked.
void InflateToFile(const QByteArray &Data, const QString &FileName)
{
    z_stream Stream{};
    if (inflateInit(&Stream) != Z_OK)
        throw EZDecompressionError(Translate("Ошибка распаковки данных"));
    // QSaveFile writes to a temporary file and replaces FileName only on commit, so any failure
    // below leaves no partial file.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly)) {
        inflateEnd(&Stream);
        throw EInOutError(Translate("Невозможно создать файл %1").arg(FileName));
    }
    Stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.constData()));
    Stream.avail_in = static_cast<uInt>(Data.size());
    QByteArray Block(1 << 16, Qt::Uninitialized);
    int Status = Z_OK;
    // Inflates into a 64 KiB block and writes what each call produced, until the end of the zlib
    // stream.
    while (Status != Z_STREAM_END) {
        Stream.next_out = reinterpret_cast<Bytef *>(Block.data());
        Stream.avail_out = static_cast<uInt>(Block.size());
        Status = inflate(&Stream, Z_NO_FLUSH);
        if (Status != Z_OK && Status != Z_STREAM_END) {
            inflateEnd(&Stream);
            throw EZDecompressionError(Translate("Ошибка распаковки данных"));
        }
        const qsizetype Produced = Block.size() - static_cast<qsizetype>(Stream.avail_out);
        if (Produced > 0 && File.write(Block.constData(), Produced) != Produced) {
            inflateEnd(&Stream);
            throw EInOutError(Translate("Невозможно записать файл %1").arg(FileName));
        }
        // No input left and no output produced while the stream is still open means the data is
        // cut short; the loop would otherwise never end.
        if (Status == Z_OK && Stream.avail_in == 0 && Produced == 0) {
            // The data ended before the stream did.
            inflateEnd(&Stream);
            throw EZDecompressionError(Translate("Ошибка распаковки данных"));
        }
    }
    inflateEnd(&Stream);
    if (!File.commit())
        throw EInOutError(Translate("Невозможно записать файл %1").arg(FileName));
}

} // namespace

// The statistics request comes first, and its result goes through the header table, so
// "Processing" raises its own message before any download starts.
void TPacketSMSGateway::GetMessagesPacketStatistics(const QString &FileName, const QString &PacketID)
{
    CheckUserName();
    TProcessingScope Processing(*this);
    EnsureService();

    TSoapResult Answer;
    try {
        Answer =
            FPacketSMSSoap->Call(FNamespace, FNamespace + u"RequestPacketStatistics"_s, u"RequestPacketStatistics"_s,
                                 {{u"userName"_s, UserName()}, {u"password"_s, Password()}, {u"packetID"_s, PacketID}});
    } catch (const ESoapCallError &) {
        RaiseCannotConnect();
    }
    CheckHeaderResult(Answer.Text);

    const QByteArray Body = Download(DownloadUrl(PacketID));
    // A stopped download writes no file.
    if (StopRequested())
        return;
    InflateToFile(Body, FileName);
}

void TPacketSMSGateway::StopMessagesProcessing()
{
    // A stop while nothing is running is ignored, so it cannot cancel a later operation.
    if (FMessagesProcessingStarted)
        FMessagesProcessingTerminated = true;
}

/*
 * Builds SOAP 1.2 requests for one service path of the sandbox and posts them over the shared
 * connection, and adds helpers for zlib packing and for the download address. Envelope wraps the
 * escaped fields in the operation element under the service namespace. ContentType carries the
 * action inside the content type, and Call joins the two into Post. CallResult then picks the
 * operation's Result element out of the answer. ZlibCompress and ZlibUncompress handle whole
 * buffers in one go, and DownloadPath percent-encodes each query value through DownloadEncode.
 */
#pragma once

#include "SoapTestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <httplib.h>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

// Posts SOAP 1.2 calls to one service of a sandbox the way the program's packet and customer clients build
// them, over one kept-alive connection.
class TSoap12TestClient : public TSoapTestConnection
{
public:
    // Path is the service's request path on the sandbox. ActionPrefix goes straight in front of an
    // operation name to form its action, with no separator added.
    TSoap12TestClient(const QString &BaseUrl, std::string Path, QString Namespace, QString ActionPrefix)
        : TSoapTestConnection(BaseUrl)
        , FPath(std::move(Path))
        , FNamespace(std::move(Namespace))
        , FActionPrefix(std::move(ActionPrefix))
    {
    }

    // Values are escaped here.
    std::string Envelope(const QString &Operation, const TFields &Fields) const
    {
        QString Text = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                                      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><") +
                       Operation + QStringLiteral(" xmlns=\"") + FNamespace + QStringLiteral("\">");
        // Each field becomes <Name>escaped value</Name>, in the given order; the names themselves
        // go in unescaped.
        for (const auto &[Name, Value] : Fields)
            Text += u'<' + Name + u'>' + Escape(Value) + QStringLiteral("</") + Name + u'>';
        Text += QStringLiteral("</") + Operation + QStringLiteral("></soap12:Body></soap12:Envelope>");
        // toStdString gives UTF-8, which matches the encoding named in the XML declaration.
        return Text.toStdString();
    }

    std::string ContentType(const QString &Operation) const
    {
        // SOAP 1.2 carries the action as a parameter of the content type rather than as a separate
        // header. With prefix P and operation Op, the value ends in action="POp".
        return "application/soap+xml; charset=utf-8; action=\"" + QString(FActionPrefix + Operation).toStdString() +
               '"';
    }

    TAnswer Post(const std::string &Body, const std::string &ContentType)
    {
        // No extra headers are sent, because the action travels in ContentType.
        return PostTo(FPath, {}, Body, ContentType);
    }

    TAnswer Call(const QString &Operation, const TFields &Fields)
    {
        return Post(Envelope(Operation, Fields), ContentType(Operation));
    }

    // The content of <OperationResult> of a call.
    QString CallResult(const QString &Operation, const TFields &Fields)
    {
        // Gives a null string when the answer has no such element or did not arrive, since Body is
        // then empty.
        return Call(Operation, Fields).Field(Operation + QStringLiteral("Result"));
    }

private:
    std::string FPath;
    QString FNamespace;
    QString FActionPrefix;
};

inline QByteArray ZlibCompress(const QByteArray &Data)
{
    // compressBound gives the largest size compress2 can produce, so the buffer never runs short.
    // compress2 then lowers Size to the bytes it actually wrote, and the truncate drops the rest.
    uLongf Size = compressBound(static_cast<uLong>(Data.size()));
    QByteArray Result(static_cast<qsizetype>(Size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(Result.data()), &Size, reinterpret_cast<const Bytef *>(Data.constData()),
                  static_cast<uLong>(Data.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    Result.truncate(static_cast<qsizetype>(Size));
    return Result;
}

// Null when Data is not a zlib stream.
inline QByteArray ZlibUncompress(const std::string &Data)
{
    z_stream Stream = {};
    if (inflateInit(&Stream) != Z_OK)
        return {};
    Stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.data()));
    Stream.avail_in = static_cast<uInt>(Data.size());
    // Starts as an empty but non-null array, so a valid stream of nothing still differs from the
    // null failure result.
    QByteArray Result("");
    char Buffer[16384];
    int Status = Z_OK;
    // Inflates in 16 KiB rounds and appends what each round wrote, until inflate reports the end
    // of the stream or an error.
    while (Status == Z_OK) {
        Stream.next_out = reinterpret_cast<Bytef *>(Buffer);
        Stream.avail_out = sizeof(Buffer);
        Status = inflate(&Stream, Z_NO_FLUSH);
        Result.append(Buffer, qsizetype(sizeof(Buffer) - Stream.avail_out));
    }
    inflateEnd(&Stream);
    // Anything but a complete stream, including input that stops early, gives the null array.
    return Status == Z_STREAM_END ? Result : QByteArray();
}

// A value of the download address: its Windows-1251 bytes, every one but letters, digits and !$'()*,-. as %XX.
inline std::string DownloadEncode(const QString &Value)
{
    // The value is encoded before escaping, so each %XX is a Windows-1251 byte, not a UTF-8 one.
    QStringEncoder Encoder("windows-1251");
    const QByteArray Bytes = Encoder(Value);
    std::string Result;
    for (const char Char : Bytes) {
        const unsigned char Byte = static_cast<unsigned char>(Char);
        // Example: "a b+" becomes "a%20b%2B", because space is 0x20 and plus is 0x2B.
        if ((Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z') || (Byte >= '0' && Byte <= '9') ||
            std::string_view("!$'()*,-.").find(Char) != std::string_view::npos) {
            Result += Char;
        } else {
            static const char Hex[] = "0123456789ABCDEF";
            Result += '%';
            // Writes the high nibble and then the low one, as uppercase hex digits.
            Result += Hex[Byte >> 4];
            Result += Hex[Byte & 15];
        }
    }
    return Result;
}

inline std::string DownloadPath(const QString &UserName, const QString &Password, const QString &PacketID)
{
    // Each value is escaped on its own, so an & or = inside a password cannot split the query.
    return "/DownloadFile.ashx?UserName=" + DownloadEncode(UserName) + "&Password=" + DownloadEncode(Password) +
           "&ID=" + DownloadEncode(PacketID);
}

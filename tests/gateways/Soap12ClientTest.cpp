/*
 * Checks both halves of the SOAP 1.2 client without any network. BuildEnvelope must produce a
 * byte-exact document-literal request. ReadAnswer must pull the named operation's result out of a
 * response, or throw ESoapCallError. ReadAnswer is given the bare operation name, while the answer
 * wraps the result in NameResponse and NameResult elements.
 */
#include "gateways/Soap12Client.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(Soap12ClientTest, EnvelopeIsDocumentLiteralWithEscapedValues)
{
    // Parameters are written in the given order as children of the operation element, which
    // carries the namespace. Markup characters become entities, while Cyrillic stays as plain
    // UTF-8 bytes.
    const QByteArray Envelope = TSoap12Client::BuildEnvelope(
        u"urn:packets/"_s, u"RequestPacketStatistics"_s,
        {{u"userName"_s, u"Иван&<Co>"_s}, {u"password"_s, u"p\"'"_s}, {u"packetID"_s, u"00000000-0000"_s}});
    EXPECT_EQ(Envelope,
              u"<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
              u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              u"xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
              u"<RequestPacketStatistics xmlns=\"urn:packets/\"><userName>Иван&amp;&lt;Co&gt;</userName>"
              u"<password>p&quot;&apos;</password><packetID>00000000-0000</packetID></RequestPacketStatistics>"
              u"</soap12:Body></soap12:Envelope>"_s.toUtf8());
}

TEST(Soap12ClientTest, ReadsPlainAndStructuredResults)
{
    // Wraps a body fragment in an envelope that uses the soap prefix, so the reader is shown to
    // accept a prefix other than the soap12 one it writes.
    const auto Answer = [](const QByteArray &Inner) -> QByteArray {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
               "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
               Inner + "</soap:Body></soap:Envelope>";
    };
    // A result element holding only text comes back in Text. One holding child elements is read
    // through Field by child name.
    const TSoapResult Plain = TSoap12Client::ReadAnswer(
        Answer("<SendPacketChunkResponse xmlns=\"urn:p/\"><SendPacketChunkResult>Waiting</SendPacketChunkResult>"
               "</SendPacketChunkResponse>"),
        u"SendPacketChunk"_s);
    EXPECT_EQ(Plain.Text, u"Waiting"_s);

    const TSoapResult Structured = TSoap12Client::ReadAnswer(
        Answer("<SendRoublePacketHeaderResponse xmlns=\"urn:p/\"><SendRoublePacketHeaderResult><Result>OK</Result>"
               "<PacketID>6f1c0c5e-1111-2222-3333-444455556666</PacketID></SendRoublePacketHeaderResult>"
               "</SendRoublePacketHeaderResponse>"),
        u"SendRoublePacketHeader"_s);
    EXPECT_EQ(Structured.Field(u"Result"_s), u"OK"_s);
    EXPECT_EQ(Structured.Field(u"PacketID"_s), u"6f1c0c5e-1111-2222-3333-444455556666"_s);

    // Each body must make ReadAnswer throw: text that is not XML, a SOAP fault, a response to a
    // different operation, and XML without an envelope.
    const struct
    {
        const char *Name;
        QByteArray Body;
    } Broken[] = {
        {"no xml", "Service Unavailable"},
        {"fault", Answer("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code></soap:Fault>")},
        {"another operation", Answer("<GetTariffResponse xmlns=\"urn:p/\"/>")},
        {"no envelope", "<html><body>Proxy error</body></html>"},
    };
    for (const auto &Case : Broken) {
        SCOPED_TRACE(Case.Name);
        EXPECT_THROW(TSoap12Client::ReadAnswer(Case.Body, u"SendPacketChunk"_s), ESoapCallError);
    }
}

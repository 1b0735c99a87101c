/*
 * Sends SOAP 1.2 document/literal calls over a kept HTTP transport and reads their answers. Call
 * builds the envelope with BuildEnvelope and posts it through the transport that Connect made. It
 * turns transport errors and statuses outside 200–299 into ESoapCallError and hands the body to
 * ReadAnswer. ReadAnswer walks the parsed document by local element names only, so the answer's
 * prefixes and namespace URIs are never compared. Connect must come before Call, and Disconnect
 * drops the transport so that the next Connect builds one with a new proxy.
 */
#include "gateways/Soap12Client.h"

#include "gateways/XmlText.h"

#include <pugixml.hpp>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drops any namespace prefix: "soap12:Envelope" gives "Envelope", and a name without a colon comes
// back whole.
QString LocalName(const pugi::xml_node &Node)
{
    const QString Name = QString::fromUtf8(Node.name());
    const qsizetype Colon = Name.indexOf(u':');
    return Colon >= 0 ? Name.mid(Colon + 1) : Name;
}

// Returns a null node when Parent is null or has no such element child, so callers can chain
// lookups and test only the last one.
pugi::xml_node FirstChildNamed(const pugi::xml_node &Parent, const QString &Name)
{
    for (pugi::xml_node Child = Parent.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() == pugi::node_element && LocalName(Child) == Name)
            return Child;
    }
    return {};
}

// Tells a plain value from a structured result; text and comment children do not count.
bool HasElementChildren(const pugi::xml_node &Node)
{
    for (pugi::xml_node Child = Node.first_child(); Child; Child = Child.next_sibling()) {
        if (Child.type() == pugi::node_element)
            return true;
    }
    return false;
}

} // namespace

TSoap12Client::TSoap12Client(QString EndpointUrl, THttpOptions Options)
    : FEndpointUrl(std::move(EndpointUrl))
    , FOptions(std::move(Options))
{
}

TSoap12Client::~TSoap12Client() = default;

// Does nothing while a transport exists, so a new Proxy takes effect only after Disconnect. The
// transport is stored only after SetProxy and ProbeProxy return, so a probe that throws leaves the
// client unconnected.
void TSoap12Client::Connect(const THttpProxy &Proxy)
{
    if (FTransport)
        return;
    auto Transport = std::make_unique<THttpTransport>(FOptions);
    Transport->SetProxy(Proxy);
    Transport->ProbeProxy(FEndpointUrl);
    FTransport = std::move(Transport);
}

void TSoap12Client::Disconnect()
{
    FTransport.reset();
}

QByteArray TSoap12Client::BuildEnvelope(const QString &Namespace, const QString &Operation,
                                        const TSoapParameters &Parameters)
{
    QString Envelope = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       u"<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       u"xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                       u"<soap12:Body>"_s;
    Envelope += u'<' + Operation + u" xmlns=\""_s + XmlEscape(Namespace) + u"\">"_s;
    for (const auto &[Name, Value] : Parameters)
        Envelope += u'<' + Name + u'>' + XmlEscape(Value) + u"</"_s + Name + u'>';
    Envelope += u"</"_s + Operation + u"></soap12:Body></soap12:Envelope>"_s;
    return Envelope.toUtf8();
}

TSoapResult TSoap12Client::ReadAnswer(const QByteArray &Body, const QString &Operation)
{
    pugi::xml_document Document;
    // Parsed as UTF-8 whatever encoding the document declares.
    const pugi::xml_parse_result Parsed = Document.load_buffer(Body.constData(), static_cast<size_t>(Body.size()),
                                                               pugi::parse_default, pugi::encoding_utf8);
    if (!Parsed)
        throw ESoapCallError(u"The answer is no XML: "_s + QString::fromUtf8(Parsed.description()));
    const pugi::xml_node Envelope = Document.document_element();
    if (LocalName(Envelope) != u"Envelope"_s)
        throw ESoapCallError(u"The answer is no SOAP envelope"_s);
    // A missing Body makes SoapBody null, so neither Fault nor Response is found and the call
    // fails with the "holds no Response" error below.
    const pugi::xml_node SoapBody = FirstChildNamed(Envelope, u"Body"_s);
    if (FirstChildNamed(SoapBody, u"Fault"_s))
        throw ESoapCallError(u"The service answered with a fault"_s);
    // For Operation "GetTariff" the answer must hold GetTariffResponse, and inside it
    // GetTariffResult.
    const pugi::xml_node Response = FirstChildNamed(SoapBody, Operation + u"Response"_s);
    const pugi::xml_node Result = FirstChildNamed(Response, Operation + u"Result"_s);
    if (!Response)
        throw ESoapCallError(u"The answer holds no "_s + Operation + u"Response"_s);
    TSoapResult Answer;
    if (!Result)
        return Answer; // a result that is nil or left out
    // A plain value is trimmed; the field values of a structured result below are kept as they
    // are.
    if (!HasElementChildren(Result)) {
        Answer.Text = QString::fromUtf8(Result.child_value()).trimmed();
        return Answer;
    }
    // Fields repeated under one local name keep the last value, since insert replaces the earlier
    // one.
    for (pugi::xml_node Field = Result.first_child(); Field; Field = Field.next_sibling()) {
        if (Field.type() == pugi::node_element)
            Answer.Fields.insert(LocalName(Field), QString::fromUtf8(Field.child_value()));
    }
    return Answer;
}

TSoapResult TSoap12Client::Call(const QString &Namespace, const QString &Action, const QString &Operation,
                                const TSoapParameters &Parameters)
{
    if (!FTransport)
        throw ESoapCallError(u"Not connected"_s);
    const QList<QByteArray> Headers = {
        "Content-Type: application/soap+xml; charset=utf-8; action=\"" + Action.toUtf8() + '"',
    };
    THttpResponse Response;
    try {
        // Transport failures come out as ESoapCallError carrying the transport's message, so
        // callers catch a single type.
        Response = FTransport->Post(FEndpointUrl, BuildEnvelope(Namespace, Operation, Parameters), Headers);
    } catch (const EHttpError &Error) {
        throw ESoapCallError(Error.Message());
    }
    // A fault comes with status 500 and is a failed call like any other error status.
    if (Response.Status < 200 || Response.Status > 299)
        throw ESoapCallError(u"HTTP status %1"_s.arg(Response.Status));
    return ReadAnswer(Response.Body, Operation);
}

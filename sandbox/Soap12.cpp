/*
 * Reads SOAP 1.2 requests and writes SOAP 1.2 answers and faults for the sandbox's services.
 * ReadSoap12Call checks the Content-Type header through ParseContentType, parses the body with
 * pugixml, then walks envelope, Body and operation element with the namespace-aware helpers of
 * XmlNodes. It stops at the first check that fails and leaves its reason in Problem. Soap12Answer
 * and Soap12Fault build their envelopes as text, and only the namespace and the fault text pass
 * through Soap12Escape.
 */
#include "sandbox/Soap12.h"

#include "sandbox/XmlNodes.h"

#include <cstring>
#include <pugixml.hpp>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both the Envelope and its Body must be in this namespace; matching is by the URI declared,
// whatever prefix the request uses.
const QString EnvelopeNamespace = u"http://www.w3.org/2003/05/soap-envelope"_s;

// Returns the first element child of Parent with this local name and namespace URI, or a null node
// when none matches or Parent is itself null.
pugi::xml_node ChildElement(pugi::xml_node Parent, const QString &Name, const QString &Namespace)
{
    for (pugi::xml_node Child : Parent.children()) {
        if (Child.type() == pugi::node_element && LocalName(Child) == Name && NamespaceOf(Child) == Namespace)
            return Child;
    }
    return {};
}

// The media type and parameters of a Content-Type value; parameter names in lower case, quoted values
// unquoted. Semicolons inside quotes do not split.
struct TContentType
{
    QString MediaType;
    QHash<QString, QString> Parameters;
};

// Splits on unquoted semicolons, so for application/soap+xml; charset=utf-8; action="urn:a;b" the
// parts are the media type, charset=utf-8 and action=urn:a;b. A backslash inside quotes keeps the
// next character and is itself dropped.
TContentType ParseContentType(const QString &Text)
{
    QStringList Parts;
    QString Current;
    bool Quoted = false;
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        const QChar Char = Text[Index];
        if (Char == u'"')
            Quoted = !Quoted;
        else if (Char == u'\\' && Quoted && Index + 1 < Text.size())
            Current += Text[++Index];
        else if (Char == u';' && !Quoted) {
            Parts.append(Current);
            Current.clear();
            continue;
        }
        if (Char != u'"' && Char != u'\\')
            Current += Char;
    }
    Parts.append(Current);
    TContentType Result;
    // A part is always appended after the loop, so takeFirst has a part to take; an empty Text
    // gives an empty media type.
    Result.MediaType = Parts.takeFirst().trimmed().toLower();
    for (const QString &Part : std::as_const(Parts)) {
        const qsizetype Equals = Part.indexOf(u'=');
        // A part with no '=' or starting with it is skipped; a repeated name keeps its last value,
        // and values keep their case.
        if (Equals > 0)
            Result.Parameters.insert(Part.left(Equals).trimmed().toLower(), Part.mid(Equals + 1).trimmed());
    }
    return Result;
}

} // namespace

QString Soap12Escape(const QString &Text)
{
    return EscapeXmlText(Text);
}

TSoap12Call ReadSoap12Call(const std::string &ContentType, const std::string &Body, const QString &Namespace,
                           const QString &ActionPrefix, const QStringList &Operations)
{
    TSoap12Call Call;
    const TContentType Type = ParseContentType(QString::fromStdString(ContentType));
    const QString Charset = Type.Parameters.value(u"charset"_s);
    // A missing charset is accepted; one that is given must be utf-8 in any letter case.
    if (Type.MediaType != u"application/soap+xml" ||
        (!Charset.isEmpty() && Charset.compare(u"utf-8", Qt::CaseInsensitive) != 0)) {
        Call.Problem = u"Unsupported media type "_s + QString::fromStdString(ContentType) +
                       u", must be: application/soap+xml; charset=utf-8.";
        return Call;
    }
    if (Body.empty()) {
        Call.Problem = u"Request body is empty."_s;
        return Call;
    }
    pugi::xml_document Document;
    // parse_ws_pcdata keeps whitespace-only text, so a parameter holding only spaces reads as
    // those spaces rather than empty.
    const pugi::xml_parse_result Parsed = Document.load_buffer(
        Body.data(), Body.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!Parsed) {
        Call.Problem = u"There is an error in XML document: "_s + QString::fromUtf8(Parsed.description());
        return Call;
    }
    const pugi::xml_node Envelope = Document.document_element();
    if (LocalName(Envelope) != u"Envelope" || NamespaceOf(Envelope) != EnvelopeNamespace) {
        Call.Problem = u"The root element is not a SOAP 1.2 envelope."_s;
        return Call;
    }
    // With no Body, ChildElement gives a null node and FirstElement of it is null too, so both
    // cases end here.
    const pugi::xml_node Operation = FirstElement(ChildElement(Envelope, u"Body"_s, EnvelopeNamespace));
    if (!Operation) {
        Call.Problem = u"The envelope has no body element."_s;
        return Call;
    }
    // Set before the checks below, so a call rejected there still names the element it carried.
    Call.Operation = LocalName(Operation);
    const QString Action = Type.Parameters.value(u"action"_s);
    // One message covers a wrong namespace, an unknown operation and a wrong action: with prefix P
    // and body element Send the action must be exactly PSend.
    if (NamespaceOf(Operation) != Namespace || !Operations.contains(Call.Operation) ||
        Action != ActionPrefix + Call.Operation) {
        Call.Problem = u"Server did not recognize the value of HTTP Header SOAPAction: "_s + Action + u'.';
        return Call;
    }
    // Only children in the service namespace become parameters, keyed by local name; a repeated
    // name keeps the last one's text.
    for (pugi::xml_node Child : Operation.children()) {
        if (Child.type() == pugi::node_element && NamespaceOf(Child) == Namespace)
            Call.Values.insert(LocalName(Child), TextOf(Child));
    }
    return Call;
}

QByteArray Soap12Answer(const QString &Namespace, const QString &Operation, const QString &ResultXml)
{
    const QString Body = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         u"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
                         u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><"_s +
                         Operation + u"Response xmlns=\"" + Soap12Escape(Namespace) + u"\"><" + Operation + u"Result>" +
                         ResultXml + u"</" + Operation + u"Result></" + Operation +
                         u"Response></soap:Body></soap:Envelope>";
    return Body.toUtf8();
}

QByteArray Soap12Fault(const QString &Code, const QString &Text)
{
    const QString Body = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         u"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
                         u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><soap:Fault><soap:Code>"
                         u"<soap:Value>"_s +
                         Code + u"</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"en\">" +
                         Soap12Escape(Text) + u"</soap:Text></soap:Reason></soap:Fault></soap:Body>" +
                         u"</soap:Envelope>";
    return Body.toUtf8();
}

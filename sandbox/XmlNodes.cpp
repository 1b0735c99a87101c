/*
 * Namespace-aware helpers over pugixml nodes: LocalName and NamespaceOf split a qualified name and
 * resolve its prefix by walking the xmlns attributes up the ancestors. FirstElement and TextOf
 * skip children of other kinds, and EscapeXmlText prepares text for element content.
 */
#include "sandbox/XmlNodes.h"

#include <cstring>
#include <string>

using namespace Qt::Literals::StringLiterals;

QString LocalName(pugi::xml_node Node)
{
    const char *Name = Node.name();
    const char *Colon = std::strchr(Name, ':');
    return QString::fromUtf8(Colon ? Colon + 1 : Name);
}

QString NamespaceOf(pugi::xml_node Node)
{
    const std::string Name = Node.name();
    const std::size_t Colon = Name.find(':');
    // An unprefixed name looks for a default xmlns declaration; the nearest ancestor declaring it
    // wins, and an undeclared prefix gives an empty string.
    const std::string Declaration = Colon == std::string::npos ? "xmlns" : "xmlns:" + Name.substr(0, Colon);
    for (pugi::xml_node Current = Node; Current; Current = Current.parent()) {
        if (const pugi::xml_attribute Attribute = Current.attribute(Declaration.c_str()))
            return QString::fromUtf8(Attribute.value());
    }
    return {};
}

pugi::xml_node FirstElement(pugi::xml_node Parent)
{
    for (pugi::xml_node Child : Parent.children()) {
        if (Child.type() == pugi::node_element)
            return Child;
    }
    return {};
}

QString TextOf(pugi::xml_node Node)
{
    std::string Text;
    for (pugi::xml_node Child : Node.children()) {
        if (Child.type() == pugi::node_pcdata || Child.type() == pugi::node_cdata)
            Text += Child.value();
    }
    return QString::fromStdString(Text);
}

QString EscapeXmlText(const QString &Text)
{
    QString Result;
    Result.reserve(Text.size());
    for (const QChar Char : Text) {
        if (Char == u'&')
            Result += u"&amp;"_s;
        else if (Char == u'<')
            Result += u"&lt;"_s;
        else if (Char == u'>')
            Result += u"&gt;"_s;
        else
            Result += Char;
    }
    return Result;
}

#pragma once

#include <QString>

#include <pugixml.hpp>

// Reading the requests of the operator's services with pugixml, which knows nothing of namespaces:
// names are matched by their local part and namespaces looked up in the xmlns declarations.

// The element's name without its prefix.
QString LocalName(pugi::xml_node Node);
// The namespace URI of an element, from the xmlns declarations on it and its ancestors.
QString NamespaceOf(pugi::xml_node Node);
// The first child that is an element.
pugi::xml_node FirstElement(pugi::xml_node Parent);
// The character data directly inside the element.
QString TextOf(pugi::xml_node Node);
// & < > as entities: enough for text content, which is all the answers hold.
QString EscapeXmlText(const QString &Text);

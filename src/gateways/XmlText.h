#pragma once

#include <QString>

// The little XML the operator's services need, done as text.

// Each of & < > " ' replaced by its entity; everything else copied.
QString XmlEscape(const QString &Text);
// &quot; &apos; &lt; &gt; and, last, &amp; replaced by their characters, everywhere.
QString XmlUnescape(const QString &Text);
// The text strictly between the first Open and the first Close at or after it; empty when either is
// missing.
QString ExtractBetween(const QString &Text, const QString &Open, const QString &Close);

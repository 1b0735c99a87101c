/*
 * Escapes and unescapes the five predefined XML entities and cuts text out between two markers,
 * for XML that is built and read as plain text.
 */
#include "gateways/XmlText.h"

using namespace Qt::Literals::StringLiterals;

QString XmlEscape(const QString &Text)
{
    QString Result;
    // Reserves an eighth more than the input for the longer entities; the string still grows if
    // more is needed.
    Result.reserve(Text.size() + Text.size() / 8);
    for (const QChar Ch : Text) {
        switch (Ch.unicode()) {
        case u'&':
            Result += u"&amp;"_s;
            break;
        case u'<':
            Result += u"&lt;"_s;
            break;
        case u'>':
            Result += u"&gt;"_s;
            break;
        case u'"':
            Result += u"&quot;"_s;
            break;
        case u'\'':
            Result += u"&apos;"_s;
            break;
        default:
            Result += Ch;
        }
    }
    return Result;
}

QString XmlUnescape(const QString &Text)
{
    QString Result = Text;
    Result.replace(u"&quot;"_s, u"\""_s);
    Result.replace(u"&apos;"_s, u"'"_s);
    Result.replace(u"&lt;"_s, u"<"_s);
    Result.replace(u"&gt;"_s, u">"_s);
    // &amp; goes last so that "&amp;lt;" ends as "&lt;" and is not unescaped a second time into
    // "<".
    Result.replace(u"&amp;"_s, u"&"_s);
    return Result;
}

QString ExtractBetween(const QString &Text, const QString &Open, const QString &Close)
{
    const qsizetype OpenPos = Text.indexOf(Open);
    if (OpenPos < 0)
        return {};
    // The search for Close starts at Open, so a Close that begins inside Open gives an empty
    // result. Open "<a>" in "<a></a>" gives Start 3 and ClosePos 3, and so an empty result.
    const qsizetype ClosePos = Text.indexOf(Close, OpenPos);
    if (ClosePos < 0)
        return {};
    const qsizetype Start = OpenPos + Open.size();
    return ClosePos > Start ? Text.mid(Start, ClosePos - Start) : QString();
}

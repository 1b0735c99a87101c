#include "core/MessageText.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

QString EscapeLineBreaks(const QString &Text)
{
    QString Result;
    Result.reserve(Text.size() + Text.size() / 8);
    for (const QChar Ch : Text) {
        if (Ch == u'\n')
            Result += u"\\n"_s;
        else if (Ch == u'\\')
            Result += u"\\\\"_s;
        else
            Result += Ch;
    }
    return Result;
}

QString UnescapeLineBreaks(const QString &Text)
{
    QString Result;
    Result.reserve(Text.size());
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar Ch = Text[I];
        if (Ch != u'\\' || I + 1 == Text.size()) {
            Result += Ch;
            continue;
        }
        const QChar Next = Text[++I];
        if (Next == u'\\')
            Result += u'\\';
        else if (Next == u'n' || Next == u'N')
            Result += u'\n';
        else
            Result += Ch + Next;
    }
    return Result;
}

namespace {

bool IsLineBreak(QChar Ch)
{
    return Ch == u'\r' || Ch == u'\n';
}

} // namespace

QString NormalizeMessageText(const QString &Text, bool JoinLines)
{
    // Most messages need no change (one line, or plain line feeds, nothing trailing): they are returned as
    // they are, without a copy.
    const bool Changes = Text.contains(u'\r') || (JoinLines && Text.contains(u'\n')) || Text.contains(u" \n"_s) ||
                         Text.endsWith(u' ') || Text.endsWith(u'\n');
    if (!Changes)
        return Text;
    qsizetype End = Text.size();
    while (End > 0 && (IsLineBreak(Text[End - 1]) || Text[End - 1] == u' '))
        --End;

    // Both passes decide on a character by looking at what follows it after the changes already made, so
    // they walk backwards and collect the kept characters in reverse order.
    QString Reversed;
    Reversed.reserve(End);
    for (qsizetype I = End - 1; I >= 0; --I) {
        const QChar Ch = Text[I];
        const QChar Next = Reversed.isEmpty() ? QChar() : Reversed.back();
        if (Ch == u' ' && IsLineBreak(Next))
            continue;
        if (Ch == u'\r' && Next == u'\n')
            continue;
        Reversed += Ch == u'\r' ? QChar(u'\n') : Ch;
    }

    if (JoinLines) {
        QString Joined;
        Joined.reserve(Reversed.size());
        // Reversed is already back to front, so walking it forwards walks the text from its end.
        for (const QChar Ch : Reversed) {
            if (Ch == u'\n') {
                if (!Joined.isEmpty() && Joined.back() == u' ')
                    continue;
                Joined += u' ';
            } else {
                Joined += Ch;
            }
        }
        Reversed = Joined;
    }

    std::reverse(Reversed.begin(), Reversed.end());
    return Reversed;
}

int CountSmsParts(const QString &Text, TSmsRoute Route)
{
    return TSmsParts::Count(Text, Route);
}

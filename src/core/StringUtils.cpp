#include "core/StringUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

qsizetype FindDelim(const QString &Text, const QString &Delim, bool Last)
{
    if (Delim.isEmpty())
        return -1;
    return Last ? Text.lastIndexOf(Delim) : Text.indexOf(Delim);
}

} // namespace

QString TextBefore(const QString &Text, const QString &Delim, bool Last)
{
    const qsizetype Position = FindDelim(Text, Delim, Last);
    if (Position < 0)
        return Last ? QString() : Text;
    return Text.left(Position);
}

QString TextAfter(const QString &Text, const QString &Delim, bool Last)
{
    const qsizetype Position = FindDelim(Text, Delim, Last);
    if (Position < 0)
        return Last ? Text : QString();
    return Text.mid(Position + Delim.size());
}

QString CutHead(QString &Text, const QString &Delim, bool Last)
{
    QString Head = TextBefore(Text, Delim, Last);
    Text = TextAfter(Text, Delim, Last);
    return Head;
}

QString CutTail(QString &Text, const QString &Delim, bool Last)
{
    QString Tail = TextAfter(Text, Delim, Last);
    Text = TextBefore(Text, Delim, Last);
    return Tail;
}

QString NextToken(const QString &Text, int &Index, const QString &Delims)
{
    if (Index <= 0 || Index > Text.size()) {
        Index = 0;
        return QString();
    }
    qsizetype Position = Index - 1;
    const qsizetype Start = Position;
    while (Position < Text.size() && !Delims.contains(Text[Position]))
        ++Position;
    const QString Token = Text.mid(Start, Position - Start);
    while (Position < Text.size() && Delims.contains(Text[Position]))
        ++Position;
    Index = Position < Text.size() ? static_cast<int>(Position + 1) : 0;
    return Token;
}

QString PadLeft(const QString &Text, int Width, QChar Ch)
{
    return Text.rightJustified(Width, Ch);
}

QString QuoteSql(const QString &Text)
{
    return u'\'' + QString(Text).replace(u"'"_s, u"''"_s) + u'\'';
}

QString DequoteSql(const QString &Text)
{
    if (Text.size() < 2 || !Text.startsWith(u'\'') || !Text.endsWith(u'\''))
        return Text;
    return Text.mid(1, Text.size() - 2).replace(u"''"_s, u"'"_s);
}

qsizetype LastIndexOf(const QStringList &List, const QString &Text)
{
    return List.lastIndexOf(Text);
}

QStringList SplitDelimitedList(const QString &Text, QChar Delimiter)
{
    const auto IsBlank = [](QChar Ch) { return Ch.unicode() >= 1 && Ch.unicode() <= u' '; };
    QStringList Items;
    const qsizetype Length = Text.size();
    qsizetype At = 0;
    while (At < Length && IsBlank(Text[At]))
        ++At;
    while (At < Length && Text[At] != QChar()) {
        QString Item;
        if (Text[At] == u'"') {
            ++At;
            while (At < Length) {
                if (Text[At] == u'"') {
                    if (At + 1 < Length && Text[At + 1] == u'"') {
                        Item += u'"';
                        At += 2;
                        continue;
                    }
                    ++At;
                    break;
                }
                Item += Text[At++];
            }
        } else {
            const qsizetype Start = At;
            while (At < Length && Text[At].unicode() > u' ' && Text[At] != Delimiter)
                ++At;
            Item = Text.mid(Start, At - Start);
        }
        Items.append(Item);
        while (At < Length && IsBlank(Text[At]))
            ++At;
        if (At < Length && Text[At] == Delimiter) {
            if (At + 1 >= Length)
                Items.append(QString());
            do
                ++At;
            while (At < Length && IsBlank(Text[At]));
        }
    }
    return Items;
}

QString FormatText(const QString &Format, const QStringList &Args)
{
    QString Result;
    Result.reserve(Format.size() + 64);
    qsizetype Next = 0;
    for (qsizetype I = 0; I < Format.size(); ++I) {
        if (Format[I] == u'%' && I + 1 < Format.size() && Format[I + 1] == u's' && Next < Args.size()) {
            Result += Args.at(Next++);
            ++I;
        } else
            Result += Format[I];
    }
    return Result;
}

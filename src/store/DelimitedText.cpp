#include "store/DelimitedText.h"

#include "store/ImportError.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// Windows-1251 from 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order. 0x98 is unassigned and kept as U+0098.
constexpr std::array<char16_t, 64> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

constexpr QChar Quote = u'"';

// Scans Line from From, a field start, followed by one Appended separator. At the start of a field a quote
// opens a quoted field when a closing quote followed by a separator comes before the end; otherwise the quote
// is an ordinary character, except that a line ending inside the quotes is incomplete (unless Lenient).
// OnField receives each field's text (quoted ones without their quotes, and true when doubled quotes inside
// stand for one), OnSeparator each separator outside quotes. Returns -1 when the line is complete, otherwise
// the position of the quote that opens the field the line ends inside.
template <class TIsSeparator, class TOnField, class TOnSeparator>
qsizetype ScanLine(QStringView Line, qsizetype From, QChar Appended, bool Lenient, TIsSeparator IsSeparator,
                   TOnField OnField, TOnSeparator OnSeparator)
{
    const qsizetype Length = Line.size() + 1;
    const auto At = [&](qsizetype I) { return I < Line.size() ? Line[I] : Appended; };
    qsizetype FieldBegin = From;
    qsizetype I = From;
    bool FieldStart = true;
    while (I < Length) {
        const QChar Ch = At(I);
        if (FieldStart && Ch == Quote) {
            qsizetype J = I + 1;
            bool Closed = false;
            bool Doubled = false;
            while (J < Length) {
                if (At(J) == Quote) {
                    if (J + 1 < Length && At(J + 1) == Quote) {
                        Doubled = true;
                        J += 2;
                        continue;
                    }
                    Closed = true;
                    break;
                }
                ++J;
            }
            if (!Closed && !Lenient)
                return I;
            if (Closed && J + 1 < Length && IsSeparator(At(J + 1))) {
                OnField(Line.mid(I + 1, std::min(J, Line.size()) - (I + 1)), Doubled);
                OnSeparator(At(J + 1));
                I = J + 2;
                FieldBegin = I;
                continue;
            }
            // Not a quoted field after all: the quote is part of an ordinary one.
            FieldStart = false;
            ++I;
            continue;
        }
        if (IsSeparator(Ch)) {
            OnField(Line.mid(FieldBegin, std::min(I, Line.size()) - FieldBegin), false);
            OnSeparator(Ch);
            ++I;
            FieldBegin = I;
            FieldStart = true;
            continue;
        }
        FieldStart = false;
        ++I;
    }
    return -1;
}

// The closing quote of a quoted field that an earlier line opened: the first quote of Line that is not one
// of a doubled pair, -1 when there is none. A line break never falls between the two quotes of a pair.
qsizetype ClosingQuote(QStringView Line)
{
    for (qsizetype I = Line.indexOf(Quote); I >= 0; I = Line.indexOf(Quote, I + 2))
        if (I + 1 >= Line.size() || Line[I + 1] != Quote)
            return I;
    return -1;
}

// Where the record that starts at the line First ends: its last line, and whether every quoted field of it
// closes (false: the quote opened on the last line is never closed, or by a quote that something other than
// a separator follows, and is an ordinary character).
struct TRecordExtent
{
    qsizetype Last = 0;
    bool Complete = true;
};

// The lines a search for a closing quote passes hold no quote but those of doubled pairs, so a quoted field
// opened on one of them closes on it: when the record ends before them (its quote was not closed), reading them
// as records of their own searches no further. Walking a file record by record thus scans each line a bounded
// number of times.
template <class TIsSeparator>
TRecordExtent FindRecordExtent(const TTextLines &Lines, qsizetype First, QChar Appended, TIsSeparator IsSeparator)
{
    const auto NoField = [](QStringView, bool) {};
    const auto NoSeparator = [](QChar) {};
    qsizetype Line = First;
    qsizetype From = 0;
    for (;;) {
        if (ScanLine(Lines.Line(Line), From, Appended, false, IsSeparator, NoField, NoSeparator) < 0)
            return {Line, true};
        qsizetype Close = -1;
        qsizetype Next = Line + 1;
        while (Next < Lines.Count() && (Close = ClosingQuote(Lines.Line(Next))) < 0)
            ++Next;
        if (Next >= Lines.Count())
            return {Line, false};
        const QStringView Closing = Lines.Line(Next);
        if (Close + 1 < Closing.size() && !IsSeparator(Closing[Close + 1]))
            return {Line, false};
        if (Lines.Span(First, Next) > MaxRecordSize)
            throw EImportError(EImportError::LongRecordMessage(First + 1));
        if (Close + 1 >= Closing.size())
            return {Next, true};
        Line = Next;
        From = Close + 2;
    }
}

// The extent of a record read with one separator.
TRecordExtent RecordExtent(const TTextLines &Lines, qsizetype First, QChar Separator)
{
    return FindRecordExtent(Lines, First, Separator, [Separator](QChar Ch) { return Ch == Separator; });
}

// Joins two physical lines of one record: one space between them, none when either side has one already.
void JoinLine(QString &Record, QStringView Next)
{
    if (!Record.endsWith(u' ') && !Next.startsWith(u' '))
        Record += u' ';
    Record += Next;
}

// The lines First to Last as one record.
QString JoinLines(const TTextLines &Lines, qsizetype First, qsizetype Last)
{
    QString Record;
    Record.reserve(Lines.Span(First, Last));
    Record += Lines.Line(First);
    for (qsizetype Index = First + 1; Index <= Last; ++Index)
        JoinLine(Record, Lines.Line(Index));
    return Record;
}

bool IsLineBreak(QChar Ch)
{
    return Ch == u'\r' || Ch == u'\n';
}

// A field's line breaks (CR LF, LF or CR) replaced as ParseRecord joins the lines they end.
QString JoinedLineBreaks(const QString &Field)
{
    QString Result;
    qsizetype Start = 0;
    bool FirstPiece = true;
    const auto Piece = [&](qsizetype End) {
        const QStringView Text = QStringView(Field).mid(Start, End - Start);
        if (FirstPiece)
            Result += Text;
        else
            JoinLine(Result, Text);
        FirstPiece = false;
    };
    for (qsizetype I = 0; I < Field.size(); ++I) {
        if (!IsLineBreak(Field[I]))
            continue;
        Piece(I);
        if (Field[I] == u'\r' && I + 1 < Field.size() && Field[I + 1] == u'\n')
            ++I;
        Start = I + 1;
    }
    Piece(Field.size());
    return Result;
}

} // namespace

QString DecodeWindows1251(const QByteArray &Data)
{
    QString Text(Data.size(), Qt::Uninitialized);
    QChar *Out = Text.data();
    for (const char Byte : Data) {
        const auto Code = static_cast<unsigned char>(Byte);
        if (Code < 0x80)
            *Out++ = QChar(char16_t(Code));
        else if (Code < 0xC0)
            *Out++ = QChar(Cp1251High[Code - 0x80]);
        else
            *Out++ = QChar(char16_t(0x0410 + (Code - 0xC0)));
    }
    return Text;
}

QString DecodeText(const QByteArray &Data)
{
    if (Data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Data.constData() + 3, Data.size() - 3);
    const auto Utf16 = [&](QStringConverter::Encoding Encoding) {
        QStringDecoder Decoder(Encoding, QStringConverter::Flag::Stateless);
        return QString(Decoder(QByteArrayView(Data).sliced(2)));
    };
    if (Data.startsWith("\xFF\xFE"))
        return Utf16(QStringConverter::Utf16LE);
    if (Data.startsWith("\xFE\xFF"))
        return Utf16(QStringConverter::Utf16BE);
    QStringDecoder Utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString Text = Utf8(Data);
    if (!Utf8.hasError())
        return Text;
    return DecodeWindows1251(Data);
}

void TTextLines::SetText(QString Text)
{
    FText = std::move(Text);
    FStarts.clear();
    FLengths.clear();
    const QChar *Begin = FText.constData();
    const qsizetype Size = FText.size();
    qsizetype Start = 0;
    for (qsizetype I = 0; I < Size; ++I) {
        const QChar Ch = Begin[I];
        if (Ch != u'\n' && Ch != u'\r')
            continue;
        FStarts.push_back(Start);
        FLengths.push_back(I - Start);
        if (Ch == u'\r' && I + 1 < Size && Begin[I + 1] == u'\n')
            ++I;
        Start = I + 1;
    }
    if (Start < Size) {
        FStarts.push_back(Start);
        FLengths.push_back(Size - Start);
    }
}

bool TTextLines::LoadFromFile(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    QByteArray Data = File.readAll();
    if (File.error() != QFileDevice::NoError)
        return false;
    SetText(DecodeText(Data));
    return true;
}

bool IsBlankLine(QStringView Line)
{
    for (const QChar Ch : Line)
        if (!Ch.isSpace())
            return false;
    return true;
}

QChar DetectSeparator(const TTextLines &Lines, qsizetype Start)
{
    if (Start < 0 || Start >= Lines.Count())
        return u';';
    const auto IsSeparator = [](QChar Ch) { return Ch == u';' || Ch == u',' || Ch == u'\t'; };
    const TRecordExtent Extent = FindRecordExtent(Lines, Start, u';', IsSeparator);
    if (!Extent.Complete)
        return u';';
    const QString Joined = Extent.Last > Start ? JoinLines(Lines, Start, Extent.Last) : QString();
    const auto Slot = [](QChar Ch) { return Ch == u';' ? 0 : Ch == u',' ? 1 : 2; };
    int Counts[3] = {0, 0, 0};
    QChar Leader = u';';
    ScanLine(
        Extent.Last > Start ? QStringView(Joined) : Lines.Line(Start), 0, u';', false, IsSeparator,
        [](QStringView, bool) {},
        [&](QChar Separator) {
            if (++Counts[Slot(Separator)] > Counts[Slot(Leader)])
                Leader = Separator;
        });
    return Leader;
}

bool SplitFields(QStringView Line, QChar Separator, QStringList &Fields, bool Lenient)
{
    // The strings of the previous record are filled again in place: a million records then cost no
    // allocation per field.
    qsizetype Count = 0;
    const auto Add = [&](QStringView Field, bool Doubled) {
        if (Count < Fields.size()) {
            QString &Target = Fields[Count];
            Target.resize(0);
            Target.append(Field);
        } else
            Fields.append(Field.toString());
        if (Doubled)
            Fields[Count].replace(u"\"\""_s, u"\""_s);
        ++Count;
    };
    // Most lines hold no quote at all: then every separator ends a field.
    if (!Line.contains(Quote)) {
        qsizetype Start = 0;
        for (qsizetype End; (End = Line.indexOf(Separator, Start)) >= 0; Start = End + 1)
            Add(Line.mid(Start, End - Start), false);
        Add(Line.mid(Start), false);
        Fields.resize(Count);
        return true;
    }
    const qsizetype Open = ScanLine(
        Line, 0, Separator, Lenient, [Separator](QChar Ch) { return Ch == Separator; }, Add, [](QChar) {});
    Fields.resize(Count);
    return Open < 0;
}

bool SplitUnquotedFields(QStringView Line, QChar Separator, std::vector<QStringView> &Fields)
{
    Fields.clear();
    if (Line.contains(Quote))
        return false;
    qsizetype Start = 0;
    for (qsizetype End; (End = Line.indexOf(Separator, Start)) >= 0; Start = End + 1)
        Fields.push_back(Line.mid(Start, End - Start));
    Fields.push_back(Line.mid(Start));
    return true;
}

qsizetype RecordEnd(const TTextLines &Lines, qsizetype Index, QChar Separator)
{
    if (!Lines.Line(Index).contains(Quote))
        return Index;
    return RecordExtent(Lines, Index, Separator).Last;
}

void ParseRecord(const TTextLines &Lines, qsizetype &Index, QChar Separator, QStringList &Fields)
{
    const QStringView First = Lines.Line(Index);
    if (SplitFields(First, Separator, Fields))
        return;
    const TRecordExtent Extent = RecordExtent(Lines, Index, Separator);
    if (Extent.Last == Index) {
        SplitFields(First, Separator, Fields, true);
        return;
    }
    SplitFields(JoinLines(Lines, Index, Extent.Last), Separator, Fields, !Extent.Complete);
    Index = Extent.Last;
}

QString JoinFields(const QStringList &Fields, QChar Separator)
{
    const auto Join = [&](bool JoinLineBreaks) {
        QString Line;
        for (qsizetype I = 0; I < Fields.size(); ++I) {
            if (I > 0)
                Line += Separator;
            const QString Field = JoinLineBreaks ? JoinedLineBreaks(Fields[I]) : Fields[I];
            bool NeedsQuotes = false;
            for (const QChar Ch : Field)
                if (Ch == u';' || Ch == u',' || Ch == u'\t' || Ch == Quote || IsLineBreak(Ch)) {
                    NeedsQuotes = true;
                    break;
                }
            if (!NeedsQuotes) {
                Line += Field;
                continue;
            }
            QString Escaped = Field;
            Escaped.replace(u"\""_s, u"\"\""_s);
            Line += Quote + Escaped + Quote;
        }
        return Line;
    };
    QString Line = Join(false);
    if (Line.size() > MaxRecordSize && std::any_of(Line.cbegin(), Line.cend(), IsLineBreak))
        Line = Join(true);
    return Line;
}

#include "store/DelimitedText.h"

#include <QFile>
#include <QStringDecoder>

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

// Scans Line followed by one Separator. At the start of a field a quote opens a quoted field when a closing
// quote followed by a separator comes before the end; otherwise the quote is an ordinary character, except
// that a line ending inside the quotes is incomplete (unless Lenient). OnField receives each field's text
// (quoted ones without their quotes, doubled quotes as one), OnSeparator each separator outside quotes.
// False when the line is incomplete.
template <class TIsSeparator, class TOnField, class TOnSeparator>
bool ScanLine(QStringView Line, QChar Appended, bool Lenient, TIsSeparator IsSeparator, TOnField OnField,
              TOnSeparator OnSeparator)
{
    const qsizetype Length = Line.size() + 1;
    const auto At = [&](qsizetype I) { return I < Line.size() ? Line[I] : Appended; };
    qsizetype FieldBegin = 0;
    qsizetype I = 0;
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
                return false;
            if (Closed && J + 1 < Length && IsSeparator(At(J + 1))) {
                QStringView Inner = Line.mid(I + 1, std::min(J, Line.size()) - (I + 1));
                if (Doubled) {
                    QString Text = Inner.toString();
                    Text.replace(u"\"\""_s, u"\""_s);
                    OnField(QStringView(Text), true);
                } else
                    OnField(Inner, false);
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
    return true;
}

// Joins two physical lines of one record: one space between them, none when either side has one already.
void JoinLine(QString &Record, QStringView Next)
{
    if (!Record.endsWith(u' ') && !Next.startsWith(u' '))
        Record += u' ';
    Record += Next;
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
    const auto Slot = [](QChar Ch) { return Ch == u';' ? 0 : Ch == u',' ? 1 : 2; };
    QString Joined = Lines.Line(Start).toString();
    for (qsizetype Index = Start;;) {
        int Counts[3] = {0, 0, 0};
        QChar Leader = u';';
        const bool Complete = ScanLine(
            QStringView(Joined), u';', false, IsSeparator, [](QStringView, bool) {},
            [&](QChar Separator) {
                if (++Counts[Slot(Separator)] > Counts[Slot(Leader)])
                    Leader = Separator;
            });
        if (Complete)
            return Leader;
        if (++Index >= Lines.Count() || Index - Start >= MaxRecordLines)
            return u';';
        JoinLine(Joined, Lines.Line(Index));
    }
}

bool SplitFields(QStringView Line, QChar Separator, QStringList &Fields, bool Lenient)
{
    // The strings of the previous record are filled again in place: a million records then cost no
    // allocation per field.
    qsizetype Count = 0;
    const auto Add = [&](QStringView Field) {
        if (Count < Fields.size()) {
            QString &Target = Fields[Count];
            Target.resize(0);
            Target.append(Field);
        } else
            Fields.append(Field.toString());
        ++Count;
    };
    // Most lines hold no quote at all: then every separator ends a field.
    if (!Line.contains(Quote)) {
        qsizetype Start = 0;
        for (qsizetype End; (End = Line.indexOf(Separator, Start)) >= 0; Start = End + 1)
            Add(Line.mid(Start, End - Start));
        Add(Line.mid(Start));
        Fields.resize(Count);
        return true;
    }
    const bool Complete = ScanLine(
        Line, Separator, Lenient, [Separator](QChar Ch) { return Ch == Separator; },
        [&](QStringView Field, bool) { Add(Field); }, [](QChar) {});
    Fields.resize(Count);
    return Complete;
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

void ParseRecord(const TTextLines &Lines, qsizetype &Index, QChar Separator, QStringList &Fields)
{
    const QStringView First = Lines.Line(Index);
    if (SplitFields(First, Separator, Fields))
        return;
    QString Joined = First.toString();
    for (qsizetype Next = Index + 1; Next < Lines.Count() && Next - Index < MaxRecordLines; ++Next) {
        JoinLine(Joined, Lines.Line(Next));
        if (SplitFields(QStringView(Joined), Separator, Fields)) {
            Index = Next;
            return;
        }
    }
    SplitFields(First, Separator, Fields, true);
}

QString JoinFields(const QStringList &Fields, QChar Separator)
{
    QString Line;
    for (qsizetype I = 0; I < Fields.size(); ++I) {
        if (I > 0)
            Line += Separator;
        const QString &Field = Fields[I];
        bool NeedsQuotes = false;
        for (const QChar Ch : Field)
            if (Ch == u';' || Ch == u',' || Ch == Quote || Ch == u'\r' || Ch == u'\n') {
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
}

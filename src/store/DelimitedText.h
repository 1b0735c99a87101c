#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The delimited text files of the contact import: ";" or "," between fields, the double quote around
// fields that hold a separator, a quote or a line break.

// The text of a file's bytes: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one, bytes
// that are valid UTF-8 are read as UTF-8 and anything else as Windows-1251 (the code page contact files
// of Russian spreadsheet programs are written in).
QString DecodeText(const QByteArray &Data);
QString DecodeWindows1251(const QByteArray &Data);

// The lines of a text, ending at CR LF, LF or CR; a line break at the very end adds no empty line. The
// text is kept whole and the lines are views into it, so that a file of a million lines costs little more
// than its text.
class TTextLines
{
public:
    TTextLines() = default;
    explicit TTextLines(QString Text) { SetText(std::move(Text)); }

    void SetText(QString Text);
    // Reads and decodes the file (DecodeText); false when it cannot be read.
    bool LoadFromFile(const QString &FileName);

    qsizetype Count() const { return qsizetype(FStarts.size()); }
    bool IsEmpty() const { return FStarts.empty(); }
    QStringView Line(qsizetype Index) const
    {
        return QStringView(FText).mid(FStarts[size_t(Index)], FLengths[size_t(Index)]);
    }

private:
    QString FText;
    std::vector<qsizetype> FStarts;
    std::vector<qsizetype> FLengths;
};

// Physical lines a record may span; a quote still open after them does not swallow more.
inline constexpr int MaxRecordLines = 10;

// True for a line of white space only.
bool IsBlankLine(QStringView Line);

// The separator of the line Start (";", "," or a tab, as spreadsheets save "text with tabs"), the one found
// most often outside quoted fields; on a tie the one that led first, ";" when none is found. A line that ends inside
// quotes is joined with the next ones, up to MaxRecordLines lines; when that does not complete it, or Start is past the
// end, ";" is taken.
QChar DetectSeparator(const TTextLines &Lines, qsizetype Start);

// Splits one line at Separator into Fields: n separators outside quotes give n + 1 fields, not trimmed. A
// field that starts with a quote runs to the closing quote followed by a separator, a doubled quote inside
// standing for one; a quote closed by anything else is an ordinary character. False, with Fields
// unspecified, when the line ends inside a quoted field, unless Lenient: then that opening quote is taken as
// an ordinary character too.
bool SplitFields(QStringView Line, QChar Separator, QStringList &Fields, bool Lenient = false);

// The fields of a line without any quote, as views into it, for a quick pass over many lines; false (and
// Fields unspecified) when the line holds a quote, which SplitFields or ParseRecord must then read.
bool SplitUnquotedFields(QStringView Line, QChar Separator, std::vector<QStringView> &Fields);

// Reads the record that starts at the line Index into Fields. A record whose quoted field goes on over the
// line break is joined with the following lines (one space between two lines unless the first ends or the
// second starts with one), up to MaxRecordLines lines; Index is left on the record's last line, and the
// caller moves on from the next. A quote that is still open after MaxRecordLines lines (or at the end of the
// text) is taken as an ordinary character: the record is its first line alone, split leniently, and Index
// stays on it, so a stray quote never swallows the records after it.
void ParseRecord(const TTextLines &Lines, qsizetype &Index, QChar Separator, QStringList &Fields);

// One record as a line of delimited text that SplitFields and DetectSeparator read back: a field holding
// ";", ",", a quote or a line break is put in quotes with its quotes doubled. Used for the text the
// spreadsheet conversion writes.
QString JoinFields(const QStringList &Fields, QChar Separator);

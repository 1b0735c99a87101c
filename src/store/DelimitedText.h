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
    // The characters from the start of the line First to the end of the line Last, line breaks included.
    qsizetype Span(qsizetype First, qsizetype Last) const
    {
        return FStarts[size_t(Last)] + FLengths[size_t(Last)] - FStarts[size_t(First)];
    }

private:
    QString FText;
    std::vector<qsizetype> FStarts;
    std::vector<qsizetype> FLengths;
};

// A record of a delimited text is one line, or several when a quoted field holds line breaks. A quote at
// the start of a field opens such a field only when a later line closes it with a quote that a separator or
// the end of that line follows. A quote that is never closed, or whose closing quote is followed by anything
// else, is an ordinary character of its line: the line break after it ends the record, so a stray quote never
// swallows the records after it, however long the file.

// The characters (UTF-16 code units) a record over several lines may span, from the start of its first line
// to the end of its last one, line breaks included: 1 048 576. A spreadsheet cell holds at most 32 767
// characters and a long note a few thousand; a quoted field that closes further on is much more likely a
// stray quote that happens to meet a closing one far below, and reading it would merge that part of the file
// into one bogus record, so it is an EImportError (LongRecordMessage) instead. The closing quote is looked for
// beyond the limit: a quote that is never closed is an ordinary character as above, whatever the file's
// size. A record on one line has no such limit.
inline constexpr qsizetype MaxRecordSize = qsizetype(1) << 20;

// True for a line of white space only.
bool IsBlankLine(QStringView Line);

// The separator of the record at the line Start (";", "," or a tab, as spreadsheets save "text with tabs"), the one
// found most often outside quoted fields; on a tie the one that led first, ";" when none is found. A record over
// several lines is counted whole (any of the three closing its quoted fields); when a quote of it is never closed,
// or Start is past the end, ";" is taken. EImportError as for ParseRecord.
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

// The last line of the record that starts at the line Index, as ParseRecord reads it (Index for a record on
// one line). Each line is looked at a bounded number of times whatever the quotes, so walking a file record by
// record takes time in proportion to its length. EImportError with LongRecordMessage() when the record spans
// more than MaxRecordSize characters.
qsizetype RecordEnd(const TTextLines &Lines, qsizetype Index, QChar Separator);

// Reads the record that starts at the line Index into Fields. A record whose quoted fields go on over line
// breaks (see above) is the lines up to the one that closes its last such field, joined with one space
// between two lines unless the first ends or the second starts with one; Index is left on the record's last
// line, and the caller moves on from the next. A quote never closed is an ordinary character of its line, which
// ends the record: the record is its first line alone when that quote is on it. EImportError as for RecordEnd.
void ParseRecord(const TTextLines &Lines, qsizetype &Index, QChar Separator, QStringList &Fields);

// One record as a line of delimited text that ParseRecord and DetectSeparator read back: a field holding
// ";", ",", a tab, a quote or a line break is put in quotes with its quotes doubled. Used for the text the
// spreadsheet conversion writes. A record that would span more than MaxRecordSize characters over several
// lines has the line breaks of its fields written as ParseRecord joins them (one space, none next to a space),
// so that it is one line that reads back to the same fields.
QString JoinFields(const QStringList &Fields, QChar Separator);

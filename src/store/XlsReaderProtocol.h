#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// What pelicast-xls-reader tells the program about the first worksheet of an .xls workbook, on its standard
// output, one line each, ended by "\n":
//
//   W <TAB> 1900 | 1904          first: the date system of the workbook
//   R <TAB> cell <TAB> cell ...  a row with a value, rows in sheet order, empty cells at its end left out
//   E <TAB> count                last: the number of R lines
//
// A cell is empty, or a kind letter and its value: "t" and a text, "n" and a number, "d" and a serial
// date number, "i" and a date or time in ISO form ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "hh:mm:ss"), "b0"
// or "b1" for a boolean. Texts are UTF-8 with "\\", "\t", "\n" and "\r" for a backslash, a tab, a line
// feed and a carriage return; numbers are in the shortest form that reads back exactly. The program makes
// the cell texts itself (CellText.h), in its own locale.
//
// The reader's exit code: XlsReaderDone after the E line, XlsReaderBadFormat when the file is no .xls
// workbook it can read, XlsReaderTooManyColumns when the sheet has a value beyond MaxSheetColumns.

inline constexpr int XlsReaderDone = 0;
inline constexpr int XlsReaderBadFormat = 2;
inline constexpr int XlsReaderTooManyColumns = 3;

// A cell as the reader found it.
struct TXlsCell
{
    enum class TKind : char
    {
        Empty = 0,
        Text = 't',
        Number = 'n',
        SerialDate = 'd',
        IsoDate = 'i',
        Boolean = 'b',
    };
    TKind Kind = TKind::Empty;
    QString Text;      // Text, IsoDate
    double Number = 0; // Number, SerialDate; Boolean: 0 or 1
};

// The reader's side: the lines, without their "\n".
QByteArray XlsDateSystemLine(bool Date1904);
QByteArray XlsRowLine(const std::vector<TXlsCell> &Cells);
QByteArray XlsEndLine(qint64 RowCount);

// The program's side: reads the lines in order, and tells anything that is not the reader's output (a
// row wider than MaxSheetColumns included: the reader refuses those itself).
class TXlsReaderOutput
{
public:
    enum class TLine
    {
        Header, // the date system: no row
        Row,    // Cells holds the row's cell texts
        End,    // the output is complete; nothing may follow
        Broken  // not the reader's output
    };
    // One line without its "\n".
    TLine Read(QByteArrayView Line, QStringList &Cells);
    bool Complete() const { return FState == TState::Ended; }

private:
    enum class TState
    {
        Start,
        Rows,
        Ended,
        Broken
    };
    TLine Fail();
    bool DecodeCell(QByteArrayView Field, QString &Text) const;

    TState FState = TState::Start;
    bool FDate1904 = false;
    qint64 FRowCount = 0;
};

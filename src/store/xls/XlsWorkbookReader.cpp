/*
 * Writes the first worksheet of an Excel 97-2003 file as protocol lines: a date-system line, one
 * line for each row that has a non-empty cell, and an end line. Two readers are combined. The
 * cells that TBiffSheetCells takes from the compound file's "Workbook" stream win at their
 * positions. FreeXL, through the handle that TFreeXl owns, fills every other position. Rows and
 * columns are visited in ascending order while one iterator walks the stream cells alongside them.
 */
#include "store/xls/XlsWorkbookReader.h"

#include "store/SheetSink.h"
#include "store/XlsReaderProtocol.h"
#include "store/xls/BiffSheetCells.h"
#include "store/xls/CompoundFile.h"

#include <QFile>

#include <algorithm>
#include <freexl.h>

namespace {

class TFreeXl
{
public:
    explicit TFreeXl(const QString &FileName)
    {
        if (freexl_open(QFile::encodeName(FileName).constData(), &FHandle) != FREEXL_OK)
            Close();
    }
    ~TFreeXl() { Close(); }
    // Copying is removed because the destructor closes the handle, and two copies would close it
    // twice.
    TFreeXl(const TFreeXl &) = delete;
    TFreeXl &operator=(const TFreeXl &) = delete;

    const void *Handle() const { return FHandle; }

private:
    void Close()
    {
        if (FHandle)
            freexl_close(FHandle);
        FHandle = nullptr;
    }

    const void *FHandle = nullptr;
};

// A cell FreeXL cannot read comes back as a default TXlsCell. Whole numbers and doubles both
// become numbers, and shared-string and inline text become text. The three date kinds keep
// FreeXL's text as an ISO date.
TXlsCell FreeXlCell(const void *Handle, unsigned Row, unsigned short Column)
{
    TXlsCell Cell;
    FreeXL_CellValue Value;
    if (freexl_get_cell_value(Handle, Row, Column, &Value) != FREEXL_OK)
        return Cell;
    switch (Value.type) {
    case FREEXL_CELL_INT:
        Cell.Kind = TXlsCell::TKind::Number;
        Cell.Number = Value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        Cell.Kind = TXlsCell::TKind::Number;
        Cell.Number = Value.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        Cell.Kind = TXlsCell::TKind::Text;
        Cell.Text = QString::fromUtf8(Value.value.text_value);
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        Cell.Kind = TXlsCell::TKind::IsoDate;
        Cell.Text = QString::fromUtf8(Value.value.text_value);
        break;
    default:
        break;
    }
    // Text or a date with no characters counts as empty, so it neither widens a row nor is
    // written.
    if ((Cell.Kind == TXlsCell::TKind::Text || Cell.Kind == TXlsCell::TKind::IsoDate) && Cell.Text.isEmpty())
        Cell.Kind = TXlsCell::TKind::Empty;
    return Cell;
}

bool WriteLine(std::FILE *Output, const QByteArray &Line)
{
    // True only when every byte of the line and its newline reached the stream; a short write ends
    // the read as a bad format.
    return std::fwrite(Line.constData(), 1, std::size_t(Line.size()), Output) == std::size_t(Line.size()) &&
           std::fputc('\n', Output) != EOF;
}

} // namespace

int ReadXlsWorkbook(const QString &FileName, std::FILE *Output)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return XlsReaderBadFormat;
    QByteArray Stream;
    TCompoundFile(File.readAll()).ReadStream(QStringLiteral("Workbook"), Stream);
    File.close();
    const TBiffSheetCells Extra(Stream);
    // The parsed stream is dropped before FreeXL opens the same file a second time on its own.
    Stream.clear();

    const TFreeXl Workbook(FileName);
    const void *Handle = Workbook.Handle();
    unsigned int Info = 0;
    if (!Handle || freexl_get_info(Handle, FREEXL_BIFF_PASSWORD, &Info) != FREEXL_OK || Info == FREEXL_BIFF_OBFUSCATED)
        return XlsReaderBadFormat;
    if (freexl_get_info(Handle, FREEXL_BIFF_SHEET_COUNT, &Info) != FREEXL_OK || Info == 0)
        return XlsReaderBadFormat;
    if (freexl_select_active_worksheet(Handle, 0) != FREEXL_OK)
        return XlsReaderBadFormat;
    unsigned int Rows = 0;
    unsigned short Columns = 0;
    if (freexl_worksheet_dimensions(Handle, &Rows, &Columns) != FREEXL_OK)
        return XlsReaderBadFormat;
    // The cells read from the stream may lie outside the dimensions FreeXL took from the sheet.
    quint32 RowEnd = Rows;
    quint32 ColumnEnd = Columns;
    // Example: FreeXL reports 2 rows and 3 columns, but the stream holds a formula result at
    // zero-based row 4, column 5. The bounds grow to 5 rows and 6 columns. Empty stream cells
    // never widen them.
    for (const auto &[Position, Cell] : Extra.Cells()) {
        if (Cell.Kind == TXlsCell::TKind::Empty)
            continue;
        if (Position.second >= quint32(MaxSheetColumns))
            return XlsReaderTooManyColumns;
        RowEnd = std::max(RowEnd, Position.first + 1);
        ColumnEnd = std::max(ColumnEnd, Position.second + 1);
    }

    if (!WriteLine(Output, XlsDateSystemLine(Extra.Date1904())))
        return XlsReaderBadFormat;
    qint64 Written = 0;
    std::vector<TXlsCell> Cells;
    auto Next = Extra.Cells().begin();
    const auto End = Extra.Cells().end();
    for (quint32 Row = 0; Row < RowEnd; ++Row) {
        Cells.clear();
        std::size_t Width = 0;
        for (quint32 Column = 0; Column < ColumnEnd; ++Column) {
            // Stream cells are ordered by (row, column), the same order as these loops, so Next
            // only moves forward. It passes the cells before the current position and stops at the
            // first one at or after it.
            while (Next != End && Next->first < std::pair(Row, Column))
                ++Next;
            // A stream cell at this position replaces FreeXL's value, even when the stream cell
            // itself is empty.
            TXlsCell Cell = Next != End && Next->first == std::pair(Row, Column)
                                ? Next->second
                                : FreeXlCell(Handle, Row, (unsigned short)Column);
            if (Cell.Kind == TXlsCell::TKind::Empty)
                continue;
            if (Column >= quint32(MaxSheetColumns))
                return XlsReaderTooManyColumns;
            Cells.resize(Column + 1);
            Cells[Column] = std::move(Cell);
            Width = Column + 1;
        }
        // A row with no non-empty cell writes nothing and is not counted in Written.
        if (Width == 0)
            continue;
        if (!WriteLine(Output, XlsRowLine(Cells)))
            return XlsReaderBadFormat;
        ++Written;
    }
    // The end line carries the count of row lines, and a failed flush counts as a failed write.
    if (!WriteLine(Output, XlsEndLine(Written)) || std::fflush(Output) != 0)
        return XlsReaderBadFormat;
    return XlsReaderDone;
}

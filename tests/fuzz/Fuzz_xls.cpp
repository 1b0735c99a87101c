// Excel 97-2003 workbooks. The program never opens one itself: pelicast-xls-reader reads it in a process of
// its own (FreeXL, which does not survive every damaged file, plus the program's own reading of the compound
// file and of the workbook stream) and sends the rows back as lines of text. This target takes the parts
// that are the program's own: the compound file and the workbook stream from a file's bytes (or a stream's
// bytes as they are), and the program's reading of the reader's output, which must refuse anything that is
// not the reader's and read back whatever the reader writes. FreeXL itself is left to the reader's process.

#include "store/CellText.h"
#include "store/SheetSink.h"
#include "store/XlsReaderProtocol.h"
#include "store/xls/BiffSheetCells.h"
#include "store/xls/CompoundFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every cell the stream gives can be sent by the reader (its position is whatever 16 bits hold; the reader
// refuses a sheet with a value beyond column IV).
void CheckCells(const TBiffSheetCells &Cells)
{
    for (const auto &[Position, Cell] : Cells.Cells())
        XlsRowLine({Cell});
}

// The reader's output for cells the input describes, read back by the program's side.
void CheckRoundTrip(TFuzzInput &Input, bool Date1904)
{
    std::vector<TXlsCell> Cells;
    QStringList Expected;
    while (!Input.AtEnd() && Cells.size() < size_t(MaxSheetColumns)) {
        TXlsCell Cell;
        const uint8_t Kind = Input.Byte() % 6;
        uint64_t Bits = uint64_t(Input.Word()) | (uint64_t(Input.Word()) << 32);
        std::memcpy(&Cell.Number, &Bits, sizeof Cell.Number);
        Cell.Text = QString::fromUtf8(Input.Until('\x02'));
        QString Text;
        switch (Kind) {
        case 0:
            break;
        case 1:
            Cell.Kind = TXlsCell::TKind::Text;
            Text = Cell.Text;
            break;
        case 2:
            Cell.Kind = TXlsCell::TKind::IsoDate;
            Text = IsoDateText(Cell.Text);
            break;
        case 3:
            Cell.Kind = TXlsCell::TKind::Number;
            Text = NumberText(Cell.Number);
            break;
        case 4:
            Cell.Kind = TXlsCell::TKind::SerialDate;
            Text = SerialDateText(Cell.Number, Date1904);
            break;
        case 5:
            Cell.Kind = TXlsCell::TKind::Boolean;
            Cell.Number = Bits & 1;
            Text = (Bits & 1) ? u"TRUE"_s : u"FALSE"_s;
            break;
        }
        // The reader sends no empty texts (an empty cell instead) and no numbers that are not finite.
        if ((Cell.Kind == TXlsCell::TKind::Text || Cell.Kind == TXlsCell::TKind::IsoDate) && Cell.Text.isEmpty())
            continue;
        if ((Cell.Kind == TXlsCell::TKind::Number || Cell.Kind == TXlsCell::TKind::SerialDate) &&
            !std::isfinite(Cell.Number))
            continue;
        Cells.push_back(Cell);
        Expected.append(Text);
    }
    while (!Cells.empty() && Cells.back().Kind == TXlsCell::TKind::Empty) {
        Cells.pop_back();
        Expected.removeLast();
    }
    TXlsReaderOutput Output;
    QStringList Read;
    FUZZ_CHECK(Output.Read(XlsDateSystemLine(Date1904), Read) == TXlsReaderOutput::TLine::Header,
               u"the date system line is refused"_s);
    qint64 Rows = 0;
    if (!Cells.empty()) {
        const QByteArray Line = XlsRowLine(Cells);
        FUZZ_CHECK(Output.Read(Line, Read) == TXlsReaderOutput::TLine::Row,
                   u"the reader's row is refused: "_s + Visible(QString::fromUtf8(Line)));
        FUZZ_CHECK(Read == Expected, u"the reader's row "_s + Visible(QString::fromUtf8(Line)) + u" reads as '"_s +
                                         Visible(Read.join(u'|')) + u"', expected '"_s + Visible(Expected.join(u'|')) +
                                         u'\'');
        Rows = 1;
    }
    FUZZ_CHECK(Output.Read(XlsEndLine(Rows), Read) == TXlsReaderOutput::TLine::End && Output.Complete(),
               u"the reader's end line is refused"_s);
}

// Any lines: once the output is found broken it stays broken, and it is complete only after its end line.
void CheckAnyOutput(const QByteArray &Bytes)
{
    TXlsReaderOutput Output;
    QStringList Cells;
    bool Broken = false;
    bool Ended = false;
    for (const QByteArray &Line : Bytes.split('\n')) {
        const TXlsReaderOutput::TLine Kind = Output.Read(Line, Cells);
        FUZZ_CHECK(!Broken || Kind == TXlsReaderOutput::TLine::Broken, u"a broken output read on"_s);
        FUZZ_CHECK(!Ended || Kind == TXlsReaderOutput::TLine::Broken, u"a line after the end accepted"_s);
        FUZZ_CHECK(Kind != TXlsReaderOutput::TLine::Row || Cells.size() <= MaxSheetColumns, u"a row too wide"_s);
        Broken = Broken || Kind == TXlsReaderOutput::TLine::Broken;
        Ended = Ended || Kind == TXlsReaderOutput::TLine::End;
    }
    FUZZ_CHECK(Output.Complete() == (Ended && !Broken), u"complete without its end line"_s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    if (Size >= 8 && std::memcmp(Data, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) {
        // A workbook file.
        QByteArray Stream;
        if (TCompoundFile(Input.Rest()).ReadStream(u"Workbook"_s, Stream))
            CheckCells(TBiffSheetCells(Stream));
        return 0;
    }
    switch (Input.Byte() % 3) {
    case 0:
        CheckCells(TBiffSheetCells(Input.Rest())); // a workbook stream as it is
        break;
    case 1:
        CheckAnyOutput(Input.Rest());
        break;
    default:
        CheckRoundTrip(Input, Input.Byte() & 1);
        break;
    }
    return 0;
}

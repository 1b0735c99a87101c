/*
 * Walks a BIFF8 workbook stream record by record to recover the first worksheet's formula results,
 * booleans and errors. The constructor first reads the globals substream: the date system, each
 * cell style's format number, the workbook's own format codes and the offset of the first sheet.
 * It then walks that sheet. Next bounds every step by the stream's size, so a cut-off or malformed
 * stream quietly ends the walk with the cells read so far. ReadSheet and SetResult fill FCells by
 * row and column, and IsDateStyle uses the globals to tell dates from plain numbers.
 */
#include "store/xls/BiffSheetCells.h"

#include "store/CellText.h"

#include <QtEndian>

#include <bit>
#include <cmath>

namespace {

enum : quint16
{
    FormulaRecord = 0x0006,
    EofRecord = 0x000A,
    DateModeRecord = 0x0022,
    FilePassRecord = 0x002F,
    ContinueRecord = 0x003C,
    BoundSheetRecord = 0x0085,
    XfRecord = 0x00E0,
    BoolErrRecord = 0x0205,
    StringRecord = 0x0207,
    BofRecord = 0x0809,
    FormatRecord = 0x041E,
};

constexpr quint16 Biff8 = 0x0600;
constexpr quint16 GlobalsSubstream = 0x0005;
constexpr quint16 WorksheetSubstream = 0x0010;

// Offset + 2 must lie within Data; callers check the sizes first.
quint16 U16(QByteArrayView Data, qsizetype Offset)
{
    return qFromLittleEndian<quint16>(Data.data() + Offset);
}

// Characters of a BIFF8 string: one byte each (Latin-1) or two (UTF-16), as many as Part holds up to Count.
qsizetype AppendChars(QString &Text, QByteArrayView Part, bool Wide, qsizetype Count)
{
    // A part may hold fewer characters than Count, and the caller carries the rest over. For
    // example, Count 10 with 6 wide bytes takes 3 characters, and an odd last byte is dropped.
    const qsizetype Taken = std::min(Count, Wide ? Part.size() / 2 : Part.size());
    for (qsizetype I = 0; I < Taken; ++I)
        Text += Wide ? QChar(char16_t(U16(Part, 2 * I))) : QChar(char16_t(uchar(Part[I])));
    return Taken;
}

bool IsBiff8Bof(QByteArrayView Data, quint16 Substream)
{
    return Data.size() >= 4 && U16(Data, 0) == Biff8 && U16(Data, 2) == Substream;
}

} // namespace

TBiffSheetCells::TBiffSheetCells(const QByteArray &Stream)
    : FStream(Stream)
{
    // ReadGlobals runs first, because the styles and formats it collects decide which formula
    // results are dates.
    const qsizetype Sheet = ReadGlobals();
    if (Sheet >= 0)
        ReadSheet(Sheet);
}

bool TBiffSheetCells::Next(qsizetype &Offset, TRecord &Record) const
{
    // A record is a type word and a size word, then that many bytes. A record that runs past the
    // stream ends the walk and leaves Offset where it was.
    if (Offset < 0 || Offset + 4 > FStream.size())
        return false;
    const QByteArrayView Header(FStream.constData() + Offset, 4);
    const quint16 Size = U16(Header, 2);
    if (Offset + 4 + Size > FStream.size())
        return false;
    Record.Type = U16(Header, 0);
    Record.Data = QByteArrayView(FStream.constData() + Offset + 4, Size);
    Offset += 4 + Size;
    return true;
}

// The workbook's records before its sheets: the date system, the number formats and cell styles, and where
// the first sheet starts (-1 when the stream is no BIFF8 workbook, is encrypted or has no sheet).
qsizetype TBiffSheetCells::ReadGlobals()
{
    qsizetype Offset = 0;
    TRecord Record;
    if (!Next(Offset, Record) || Record.Type != BofRecord || !IsBiff8Bof(Record.Data, GlobalsSubstream))
        return -1;
    qsizetype FirstSheet = -1;
    while (Next(Offset, Record) && Record.Type != EofRecord) {
        const QByteArrayView Data = Record.Data;
        switch (Record.Type) {
        // An encrypted workbook gives no cells.
        case FilePassRecord:
            return -1;
        case DateModeRecord:
            if (Data.size() >= 2)
                FDate1904 = U16(Data, 0) != 0;
            break;
        case BoundSheetRecord:
            // The first four bytes of the first BOUNDSHEET give the offset of that sheet's BOF in
            // the stream.
            if (FirstSheet < 0 && Data.size() >= 4)
                FirstSheet = qsizetype(qFromLittleEndian<quint32>(Data.data()));
            break;
        case XfRecord:
            if (Data.size() >= 4)
                FStyleFormats.push_back(U16(Data, 2));
            break;
        case FormatRecord:
            if (Data.size() >= 5) {
                QString Code;
                // The record holds the format number, a character count, a flag whose low bit
                // means two-byte characters, and then the code. The code is cut short if the
                // record ends first.
                AppendChars(Code, Data.sliced(5), (Data[4] & 1) != 0, U16(Data, 2));
                FCustomDateFormats[U16(Data, 0)] = IsDateFormatCode(Code);
            }
            break;
        default:
            break;
        }
    }
    return FirstSheet;
}

bool TBiffSheetCells::IsDateStyle(quint16 Style) const
{
    if (Style >= FStyleFormats.size())
        return false;
    const quint16 Format = FStyleFormats[Style];
    const auto Custom = FCustomDateFormats.find(Format);
    // The workbook's own formats decide first; otherwise IsDateFormatId decides on the number
    // alone.
    return Custom != FCustomDateFormats.end() ? Custom->second : IsDateFormatId(Format);
}

QString TBiffSheetCells::ErrorText(quint8 Code)
{
    switch (Code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// A formula's saved result, 8 bytes: a number, or a type in the first byte when the last two are FF FF.
// A text result follows in a STRING record; ReadSheet fills it in.
void TBiffSheetCells::SetResult(quint32 Row, quint32 Column, quint16 Style, QByteArrayView Result)
{
    TXlsCell Cell;
    // Result must hold 8 bytes; ReadSheet slices exactly that many.
    if (uchar(Result[6]) == 0xFF && uchar(Result[7]) == 0xFF) {
        switch (Result[0]) {
        case 1:
            Cell.Kind = TXlsCell::TKind::Boolean;
            Cell.Number = Result[2] != 0 ? 1 : 0;
            break;
        case 2:
            Cell.Kind = TXlsCell::TKind::Text;
            Cell.Text = ErrorText(quint8(Result[2]));
            break;
        default: // 0: a text to come, 3: an empty text
            break;
        }
    } else {
        const double Value = std::bit_cast<double>(qFromLittleEndian<quint64>(Result.data()));
        if (std::isfinite(Value)) {
            // The style decides: 45000 under a date format becomes a serial date, and anywhere
            // else the number 45000.
            Cell.Kind = IsDateStyle(Style) ? TXlsCell::TKind::SerialDate : TXlsCell::TKind::Number;
            Cell.Number = Value;
        }
    }
    // A later record for the same cell replaces the earlier one.
    FCells[{Row, Column}] = std::move(Cell);
}

void TBiffSheetCells::ReadSheet(qsizetype Offset)
{
    TRecord Record;
    if (!Next(Offset, Record) || Record.Type != BofRecord || !IsBiff8Bof(Record.Data, WorksheetSubstream))
        return;
    // Charts drawn on the sheet are substreams inside it, each from its BOF to its EOF.
    int Depth = 1;
    // The formula cell whose text result the next STRING record holds.
    std::optional<std::pair<quint32, quint32>> PendingText;
    while (Depth > 0 && Next(Offset, Record)) {
        const QByteArrayView Data = Record.Data;
        if (Record.Type == BofRecord) {
            ++Depth;
            continue;
        }
        if (Record.Type == EofRecord) {
            --Depth;
            continue;
        }
        // Records of an embedded substream are not the sheet's cells.
        if (Depth != 1)
            continue;
        switch (Record.Type) {
        case FormulaRecord:
            // A new FORMULA drops a text result still pending, so a STRING record fills only the
            // latest formula.
            PendingText.reset();
            if (Data.size() >= 14) {
                const quint32 Row = U16(Data, 0);
                const quint32 Column = U16(Data, 2);
                const QByteArrayView Result = Data.sliced(6, 8);
                SetResult(Row, Column, U16(Data, 4), Result);
                // Result type 0 announces a text: the cell stays empty unless a STRING record
                // supplies it.
                if (uchar(Result[6]) == 0xFF && uchar(Result[7]) == 0xFF && Result[0] == 0)
                    PendingText = std::pair(Row, Column);
            }
            break;
        case StringRecord: {
            if (!PendingText || Data.size() < 3)
                break;
            // Characters beyond this record go on in CONTINUE records, each with its own width flag.
            QString Text;
            // Left counts the characters still wanted: a 300-character text with 200 in this
            // record leaves 100 for CONTINUE records.
            qsizetype Left = U16(Data, 0);
            Left -= AppendChars(Text, Data.sliced(3), (Data[2] & 1) != 0, Left);
            while (Left > 0) {
                qsizetype Before = Offset;
                if (!Next(Offset, Record) || Record.Type != ContinueRecord || Record.Data.isEmpty()) {
                    // Restored so that the main loop reads the record that is not a CONTINUE.
                    Offset = Before;
                    break;
                }
                Left -= AppendChars(Text, Record.Data.sliced(1), (Record.Data[0] & 1) != 0, Left);
            }
            // A text cut short, or an empty one, leaves the cell as SetResult made it: empty.
            if (Left == 0 && !Text.isEmpty()) {
                TXlsCell &Cell = FCells[*PendingText];
                Cell.Kind = TXlsCell::TKind::Text;
                Cell.Text = std::move(Text);
            }
            PendingText.reset();
            break;
        }
        case BoolErrRecord:
            if (Data.size() >= 8) {
                TXlsCell Cell;
                // Data[7] is 0 for a boolean, and anything else makes the cell an error; Data[6]
                // holds the value or the error code.
                if (Data[7] == 0) {
                    Cell.Kind = TXlsCell::TKind::Boolean;
                    Cell.Number = Data[6] != 0 ? 1 : 0;
                } else {
                    Cell.Kind = TXlsCell::TKind::Text;
                    Cell.Text = ErrorText(quint8(Data[6]));
                }
                FCells[{U16(Data, 0), U16(Data, 2)}] = std::move(Cell);
            }
            break;
        default:
            break;
        }
    }
}

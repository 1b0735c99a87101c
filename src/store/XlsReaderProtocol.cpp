/*
 * Writes and reads the line protocol between the .xls reader and the program. The reader's side
 * builds each line from cells: a kind letter, then the value, with texts escaped byte by byte on
 * their UTF-8 form and numbers written by to_chars. TXlsReaderOutput is the program's side. It is
 * a state machine from Start through Rows to Ended that takes one line per Read call, decodes each
 * field back and turns it into cell text with the CellText helpers. Any line that is out of place
 * or malformed moves it to Broken for good.
 */
#include "store/XlsReaderProtocol.h"

#include "store/CellText.h"
#include "store/SheetSink.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>

namespace {

// to_chars without a format gives the shortest text that reads back exactly, and 64 bytes are more
// than any double needs.
void AppendNumber(QByteArray &Line, double Value)
{
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    Line.append(Buffer, Result.ptr - Buffer);
}

// Escaping works on the UTF-8 bytes: the four escaped bytes are ASCII and never occur inside a
// multi-byte sequence.
void AppendEscaped(QByteArray &Line, const QString &Text)
{
    const QByteArray Utf8 = Text.toUtf8();
    for (const char Ch : Utf8) {
        switch (Ch) {
        case '\\':
            Line.append("\\\\");
            break;
        case '\t':
            Line.append("\\t");
            break;
        case '\n':
            Line.append("\\n");
            break;
        case '\r':
            Line.append("\\r");
            break;
        default:
            Line.append(Ch);
        }
    }
}

// The whole field must parse, so "1.5x" fails; "inf" and "nan" fail on isfinite.
bool ParseNumber(QByteArrayView Text, double &Value)
{
    if (Text.isEmpty())
        return false;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Result.ec == std::errc() && Result.ptr == Text.data() + Text.size() && std::isfinite(Value);
}

bool ParseCount(QByteArrayView Text, qint64 &Value)
{
    if (Text.isEmpty())
        return false;
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Result.ec == std::errc() && Result.ptr == Text.data() + Text.size() && Value >= 0;
}

} // namespace

QByteArray XlsDateSystemLine(bool Date1904)
{
    return Date1904 ? QByteArray("W\t1904") : QByteArray("W\t1900");
}

QByteArray XlsRowLine(const std::vector<TXlsCell> &Cells)
{
    // A tab precedes each cell, so an empty one keeps its place: text "a", an empty cell and the
    // number 2 give "R\tta\t\tn2".
    QByteArray Line("R");
    for (const TXlsCell &Cell : Cells) {
        Line.append('\t');
        if (Cell.Kind == TXlsCell::TKind::Empty)
            continue;
        // The kind's enum values are the protocol's letters.
        Line.append(char(Cell.Kind));
        switch (Cell.Kind) {
        case TXlsCell::TKind::Text:
        case TXlsCell::TKind::IsoDate:
            AppendEscaped(Line, Cell.Text);
            break;
        case TXlsCell::TKind::Number:
        case TXlsCell::TKind::SerialDate:
            AppendNumber(Line, Cell.Number);
            break;
        case TXlsCell::TKind::Boolean:
            Line.append(Cell.Number != 0 ? '1' : '0');
            break;
        case TXlsCell::TKind::Empty:
            break;
        }
    }
    return Line;
}

QByteArray XlsEndLine(qint64 RowCount)
{
    return "E\t" + QByteArray::number(RowCount);
}

TXlsReaderOutput::TLine TXlsReaderOutput::Fail()
{
    // Broken is final: every later Read returns Broken.
    FState = TState::Broken;
    return TLine::Broken;
}

bool TXlsReaderOutput::DecodeCell(QByteArrayView Field, QString &Text) const
{
    Text.clear();
    if (Field.isEmpty())
        return true;
    const QByteArrayView Value = Field.sliced(1);
    double Number = 0;
    switch (Field[0]) {
    case 't':
    case 'i': {
        QByteArray Utf8;
        Utf8.reserve(Value.size());
        for (qsizetype I = 0; I < Value.size(); ++I) {
            char Ch = Value[I];
            // A backslash must be followed by one of the four escape letters; a backslash at the
            // field's end is damage.
            if (Ch == '\\') {
                if (++I == Value.size())
                    return false;
                switch (Value[I]) {
                case '\\':
                    Ch = '\\';
                    break;
                case 't':
                    Ch = '\t';
                    break;
                case 'n':
                    Ch = '\n';
                    break;
                case 'r':
                    Ch = '\r';
                    break;
                default:
                    return false;
                }
            } else if (Ch == '\t' || Ch == '\n' || Ch == '\r') {
                return false;
            }
            Utf8.append(Ch);
        }
        // Stateless and checked: bytes that are not valid UTF-8 make the cell damaged instead of
        // being replaced.
        QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString Decoded = Decoder.decode(Utf8);
        // A kind letter with no text after it is damage.
        if (Decoder.hasError() || Decoded.isEmpty())
            return false;
        Text = Field[0] == 't' ? std::move(Decoded) : IsoDateText(Decoded);
        return true;
    }
    case 'n':
        if (!ParseNumber(Value, Number))
            return false;
        Text = NumberText(Number);
        return true;
    case 'd':
        if (!ParseNumber(Value, Number))
            return false;
        // The serial number is read against the date system from the W line.
        Text = SerialDateText(Number, FDate1904);
        return true;
    case 'b':
        if (Value == "1")
            Text = QStringLiteral("TRUE");
        else if (Value == "0")
            Text = QStringLiteral("FALSE");
        else
            return false;
        return true;
    default:
        return false;
    }
}

TXlsReaderOutput::TLine TXlsReaderOutput::Read(QByteArrayView Line, QStringList &Cells)
{
    Cells.clear();
    switch (FState) {
    case TState::Start:
        if (Line == "W\t1900" || Line == "W\t1904") {
            FDate1904 = Line.endsWith("1904");
            FState = TState::Rows;
            return TLine::Header;
        }
        return Fail();
    case TState::Rows:
        if (Line.startsWith("E\t")) {
            qint64 Count = 0;
            // The count must equal the rows this object accepted: two R lines followed by "E\t3"
            // is Broken.
            if (!ParseCount(Line.sliced(2), Count) || Count != FRowCount)
                return Fail();
            FState = TState::Ended;
            return TLine::End;
        }
        if (Line.startsWith("R\t")) {
            QString Text;
            bool HasValue = false;
            QByteArrayView Rest = Line.sliced(2);
            while (true) {
                const qsizetype Tab = Rest.indexOf('\t');
                // The field beyond MaxSheetColumns fails, because Cells already holds that many.
                if (!DecodeCell(Tab < 0 ? Rest : Rest.first(Tab), Text) || Cells.size() >= MaxSheetColumns)
                    return Fail();
                HasValue = HasValue || !Text.isEmpty();
                Cells.append(Text);
                if (Tab < 0)
                    break;
                Rest = Rest.sliced(Tab + 1);
            }
            // A row of empty cells only, such as "R\t\t", is not one the reader sends.
            if (!HasValue)
                return Fail();
            ++FRowCount;
            return TLine::Row;
        }
        return Fail();
    // Nothing may follow the E line.
    case TState::Ended:
    case TState::Broken:
        break;
    }
    return Fail();
}

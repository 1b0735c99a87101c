/*
 * Exports the rows of a table view to CSV or to an .xlsx workbook. ExportColumns picks and orders
 * the chosen grid columns: ID first, then contact fields, then status fields, with some fields
 * never exported. TExportRows runs one SELECT over the view's table with the view's filter and
 * hands out cells in display form, and the writers turn each row into a CSV line or into worksheet
 * cells. CSV values pass through AppendCsvField, which quotes them and prefixes formula-like text.
 * Write failures become EInOutError with a translated message.
 */
#include "store/ContactExport.h"

#include "core/Exception.h"
#include "core/Interaction.h"
#include "core/Platform.h"
#include "core/StringUtils.h"
#include "store/DatabaseError.h"
#include "store/ImportValues.h"
#include "store/TableView.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <optional>
#include <xlsxwriter.h>

// The engine's own header, for reading a large result without a copy of every cell.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString IdField = u"ID"_s;

// Fields are compared without case; these are never written to an export, even when ticked.
bool IsNeverExported(const QString &Field)
{
    static const QStringList Never = {u"DeliveredDate"_s, u"DeliveredTime"_s, u"ComPort"_s, u"MessageIds"_s,
                                      u"ToSend"_s};
    return Never.contains(Field, Qt::CaseInsensitive);
}

bool IsExportContactColumn(const QString &Field)
{
    static const QStringList Contact = {u"Phone"_s, u"Birthday"_s, u"LName"_s, u"FName"_s, u"MName"_s, u"Notes"_s};
    // Any field starting with "Rest" or "Field" counts as a contact column; everything else not
    // excluded becomes a status column in ExportColumns.
    return Contact.contains(Field, Qt::CaseInsensitive) || Field.startsWith(u"Rest"_s, Qt::CaseInsensitive) ||
           Field.startsWith(u"Field"_s, Qt::CaseInsensitive);
}

// The rows of the view, read straight from its table with its filter in ID order: the same rows the view
// walks. A group of a million rows is written in about the time the engine takes to read it, so the cells are
// taken from the engine as they are (UTF-8 texts, numbers) and turned into display texts only where the grid
// shows them otherwise (dates, floats, the delivery result).
class TExportRows
{
public:
    // The separator and the Yes/No words are converted to UTF-8 once, since every cell is produced
    // as UTF-8.
    TExportRows(TTableView &View, const QList<TExportColumn> &Columns)
        : FDecimalSeparator(QString(LocaleDecimalSeparator()).toUtf8())
        , FYes(Translate("Да").toUtf8())
        , FNo(Translate("Нет").toUtf8())
    {
        // Refresh runs before the filter's condition and parameters are read below.
        View.Refresh();
        QStringList Select;
        for (const TExportColumn &Column : Columns) {
            TSource Source;
            // The grid's delivery text column has no table column of its own; it is read from
            // Delivered and shown as Yes/No.
            if (View.HasDeliveredString() &&
                Column.FieldName.compare(TTableView::DeliveredStringField, Qt::CaseInsensitive) == 0) {
                Source.Delivered = true;
                Select.append(QuoteIdentifier(u"Delivered"_s));
            } else {
                const std::optional<TColumnDef> Definition = View.Column(Column.FieldName);
                // A field the table lacks aborts the export before any row is read.
                if (!Definition)
                    throw EDatabaseError(u"Field "_s + Column.FieldName + u" not found in "_s + View.TableName());
                Source.Type = Definition->Type;
                Select.append(QuoteIdentifier(Definition->Name));
            }
            FSources.push_back(Source);
        }
        // With no column chosen the query still selects ID, so the rows are stepped through but no
        // cell is written.
        QString Sql = u"SELECT "_s + (Select.isEmpty() ? u"ID"_s : Select.join(u", "_s)) + u" FROM "_s +
                      QuoteIdentifier(View.TableName());
        if (View.IsFiltered())
            Sql += u" WHERE ("_s + View.FilterCondition() + u")"_s;
        Sql += u" ORDER BY ID"_s;
        FHandle = View.Database().Handle();
        const QByteArray Utf8 = Sql.toUtf8();
        if (sqlite3_prepare_v2(FHandle, Utf8.constData(), int(Utf8.size()), &FStatement, nullptr) != SQLITE_OK)
            View.Database().RaiseError(Sql, sqlite3_errcode(FHandle));
        // Each filter parameter is bound by name; a name the statement does not contain gets index
        // 0 and is skipped by Bind.
        for (const auto &[Name, Value] : View.FilterParams())
            Bind(sqlite3_bind_parameter_index(FStatement, Name.toUtf8().constData()), Value);
    }
    ~TExportRows() { sqlite3_finalize(FStatement); }
    TExportRows(const TExportRows &) = delete;
    TExportRows &operator=(const TExportRows &) = delete;

    bool Next()
    {
        // A step error is raised with its extended code; SQLITE_DONE ends the walk.
        const int Code = sqlite3_step(FStatement);
        if (Code == SQLITE_ROW)
            return true;
        if (Code != SQLITE_DONE)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(FHandle)), sqlite3_extended_errcode(FHandle));
        return false;
    }
    int Count() const { return int(FSources.size()); }
    bool IsNull(int Column) const { return sqlite3_column_type(FStatement, Column) == SQLITE_NULL; }
    TColumnType Type(int Column) const { return FSources[std::size_t(Column)].Type; }
    bool IsDelivered(int Column) const { return FSources[std::size_t(Column)].Delivered; }
    double Double(int Column) const { return sqlite3_column_double(FStatement, Column); }
    qint64 Int64(int Column) const { return sqlite3_column_int64(FStatement, Column); }

    // The value as the grid shows it, in UTF-8; empty for Null.
    QByteArrayView DisplayUtf8(int Column)
    {
        if (IsNull(Column))
            return {};
        if (IsDelivered(Column))
            return Int64(Column) != 0 ? FYes : FNo;
        switch (Type(Column)) {
        case TColumnType::Date: {
            // Stored as "yyyy-MM-dd"; shown in the Russian short date format.
            const QByteArrayView Stored = Raw(Column);
            if (Stored.size() != 10 || Stored[4] != '-' || Stored[7] != '-')
                return Stored;
            // FScratch is reused for every cell, so a returned view is valid only until the next
            // DisplayUtf8 call; the views from Raw last only until the next step.
            FScratch.resize(0);
            FScratch.append(Stored.sliced(8, 2)).append('.').append(Stored.sliced(5, 2)).append('.');
            FScratch.append(Stored.first(4));
            return FScratch;
        }
        case TColumnType::Float:
            // Floats use 15 significant digits with the locale's separator; e.g. 2.5 becomes "2,5"
            // where the separator is a comma.
            FScratch = QByteArray::number(Double(Column), 'g', 15);
            FScratch.replace(".", FDecimalSeparator);
            return FScratch;
        case TColumnType::Boolean:
            return Int64(Column) != 0 ? FYes : FNo;
        default:
            return Raw(Column);
        }
    }
    QString DisplayText(int Column) { return QString::fromUtf8(DisplayUtf8(Column)); }

private:
    struct TSource
    {
        TColumnType Type = TColumnType::Text;
        bool Delivered = false;
    };

    QByteArrayView Raw(int Column) const
    {
        // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count refers
        // to the text form of the value.
        const auto *Text = reinterpret_cast<const char *>(sqlite3_column_text(FStatement, Column));
        return QByteArrayView(Text, sqlite3_column_bytes(FStatement, Column));
    }

    // The filter's parameters, bound as the store binds every value.
    void Bind(int Position, const TDbValue &Value)
    {
        // Position 0 means the parameter name is not in the statement.
        if (Position <= 0)
            return;
        const auto &Storage = Value.Storage();
        if (Value.IsNull())
            sqlite3_bind_null(FStatement, Position);
        else if (const qint64 *Int = std::get_if<qint64>(&Storage))
            sqlite3_bind_int64(FStatement, Position, *Int);
        else if (const double *Number = std::get_if<double>(&Storage))
            sqlite3_bind_double(FStatement, Position, *Number);
        else if (const bool *Flag = std::get_if<bool>(&Storage))
            sqlite3_bind_int(FStatement, Position, *Flag ? 1 : 0);
        else {
            const QDate *Date = std::get_if<QDate>(&Storage);
            const QTime *Time = std::get_if<QTime>(&Storage);
            if ((Date && !Date->isValid()) || (Time && !Time->isValid()))
                sqlite3_bind_null(FStatement, Position);
            else {
                const QByteArray Utf8 = Value.ToString().toUtf8();
                // SQLITE_TRANSIENT makes the engine copy the text, which is needed because Utf8 is
                // destroyed at the end of this block.
                sqlite3_bind_text(FStatement, Position, Utf8.constData(), int(Utf8.size()), SQLITE_TRANSIENT);
            }
        }
    }

    QByteArray FDecimalSeparator;
    QByteArray FYes;
    QByteArray FNo;
    QByteArray FScratch;
    std::vector<TSource> FSources;
    sqlite3 *FHandle = nullptr;
    sqlite3_stmt *FStatement = nullptr;
};

// Collects the text of the file and writes it in large blocks.
class TCsvWriter
{
public:
    explicit TCsvWriter(const QString &FileName)
        : FFile(FileName)
    {
        // An existing file is removed first; a failure to remove or open it raises EInOutError.
        if (FFile.exists() && !FFile.remove())
            Fail();
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail();
        // The buffer starts with the UTF-8 byte order mark, so it opens the file.
        FBuffer = QByteArrayLiteral("\xEF\xBB\xBF");
    }

    void WriteLine(const QString &Line) { WriteLine(QByteArrayView(Line.toUtf8())); }
    void WriteLine(QByteArrayView Line)
    {
        FBuffer += Line;
        FBuffer += "\r\n";
        // The buffer is written out once it reaches 1 MiB (1 << 20 bytes).
        if (FBuffer.size() >= 1 << 20)
            Flush();
    }
    // One value by the CSV rule, then "," unless it is the last of its line.
    void WriteValue(QByteArrayView Value, bool Last)
    {
        AppendCsvField(FBuffer, Value);
        if (!Last)
            FBuffer += ',';
        else {
            FBuffer += "\r\n";
            if (FBuffer.size() >= 1 << 20)
                Flush();
        }
    }

    void Close()
    {
        Flush();
        FFile.close();
        // The device error is checked after closing as well, so a failure in the final write is
        // reported.
        if (FFile.error() != QFileDevice::NoError)
            Fail();
    }

private:
    void Flush()
    {
        // A short write counts as a failure.
        if (!FBuffer.isEmpty() && FFile.write(FBuffer) != FBuffer.size())
            Fail();
        FBuffer.clear();
    }

    [[noreturn]] static void Fail() { throw EInOutError(ExportWriteErrorMessage()); }

    QFile FFile;
    QByteArray FBuffer;
};

// libxlsxwriter's objects, freed whatever happens.
struct TWorkbookDeleter
{
    void operator()(lxw_workbook *Workbook) const
    {
        // Closing writes the file; after a failure it only frees the memory.
        workbook_close(Workbook);
    }
};

// Raises EInOutError with the library's description of Error appended to the translated message.
[[noreturn]] void SpreadsheetFail(lxw_error Error)
{
    throw EInOutError(Translate("Ошибка при записи в файл. %1").arg(QString::fromUtf8(lxw_strerror(Error))));
}

void Check(lxw_error Error)
{
    if (Error != LXW_NO_ERROR)
        SpreadsheetFail(Error);
}

} // namespace

QList<TExportColumn> ExportColumns(const TGridColumns &Columns, const QList<int> &Choice)
{
    QList<TExportColumn> Id;
    QList<TExportColumn> Contact;
    QList<TExportColumn> Status;
    bool IdSeen = false;
    for (int Position = 0; Position < Columns.size(); ++Position) {
        const TGridColumn &Column = Columns[Position];
        // Only the first ID column is exported; a later column bound to ID is dropped, even when
        // ticked.
        const bool IsId = Column.FieldName.compare(IdField, Qt::CaseInsensitive) == 0;
        const bool FirstId = IsId && !IdSeen;
        IdSeen = IdSeen || IsId;
        if (!Choice.contains(Position) || IsNeverExported(Column.FieldName) || (IsId && !FirstId))
            continue;
        // ID keeps its whole title; the other headings come from TextAfter(Title, " - ").
        TExportColumn Export{Position, Column.FieldName, IsId ? Column.Title : TextAfter(Column.Title, u" - "_s)};
        if (IsId)
            Id.append(Export);
        else if (IsExportContactColumn(Column.FieldName))
            Contact.append(Export);
        else
            Status.append(Export);
    }
    // The result is grouped as ID, then contact columns, then status columns, each group in grid
    // order.
    return Id + Contact + Status;
}

namespace {

// A plain number or phone: an optional sign, digits, at most one decimal separator followed by digits.
bool IsPlainNumber(QByteArrayView Value)
{
    // E.g. "+79001234567" and "-3,5" are plain, while "+", "1." and "=1+2" are not.
    qsizetype I = Value.startsWith('+') || Value.startsWith('-') ? 1 : 0;
    const qsizetype Start = I;
    while (I < Value.size() && Value[I] >= '0' && Value[I] <= '9')
        ++I;
    if (I == Start)
        return false;
    if (I < Value.size() && (Value[I] == '.' || Value[I] == ',')) {
        const qsizetype Fraction = ++I;
        while (I < Value.size() && Value[I] >= '0' && Value[I] <= '9')
            ++I;
        if (I == Fraction)
            return false;
    }
    return I == Value.size();
}

bool LooksLikeFormula(QByteArrayView Value)
{
    // A value starting with =, +, -, @, tab or CR is treated as a formula unless it is a plain
    // number, so a phone such as "+7..." stays as it is while "=SUM(A1)" gets a leading
    // apostrophe.
    if (Value.isEmpty() || !QByteArrayView("=+-@\t\r").contains(Value.front()))
        return false;
    return !IsPlainNumber(Value);
}

} // namespace

void AppendCsvField(QByteArray &Out, QByteArrayView Value)
{
    const bool Formula = LooksLikeFormula(Value);
    // The field is enclosed in double quotes, with inner quotes doubled, when it holds a comma, a
    // quote or a line break.
    const bool Quote = Value.contains(',') || Value.contains('"') || Value.contains('\r') || Value.contains('\n');
    if (Quote)
        Out += '"';
    // The apostrophe goes inside the quotes; e.g. =1,2 becomes "'=1,2".
    if (Formula)
        Out += '\'';
    if (Quote) {
        for (const char Ch : Value) {
            if (Ch == '"')
                Out += '"';
            Out += Ch;
        }
        Out += '"';
    } else {
        Out += Value;
    }
}

QString CsvQuote(const QString &Value)
{
    QByteArray Field;
    AppendCsvField(Field, Value.toUtf8());
    return QString::fromUtf8(Field);
}

QString ExportWriteErrorMessage()
{
    return Translate("Ошибка при записи в файл.");
}

QString NoSpreadsheetExportMessage()
{
    return Translate("Экспорт в Excel невозможен, так как программа Microsoft Excel не установлена. Если вы "
                     "используете пакет OpenOffice, можно выполнить экспорт в CSV и открыть CSV файл с данными в "
                     "программе OpenOffice Calc.");
}

void ExportToCsv(TTableView &View, const TGridColumns &Columns, const QList<int> &Choice, const QString &FileName)
{
    const QList<TExportColumn> Export = ExportColumns(Columns, Choice);
    TCsvWriter Writer(FileName);
    QString Line;
    for (qsizetype I = 0; I < Export.size(); ++I) {
        if (I > 0)
            Line += u',';
        Line += CsvQuote(Export[I].Heading);
    }
    Writer.WriteLine(Line);
    TExportRows Rows(View, Export);
    while (Rows.Next())
        for (int I = 0; I < Rows.Count(); ++I)
            Writer.WriteValue(Rows.DisplayUtf8(I), I == Rows.Count() - 1);
    Writer.Close();
}

bool ExportToCsv(TTableView &View, const TGridColumns &Columns, const QList<int> &Choice, const QString &FileName,
                 TInteraction &Interaction)
{
    try {
        ExportToCsv(View, Columns, Choice, FileName);
        return true;
    } catch (const EInOutError &) {
        Interaction.ShowError(ExportWriteErrorMessage());
        return false;
    }
}

QString WorksheetName(const QString &GroupName)
{
    QString Name;
    for (const QChar Ch : GroupName)
        if (!u"[]:*?/\\"_s.contains(Ch) && Ch.unicode() >= u' ')
            Name += Ch;
    while (Name.startsWith(u'\''))
        Name.remove(0, 1);
    // Cutting comes before stripping trailing apostrophes, so the cut cannot leave one at the end.
    Name.truncate(31);
    while (Name.endsWith(u'\''))
        Name.chop(1);
    if (Name.trimmed().isEmpty())
        Name = Translate("Группа");
    if (Name.compare(u"History"_s, Qt::CaseInsensitive) == 0)
        Name += u" 1"_s;
    return Name;
}

void ExportToSpreadsheet(TTableView &View, const TGridColumns &Columns, const QList<int> &Choice,
                         const QString &GroupName, const QString &FileName)
{
    const QList<TExportColumn> Export = ExportColumns(Columns, Choice);
    TExportRows Rows(View, Export);
    // encodeName gives the path in the local 8-bit file name encoding that the C library takes.
    const QByteArray Path = QFile::encodeName(FileName);
    lxw_workbook_options Options = {};
    // Rows are written in order and flushed as they go, so a large group does not sit in memory.
    Options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, TWorkbookDeleter> Workbook(workbook_new_opt(Path.constData(), &Options));
    if (!Workbook)
        throw EInOutError(ExportWriteErrorMessage());
    lxw_worksheet *Sheet = workbook_add_worksheet(Workbook.get(), WorksheetName(GroupName).toUtf8().constData());
    if (!Sheet)
        throw EInOutError(ExportWriteErrorMessage());
    lxw_format *Bold = workbook_add_format(Workbook.get());
    format_set_bold(Bold);
    lxw_format *DateFormat = workbook_add_format(Workbook.get());
    format_set_num_format(DateFormat, "dd.mm.yyyy");

    for (qsizetype I = 0; I < Export.size(); ++I)
        Check(worksheet_write_string(Sheet, 0, lxw_col_t(I), Export[I].Heading.toUtf8().constData(), Bold));
    lxw_row_t Row = 1;
    while (Rows.Next()) {
        // Row 0 holds the headings, so data rows stop at the sheet's last row index; a larger
        // group raises an out-of-range error.
        if (Row > LXW_ROW_MAX - 1)
            SpreadsheetFail(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        for (int I = 0; I < Rows.Count(); ++I) {
            // Null cells are left empty in the sheet.
            if (Rows.IsNull(I))
                continue;
            const auto Column = lxw_col_t(I);
            lxw_error Error = LXW_NO_ERROR;
            // The delivery column always goes out as its Yes/No text.
            const TColumnType Type = Rows.IsDelivered(I) ? TColumnType::Text : Rows.Type(I);
            switch (Type) {
            case TColumnType::Date: {
                // A date is parsed back from its display text; a stored value that is not a valid
                // date is written as text instead.
                const QDate Date = QDate::fromString(Rows.DisplayText(I), u"dd.MM.yyyy"_s);
                if (!Date.isValid()) {
                    Error =
                        worksheet_write_string(Sheet, Row, Column, Rows.DisplayText(I).toUtf8().constData(), nullptr);
                    break;
                }
                // Only the day is set; the cell format shows it as dd.mm.yyyy.
                lxw_datetime Moment = {Date.year(), Date.month(), Date.day(), 0, 0, 0};
                Error = worksheet_write_datetime(Sheet, Row, Column, &Moment, DateFormat);
                break;
            }
            case TColumnType::Float:
                Error = worksheet_write_number(Sheet, Row, Column, Rows.Double(I), nullptr);
                break;
            case TColumnType::AutoInc:
            case TColumnType::Integer:
            case TColumnType::BigInt: {
                const qint64 Number = Rows.Int64(I);
                // A double holds whole numbers exactly only up to 2^53; larger ones keep their digits as text.
                if (std::llabs(Number) <= (qint64(1) << 53))
                    Error = worksheet_write_number(Sheet, Row, Column, double(Number), nullptr);
                else
                    Error = worksheet_write_string(Sheet, Row, Column, QByteArray::number(Number).constData(), nullptr);
                break;
            }
            default: {
                // Texts, Booleans (as Yes/No) and other types are written as their display text;
                // an empty text writes no cell.
                const QString Text = Rows.DisplayText(I);
                if (!Text.isEmpty())
                    Error = worksheet_write_string(Sheet, Row, Column, Text.toUtf8().constData(), nullptr);
            }
            }
            Check(Error);
        }
        ++Row;
    }
    // Closing writes the file; the deleter is not to close it again.
    Check(workbook_close(Workbook.release()));
}

/*
 * Reads a delimited text file of contacts into a group's table or into the black list inside one
 * transaction, and reports what happened. ImportContacts finds the record layout and reads an
 * optional header. In replace mode for a group, a first pass types each file column from its
 * values, and the table is then dropped and made anew with one Field column for each column that
 * is not special. A second pass parses every record and turns the phone, the birthday or reason,
 * and the Field values into the slots of one bulk insert, whose callback counts inserted,
 * duplicate and rejected rows. A shared checkpoint counter reports progress and reads the stop
 * flag; a stop returns before the commit, so the transaction rolls back. ImportFile runs this for
 * the current group, then reopens or refreshes its views and shows the report.
 */
#include "store/ContactImport.h"

#include "core/Interaction.h"
#include "core/Platform.h"
#include "store/BulkInsert.h"
#include "store/ContactGroups.h"
#include "store/DatabaseError.h"
#include "store/DelimitedText.h"
#include "store/ImportValues.h"
#include "store/PhoneList.h"
#include "store/Schema.h"

#include <QDate>

#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The columns of the import layout that get a fixed slot; the other file columns become Field
// columns named by FieldName.
const QString PhoneField = u"Phone"_s;
const QString BirthdayField = u"Birthday"_s;
const QString CreatedDateField = u"CreatedDate"_s;
const QString ReasonField = u"Reason"_s;

// Field columns are numbered from 0 over the file columns that are not special: FieldName(2) gives
// "Field2".
QString FieldName(int M)
{
    return u"Field"_s + QString::number(M);
}

// Leaves Index on the first non-blank line at or after it, or on Count() when only blank lines
// remain.
void SkipBlankLines(const TTextLines &Lines, qsizetype &Index)
{
    while (Index < Lines.Count() && IsBlankLine(Lines.Line(Index)))
        ++Index;
}

// The file columns that carry a contact column of their own and so get no Field column.
struct TColumnRoles
{
    // A file column index, or -1 when the request names no such column.
    int Phone = -1;
    int Birthday = -1;
    int Reason = -1;
    // For the black list the birthday column is not special, and the black list writes no Field
    // columns at all.
    bool IsBlackList = false;

    bool IsSpecial(qsizetype Column) const { return Column == Phone || (!IsBlackList && Column == Birthday); }
    // The Field number of a file column that is not special: its position among the other columns.
    int FieldNumber(qsizetype Column) const
    {
        // Worked example: Phone 0, Birthday 2, Column 3 gives M = 3 - 1 - 1 = 1, so file column 3
        // fills Field1. The Birthday != Phone test keeps a column chosen for both roles from being
        // counted twice.
        int M = int(Column);
        if (Phone >= 0 && Phone < Column)
            --M;
        if (!IsBlackList && Birthday >= 0 && Birthday < Column && Birthday != Phone)
            --M;
        return M;
    }
};

// The grid columns of a table the import has just made: the phone, the black list's date and reason or the
// group's birthday (when imported) and Field columns titled from the header, then the status columns.
TGridColumns ImportedColumns(const QString &TableName, bool IsBlackList, bool HasBirthday,
                             const std::vector<int> &FileColumnOfField, bool Header, const QStringList &HeaderFields)
{
    TGridColumns Columns;
    // Each title is built from the column's position in Columns at the moment it is added, so the
    // order of the Add calls decides the numbering.
    const auto Add = [&](const QString &Field, const QString &Name, int Width, bool ReadOnly) {
        TGridColumn Column;
        Column.FieldName = Field;
        Column.Title = ColumnTitle(int(Columns.size()), Name);
        Column.Width = Width;
        Column.ReadOnly = ReadOnly;
        Columns.append(Column);
    };
    Add(PhoneField, Translate("Телефон"), 80, false);
    if (IsBlackList) {
        // The import stamps this column with today's date, so the grid does not let it be edited.
        Add(CreatedDateField, Translate("Дата добавления"), 80, true);
        Add(ReasonField, Translate("Причина"), 80, false);
    } else {
        if (HasBirthday)
            Add(BirthdayField, Translate("День рождения"), 80, false);
        // With a header, each Field is titled by the header field of its file column, or left
        // empty when the header is shorter. Without a header the titles count from 1 ("Поле 1" for
        // Field0), while FieldName counts from 0.
        for (std::size_t M = 0; M < FileColumnOfField.size(); ++M) {
            const int FileColumn = FileColumnOfField[M];
            QString Name;
            if (Header)
                Name = FileColumn < HeaderFields.size() ? HeaderFields[FileColumn] : QString();
            else
                Name = Translate("Поле %1").arg(M + 1);
            Add(FieldName(int(M)), Name, 80, false);
        }
    }
    // The status columns always come after the imported ones.
    AddStatusColumns(Columns, TableName);
    return Columns;
}

} // namespace

QString TImportResult::Report() const
{
    // Each part starts with a "\r\n\r\n" separator, and mid(4) cuts the first one. With Duplicates
    // 3 and NotAllData false, the text is the duplicates sentence alone; with neither, the result
    // is empty.
    QString Text;
    if (Duplicates > 0)
        Text += u"\r\n\r\n"_s +
                Translate("Не импортировано дублирующихся номеров: %s.").replace(u"%s"_s, QString::number(Duplicates));
    if (NotAllData)
        Text += u"\r\n\r\n"_s + Translate("Не все данные были импортированы, так как некоторые значения не "
                                          "соответствуют формату колонок или соответствующие им колонки не найдены.");
    return Text.mid(4);
}

QString ReplaceConfirmationText()
{
    return Translate("В этой группе уже есть данные. При импорте все эти данные будут безвозвратно утеряны. Вы "
                     "хотите удалить все старые данные и добавить новые?");
}

bool TableHasRows(TDatabase &Database, const QString &TableName)
{
    // LIMIT 1 stops at the first row, and QueryValue gives Null when there is none.
    return !Database.QueryValue(u"SELECT 1 FROM "_s + QuoteIdentifier(TableName) + u" LIMIT 1"_s).IsNull();
}

bool IsPhoneIndexUnique(TDatabase &Database, const QString &TableName)
{
    // Only an index on the single column Phone counts, matched case-insensitively. The first such
    // index decides, and a table without one reports false.
    for (const TIndexDef &Index : Database.ReadTableDef(TableName).Indexes)
        if (Index.Columns.size() == 1 && Index.Columns.front().compare(PhoneField, Qt::CaseInsensitive) == 0)
            return Index.Unique;
    return false;
}

TImportResult ImportContacts(TDatabase &Database, const QString &TableName, const TImportRequest &Request,
                             const TImportControl &Control)
{
    TImportResult Result;
    TTextLines Lines;
    // An unreadable file returns with FileRead false and nothing touched.
    if (!Lines.LoadFromFile(Request.FileName))
        return Result;
    Result.FileRead = true;

    // The records begin where the preview saw them begin: a header is the one below any title records.
    const TRecordLayout Layout = FindRecordLayout(Lines);
    // A file with no records still counts as read but imports nothing.
    if (Layout.FirstLine >= Lines.Count())
        return Result;
    const QChar Separator = Layout.Separator;
    qsizetype Index = Layout.FirstLine;
    QStringList HeaderFields;
    if (Request.Header) {
        // The header comes from Layout.HeaderLine and not from Layout.FirstLine. The increment
        // steps past the header to the next line, as the record loops' ++Line does after
        // ParseRecord.
        Index = Layout.HeaderLine;
        ParseRecord(Lines, Index, Separator, HeaderFields);
        ++Index;
    }
    SkipBlankLines(Lines, Index);
    if (Index >= Lines.Count())
        return Result;
    // Both passes start here, after the header and any blank lines that follow it.
    const qsizetype FirstRecord = Index;

    TColumnRoles Roles;
    // The black list is recognised by the table's name, case-insensitively. Its birthday column is
    // ignored, and a group's reason column is ignored.
    Roles.IsBlackList = TableName.compare(StoreTables::BlackList, Qt::CaseInsensitive) == 0;
    Roles.Phone = Request.PhoneColumn;
    Roles.Birthday = Roles.IsBlackList ? -1 : Request.BirthdayColumn;
    Roles.Reason = Roles.IsBlackList ? Request.ReasonColumn : -1;

    // The same separator both types the columns and converts the values, so a column typed as
    // numeric in the first pass converts the same way in the second.
    const QChar DecimalSeparator = LocaleDecimalSeparator();

    // Every CheckpointRecords records the progress is told and a stop looked at: a stop returns before the
    // transaction is committed, which rolls back everything written, a table dropped and made anew included.
    constexpr int CheckpointRecords = 4096;
    // Only a replace import into a group reads the file twice. Example: 10000 lines give a Total
    // of 20000; the typing pass reports up to about 10000, and the writing pass adds WritingBase
    // 10000 to its line.
    const bool TypingPass = !Request.Append && !Roles.IsBlackList;
    const qint64 Total = qint64(Lines.Count()) * (TypingPass ? 2 : 1);
    int SinceCheckpoint = 0;
    // Counts calls rather than lines. The typing pass calls it for every line, blank ones
    // included, and ForEachRecord calls it only for records. On every 4096th call it reports Done
    // and returns true only when Stop is set. The counter carries over from the first pass to the
    // second.
    const auto Checkpoint = [&](qint64 Done) {
        if (++SinceCheckpoint < CheckpointRecords)
            return false;
        SinceCheckpoint = 0;
        if (Control.Progress)
            Control.Progress(Done, Total);
        return Control.Stop != nullptr && Control.Stop->load(std::memory_order_relaxed);
    };
    const qint64 WritingBase = TypingPass ? Lines.Count() : 0;

    QStringList Fields;
    // False when stopped.
    const auto ForEachRecord = [&](const auto &Work) {
        for (qsizetype Line = FirstRecord; Line < Lines.Count(); ++Line) {
            if (IsBlankLine(Lines.Line(Line)))
                continue;
            ParseRecord(Lines, Line, Separator, Fields);
            Work();
            if (Checkpoint(WritingBase + Line))
                return false;
        }
        return true;
    };
    // Turns the result into a stopped import with nothing counted and no new columns. FileRead
    // stays true.
    const auto Stopped = [&Result] {
        Result.Stopped = true;
        Result.TableReplaced = false;
        Result.Columns.clear();
        Result.Imported = Result.Duplicates = Result.Rejected = 0;
        Result.NotAllData = false;
        return Result;
    };

    // Opened before the drop, so the drop, the new table and all inserts commit or roll back
    // together. CreateTable runs inside it.
    TDbTransaction Transaction(Database);
    TTableDef Table;
    if (Request.Append) {
        // Append mode keeps the existing columns; they decide which file values have a place to
        // go.
        Table = Database.ReadTableDef(TableName);
    } else {
        // The file decides the new table's columns: as many as its widest record, each typed by its values.
        std::vector<TImportValueType> Types;
        // Maps each Field number to the file column it came from; filled only when the columns are
        // added below.
        std::vector<int> FileColumnOfField;
        // The black list has no typing pass: Types stays empty and its new table gets only the
        // common columns.
        if (!Roles.IsBlackList) {
            // Special columns and empty fields do not affect a type, so a column that is empty in
            // every record stays Undetermined.
            const auto Merge = [&](qsizetype C, QStringView Field) {
                if (!Roles.IsSpecial(C) && !Field.isEmpty())
                    Types[std::size_t(C)] =
                        MergeValueType(Types[std::size_t(C)], DetectValueType(Field, DecimalSeparator));
            };
            std::vector<QStringView> Views;
            for (qsizetype Line = FirstRecord; Line < Lines.Count(); ++Line) {
                if (Checkpoint(Line))
                    return Stopped();
                const QStringView Text = Lines.Line(Line);
                if (IsBlankLine(Text))
                    continue;
                // Lines without quotes, nearly all of them, are typed without copying their fields.
                if (SplitUnquotedFields(Text, Separator, Views)) {
                    // Types grows to the widest record; shorter records leave the remaining types
                    // as they are.
                    if (Views.size() > Types.size())
                        Types.resize(Views.size(), TImportValueType::Undetermined);
                    for (std::size_t C = 0; C < Views.size(); ++C)
                        Merge(qsizetype(C), Views[C]);
                    continue;
                }
                ParseRecord(Lines, Line, Separator, Fields);
                if (std::size_t(Fields.size()) > Types.size())
                    Types.resize(std::size_t(Fields.size()), TImportValueType::Undetermined);
                for (qsizetype C = 0; C < Fields.size(); ++C)
                    Merge(C, Fields[C]);
            }
        }
        Table.Name = TableName;
        AddCommonColumns(Table, !Request.KeepDuplicates);
        // Field numbers are dense. Example: Phone 0, Birthday 2 and four typed columns give Field0
        // from column 1 and Field1 from column 3, so FileColumnOfField is {1, 3}. This matches
        // TColumnRoles::FieldNumber.
        for (std::size_t C = 0; C < Types.size(); ++C) {
            if (Roles.IsSpecial(qsizetype(C)))
                continue;
            Table.Columns.append(ImportColumnDef(FieldName(int(FileColumnOfField.size())), Types[C]));
            FileColumnOfField.push_back(int(C));
        }
        // The drop happens inside the transaction, so a later failure or stop brings the old table
        // back.
        if (Database.TableExists(TableName))
            Database.DropTable(TableName);
        Database.CreateTable(Table);
        Result.TableReplaced = true;
        Result.Columns = ImportedColumns(TableName, Roles.IsBlackList, Roles.Birthday >= 0, FileColumnOfField,
                                         Request.Header, HeaderFields);
    }

    // One prepared statement for every row, over the columns of the table that the import can fill.
    QStringList Names;
    // Names, Targets and Values are parallel: a slot is the same index in all three.
    std::vector<TColumnDef> Targets;
    // A column the table lacks gives -1, and a -1 slot never receives a value.
    const auto Target = [&](const QString &Name) -> int {
        const qsizetype Column = Table.ColumnIndex(Name);
        if (Column < 0)
            return -1;
        Names.append(QuoteIdentifier(Table.Columns[Column].Name));
        Targets.push_back(Table.Columns[Column]);
        return int(Targets.size() - 1);
    };
    const int PhoneSlot = Target(PhoneField);
    const int BirthdaySlot = Roles.IsBlackList ? -1 : Target(BirthdayField);
    const int CreatedDateSlot = Roles.IsBlackList ? Target(CreatedDateField) : -1;
    const int ReasonSlot = Roles.IsBlackList ? Target(ReasonField) : -1;
    std::vector<int> FieldSlots; // by Field number; -1 when the table has no such column
    if (!Roles.IsBlackList) {
        // Only names whose suffix is exactly the decimal form of a number from 0 to 100000 count,
        // so "Field01" and "FieldX" are skipped. Example: "Field7" grows FieldSlots to 8 entries
        // and fills index 7.
        for (const TColumnDef &Column : QList<TColumnDef>(Table.Columns)) {
            if (!Column.Name.startsWith(u"Field"_s, Qt::CaseInsensitive))
                continue;
            bool Ok = false;
            const int M = Column.Name.mid(5).toInt(&Ok);
            if (!Ok || M < 0 || M > 100000 || Column.Name.mid(5) != QString::number(M))
                continue;
            if (std::size_t(M) >= FieldSlots.size())
                FieldSlots.resize(std::size_t(M) + 1, -1);
            FieldSlots[std::size_t(M)] = Target(Column.Name);
        }
    }
    // This throws before anything is inserted; the transaction's destructor then undoes any drop
    // and create.
    if (Targets.empty())
        throw EDatabaseError(u"Table "_s + TableName + u" has no column to import into"_s);
    // The outcome of each row comes back in file order, tagged with whether the row lost a value.
    TBulkInsert Insert(Database, TableName, Names, [&](int Incomplete, TBulkInsert::TOutcome Outcome) {
        switch (Outcome) {
        case TBulkInsert::TOutcome::Inserted:
            ++Result.Imported;
            if (Incomplete)
                Result.NotAllData = true;
            break;
        case TBulkInsert::TOutcome::Duplicate:
            ++Result.Duplicates;
            break;
        case TBulkInsert::TOutcome::Rejected:
            ++Result.Rejected;
            Result.NotAllData = true;
            break;
        }
    });

    // Computed once, so every black list row of one import gets the same date.
    const TDbValue Today(DateToDbText(QDate::currentDate()));
    std::vector<TDbValue> Values(Targets.size());
    const bool Completed = ForEachRecord([&] {
        bool Incomplete = false;
        // A value that does not convert for its column's type marks the row incomplete; a negative
        // slot is ignored.
        const auto Put = [&](int Slot, const QString &Field) {
            if (Slot < 0)
                return;
            if (std::optional<TDbValue> Value = ConvertImportValue(Field, Targets[std::size_t(Slot)], DecimalSeparator))
                Values[std::size_t(Slot)] = std::move(*Value);
            else
                Incomplete = true;
        };
        if (PhoneSlot >= 0 && Roles.Phone >= 0 && Roles.Phone < Fields.size()) {
            // A phone that normalises to empty is not put, and the row is not marked incomplete
            // for it.
            const QString Phone = NormalizeImportPhone(Fields[Roles.Phone], Request.PhoneCode);
            if (!Phone.isEmpty())
                Put(PhoneSlot, Phone);
        }
        if (Roles.IsBlackList) {
            if (CreatedDateSlot >= 0)
                Values[std::size_t(CreatedDateSlot)] = Today;
            // An empty reason is skipped without marking the row.
            if (Roles.Reason >= 0 && Roles.Reason < Fields.size() && !Fields[Roles.Reason].isEmpty())
                Put(ReasonSlot, Fields[Roles.Reason]);
        } else {
            if (Roles.Birthday >= 0 && Roles.Birthday < Fields.size()) {
                const QString Birthday = Fields[Roles.Birthday].trimmed();
                if (!Birthday.isEmpty()) {
                    // A birthday that does not parse, or a table without a Birthday column, marks
                    // the row incomplete.
                    if (std::optional<QString> Date = ImportDateDbText(Birthday); Date && BirthdaySlot >= 0)
                        Values[std::size_t(BirthdaySlot)] = TDbValue(std::move(*Date));
                    else
                        Incomplete = true;
                }
            }
            for (qsizetype C = 0; C < Fields.size(); ++C) {
                if (Roles.IsSpecial(C))
                    continue;
                const QString &Field = Fields[C];
                // Uses the same numbering as replace mode, so in append mode file column C fills
                // whichever FieldM the table has.
                const int M = Roles.FieldNumber(C);
                const int Slot = M < int(FieldSlots.size()) ? FieldSlots[std::size_t(M)] : -1;
                // An empty field loses nothing, also where the table has no column for it.
                if (Field.trimmed().isEmpty())
                    continue;
                if (Slot < 0)
                    Incomplete = true;
                else
                    Put(Slot, Field);
            }
        }
        // The flag travels with the row and returns through the callback as Incomplete.
        Insert.Add(Values, Incomplete ? 1 : 0);
    });
    // Returns before Flush and Commit, so the transaction's destructor rolls everything back.
    if (!Completed)
        return Stopped();
    // Flush comes before Commit so that any rows the insert still holds are written inside the
    // transaction and counted.
    Insert.Flush();
    Transaction.Commit();
    // Done only after the commit; the replaced table's old layout file no longer fits its columns.
    if (Result.TableReplaced)
        DeleteColumnLayoutFile(Database, TableName);
    return Result;
}

bool ImportFile(TContactGroups &Groups, const TImportRequest &Request, TInteraction *Interaction, TImportResult *Result,
                const TImportControl &Control)
{
    TDatabase &Database = Groups.tblCustomers().Database();
    // The result is copied out even for a stopped import.
    const TImportResult Outcome = ImportContacts(Database, Groups.CurrentTableName(), Request, Control);
    if (Result)
        *Result = Outcome;
    // A stop counts as success: the views are not touched and no report is shown.
    if (Outcome.Stopped)
        return true;
    if (Outcome.TableReplaced) {
        // The new table has other columns: both views are made afresh (without a filter) and the grid gets the
        // columns of the file.
        Groups.OpenGroup(Groups.CurrentIndex());
        // The group is reopened before its columns are set and saved, so the saved layout is that
        // of the file.
        Groups.Columns() = Outcome.Columns;
        Groups.SaveColumnLayout();
    } else {
        // Append mode leaves the columns as they are; only the views that are open read the table
        // again.
        for (TTableView *View : {&Groups.tblCustomers(), &Groups.tblCustomersGrid()})
            if (View->IsOpen())
                View->Refresh();
    }
    const QString Report = Outcome.Report();
    if (Interaction && !Report.isEmpty())
        Interaction->ShowInformation(Report);
    // A file with no records still returns true.
    return Outcome.FileRead;
}

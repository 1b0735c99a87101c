#pragma once

#include "store/Database.h"
#include "store/IdList.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <list>
#include <optional>
#include <vector>

// A view of one table ordered by ID, with a cursor, an edit buffer and an optional filter: what the grid
// and the processing code move through and edit.
//
// Built for tables of a million rows: the view keeps only the ordered identifiers of the rows that pass
// its filter (TIdList: without a filter counted at once and read as far as they are used) and reads the
// rows themselves by pages of identifiers, keeping a few pages cached. Counting, moving to any position and
// reading the current row therefore never scan the table, and memory stays at 8 bytes per row read plus
// the cache.
//
// Cursor rules (those the grid and the processing loops rely on):
//  - Eof is true on an empty view and after Next on the last row; Bof on an empty view and after First or
//    Prior on the first row;
//  - a post that makes the row leave the filter moves the cursor to the row that followed it; when it was
//    the last row, the cursor stays on the new last row with Eof set, so that "process, then Next unless
//    the row already moved" loops end;
//  - a delete moves the cursor to the following row (the new last row when the deleted one was last).
class TTableView
{
public:
    enum class TState
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };

    // The calculated column carrying the delivery result as text.
    static const QString DeliveredStringField;

    TTableView(TDatabase &Database, QString TableName);
    TTableView(const TTableView &) = delete;
    TTableView &operator=(const TTableView &) = delete;

    const QString &TableName() const { return FTableName; }
    TDatabase &Database() const { return FDatabase; }

    // Adds the calculated column DeliveredString ("Да", "Нет" or empty from Delivered). Only for tables
    // with Delivered; set before Open.
    void SetDeliveredString(bool Enabled) { FDeliveredString = Enabled; }
    bool HasDeliveredString() const { return FDeliveredString; }

    // Reads the table's columns and the identifiers of the visible rows; the cursor goes to the first row.
    void Open();
    // Forgets everything; a pending edit is dropped.
    void Close();
    bool IsOpen() const { return FState != TState::Inactive; }
    TState State() const { return FState; }
    bool IsEditing() const { return FState == TState::Edit || FState == TState::Insert; }

    // The stored columns in their table order, then the calculated ones.
    QStringList FieldNames() const;
    bool HasField(const QString &Name) const;
    // The stored column's definition (type, size); nullopt for a calculated or unknown column.
    std::optional<TColumnDef> Column(const QString &Name) const;

    // Restricts the visible rows to those matching Condition, a SQL condition over the table's columns with
    // named parameters bound from Params (never text pasted into the SQL). An empty condition removes the
    // filter. The cursor goes to the first row. A condition the engine refuses raises EDatabaseError and
    // leaves the previous filter in force.
    void SetFilter(const QString &Condition, const TDbParams &Params = {});
    void ClearFilter() { SetFilter(QString()); }
    // Takes the filter of another view of the same table with the rows it found, so that two views of one
    // group are filtered at the cost of one.
    void ShareFilter(const TTableView &Source);
    bool IsFiltered() const { return !FFilter.isEmpty(); }
    const QString &FilterCondition() const { return FFilter; }
    const TDbParams &FilterParams() const { return FFilterParams; }

    // Reads the visible rows again (other writers, bulk statements); the cursor stays on its row, or goes to
    // the row that follows it when that row is gone.
    void Refresh();

    qsizetype RecordCount() const { return FIds.Count(); }
    // The identifier of the row at Position (0 <= Position < RecordCount()).
    qint64 IdAt(qsizetype Position) const { return FIds.At(Position); }
    // Reads every identifier now: a walk over all rows goes faster when they are not read on the way.
    void ReadAllIds() { FIds.LoadAll(); }
    bool IsEmpty() const { return FIds.IsEmpty(); }
    // The cursor's position among the visible rows (0-based), -1 on an empty view.
    qsizetype RecNo() const { return IsEmpty() ? -1 : FPos; }
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }

    // Moving posts a pending edit first (as the grid does); a failing post raises and the cursor stays.
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(qsizetype Position);
    void MoveBy(qsizetype Distance);

    // The identifier of the current row, 0 when there is none or it is not yet posted.
    qint64 CurrentId() const;
    // The current row's value of a column (stored or calculated); in Edit and Insert the edited value.
    // EDatabaseError for an unknown column or when there is no current row.
    TDbValue Value(const QString &Name) const;
    // The position of a column among FieldNames() (any letter case), -1 when there is none. Loops over many
    // rows look their columns up once and read them with ValueAt.
    int FieldIndex(const QString &Name) const;
    TDbValue ValueAt(int FieldIndex) const;
    // A column of the visible row at Position (0 <= Position < RecordCount()), read through the page cache
    // without moving the cursor and without posting an edit: what the grid paints. The row being edited (at
    // the cursor) gives its edited values; a new row is not among the positions (ValueAt reads it).
    TDbValue ValueAtPosition(qsizetype Position, int FieldIndex) const;
    // Changes a column of the row being edited or inserted; the engine checks the value on Post.
    void SetValue(const QString &Name, const TDbValue &Value);

    // Moves to the first visible row whose column equals Value; false (cursor unchanged) when none does.
    bool Locate(const QString &Name, const TDbValue &Value);
    // The ResultName column of the first visible row whose KeyName column equals KeyValue; Null when none.
    TDbValue Lookup(const QString &KeyName, const TDbValue &KeyValue, const QString &ResultName);

    // Starts a new row (all Null). Posts a pending edit first.
    void Append();
    void Edit();
    // Writes the edited or new row. On failure the EDatabaseError of the engine goes up and the row stays
    // in edit, so that it can be corrected or cancelled.
    void Post();
    void Cancel();
    // Deletes the current row (cancels it when it is a new one).
    void Delete();

private:
    // A page: the rows of up to PageSize consecutive identifiers of the view, found by identifier (not by
    // position), so that rows leaving the view or deleted do not make the cached pages wrong.
    struct TPage
    {
        std::vector<qint64> Ids;                    // ascending
        std::vector<int> Slot;                      // position in FColumns -> index into Columns, -1 when not read
        std::vector<std::vector<TDbValue>> Columns; // per column read, one value per identifier of Ids

        bool Covers(qint64 Id) const { return !Ids.empty() && Ids.front() <= Id && Id <= Ids.back(); }
    };
    static constexpr qsizetype PageSize = 256;
    static constexpr std::size_t MaxCachedPages = 4;

    void RequireOpen() const;
    int StoredIndex(const QString &Name) const; // -1 when not a stored column
    QString CheckedField(const QString &Name) const;
    // The identifiers of the rows passing Condition: all at once for a condition, as far as used without.
    void LoadIds(const QString &Condition, const TDbParams &Params);
    std::vector<qint64> ReadIds(const QString &Condition, const TDbParams &Params);
    // The stored value of a column (a position in FColumns) in the current row.
    const TDbValue &StoredValue(int Column) const;
    // The cached page holding the row at Position with the column read (every column when Column < 0),
    // read when there is none; Row receives the row's index in the page.
    const TPage &PageAt(qsizetype Position, int Column, std::size_t &Row) const;
    const TPage &ReadPage(qsizetype Begin) const;
    // Reads the given columns of the row with Id again into the cached pages that hold it (after an update
    // of ours).
    void RefreshCachedRow(qint64 Id, const std::vector<bool> &Columns);
    void ForgetPagesCovering(qint64 Id);
    bool PassesFilter(qint64 Id);
    // Puts the cursor on the row with Id or, when it is not visible, on the row that follows it.
    void PositionAt(qint64 Id);
    void RemoveId(qint64 Id);
    void InvalidateCache() const
    {
        FCache.clear();
        FLastPage = nullptr;
    }
    QString FilterClause() const;
    static TDbValue DeliveredText(const TDbValue &Delivered);

    TDatabase &FDatabase;
    QString FTableName;
    bool FDeliveredString = false;
    TState FState = TState::Inactive;
    QList<TColumnDef> FColumns;
    QHash<QString, int> FColumnIndex;      // lower-case name -> position in FColumns
    QHash<QString, int> FExactColumnIndex; // name as the table spells it -> position in FColumns
    // Columns asked for so far: pages read only these (and ID), so that walking a large group through
    // a few columns does not convert every column of every row.
    mutable std::vector<bool> FWanted;
    QString FFilter;
    TDbParams FFilterParams;
    TIdList FIds;
    TDatabase::TChangeStamp FIdsStamp; // of the database when FIds were read
    qsizetype FPos = 0;
    bool FEof = true;
    bool FBof = true;
    mutable std::list<TPage> FCache; // most recently used first
    // The page the last value came from (the front of FCache) and the row in it: a walk reads many values
    // of one page in a row, and this spares it the search.
    mutable const TPage *FLastPage = nullptr;
    mutable std::size_t FLastRow = 0;
    std::vector<TDbValue> FBuffer;
    std::vector<bool> FModified;
    qint64 FEditId = 0;
};

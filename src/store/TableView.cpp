/*
 * Implements a cursor over one table that keeps only the ordered identifiers of its visible rows
 * in a TIdList and reads row values in pages through a small most-recently-used cache. Open reads
 * the column definitions and loads the identifiers. Moving only changes FPos over those
 * identifiers, while value reads go through PageAt and ReadPage, which fetch just the columns
 * asked for so far. Edits collect in FBuffer and FModified until Post writes them with one INSERT
 * or UPDATE and then patches the cache, the identifier list and the cursor. Navigation, value
 * reads and edits raise EDatabaseError through RequireOpen when the view is not open.
 */
#include "store/TableView.h"

#include "core/Platform.h"
#include "store/DatabaseError.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

const QString TTableView::DeliveredStringField = u"DeliveredString"_s;

namespace {

const QString IdField = u"ID"_s;
// Parameter name used for the row identifier in PassesFilter and Post, and for the searched value
// in Locate and Lookup; it is appended to FFilterParams, so a filter's own parameters must not use
// this name.
const QString FilterIdParam = u":ViewRowId"_s;

} // namespace

TTableView::TTableView(TDatabase &Database, QString TableName)
    : FDatabase(Database)
    , FTableName(std::move(TableName))
{
}

void TTableView::Open()
{
    // Close resets every cached structure first, so reopening a view never mixes old columns,
    // pages or identifiers with the new ones.
    Close();
    const TTableDef Definition = FDatabase.ReadTableDef(FTableName);
    if (!Definition.HasColumn(IdField))
        throw EDatabaseError(u"Table "_s + FTableName + u" has no column ID"_s);
    FColumns = Definition.Columns;
    for (int I = 0; I < FColumns.size(); ++I) {
        // Both maps are rebuilt from the same column list, so an index from either one addresses
        // FColumns.
        FColumnIndex.insert(FColumns[I].Name.toLower(), I);
        FExactColumnIndex.insert(FColumns[I].Name, I);
    }
    // The calculated column is silently turned off when the table lacks Delivered, so FieldNames
    // and FieldIndex never offer a column that cannot be read.
    if (FDeliveredString && !Definition.HasColumn(u"Delivered"_s))
        FDeliveredString = false;
    FWanted.assign(std::size_t(FColumns.size()), false);
    // Only ID is wanted at first, and no code ever clears that flag, so every page read later has
    // an ID slot that ReadPage relies on for its merge.
    FWanted[std::size_t(StoredIndex(IdField))] = true;
    // Uses the filter stored by SetFilter or ShareFilter while the view was closed.
    LoadIds(FFilter, FFilterParams);
    FState = TState::Browse;
    FPos = 0;
    FBof = true;
    FEof = IsEmpty();
}

void TTableView::Close()
{
    FState = TState::Inactive;
    FColumns.clear();
    FColumnIndex.clear();
    FExactColumnIndex.clear();
    FIds.Clear();
    InvalidateCache();
    FBuffer.clear();
    FModified.clear();
    FPos = 0;
    FEof = FBof = true;
}

QStringList TTableView::FieldNames() const
{
    QStringList Names;
    for (const TColumnDef &Column : FColumns)
        Names.append(Column.Name);
    if (FDeliveredString)
        Names.append(DeliveredStringField);
    return Names;
}

bool TTableView::HasField(const QString &Name) const
{
    // The calculated column matches in any letter case, like stored columns do through the
    // lower-case map.
    return StoredIndex(Name) >= 0 || (FDeliveredString && Name.compare(DeliveredStringField, Qt::CaseInsensitive) == 0);
}

std::optional<TColumnDef> TTableView::Column(const QString &Name) const
{
    const int Index = StoredIndex(Name);
    if (Index < 0)
        return std::nullopt;
    return FColumns[Index];
}

int TTableView::StoredIndex(const QString &Name) const
{
    // Callers name columns as the table spells them nearly always; that lookup needs no case folding.
    const auto Exact = FExactColumnIndex.constFind(Name);
    if (Exact != FExactColumnIndex.constEnd())
        return *Exact;
    return FColumnIndex.value(Name.toLower(), -1);
}

QString TTableView::CheckedField(const QString &Name) const
{
    const int Index = StoredIndex(Name);
    if (Index < 0)
        throw EDatabaseError(u"Field "_s + Name + u" not found in "_s + FTableName);
    // Returns the name as the table spells it, quoted, whatever letter case the caller used.
    return QuoteIdentifier(FColumns[Index].Name);
}

void TTableView::RequireOpen() const
{
    if (FState == TState::Inactive)
        throw EDatabaseError(u"Table view of "_s + FTableName + u" is not open"_s);
}

QString TTableView::FilterClause() const
{
    // Begins with AND so that it can follow another WHERE condition. For example, the filter Kind
    // = 2 gives " AND (Kind = 2)", and an empty filter gives an empty string.
    return FFilter.isEmpty() ? QString() : u" AND ("_s + FFilter + u")"_s;
}

void TTableView::LoadIds(const QString &Condition, const TDbParams &Params)
{
    if (!Condition.isEmpty()) {
        // With a condition, every matching identifier is read at once; the engine cannot count
        // filtered rows without evaluating the filter anyway.
        std::vector<qint64> Ids = ReadIds(Condition, Params);
        FIds.Assign(std::move(Ids));
        return;
    }
    // Unfiltered, the engine counts the rows at once (from its smallest index) and the identifiers are read
    // as far as they are used.
    FIdsStamp = FDatabase.ChangeStamp();
    const QString Table = QuoteIdentifier(FTableName);
    const qsizetype Count = FDatabase.QueryValue(u"SELECT count(*) FROM "_s + Table).ToInt64();
    // A table that never lost a row holds the identifiers from its smallest to its largest: positions are
    // worked out without reading them (the two ends come from the key at once).
    if (Count > 0) {
        const qint64 First = FDatabase.QueryValue(u"SELECT min(ID) FROM "_s + Table).ToInt64();
        const qint64 Last = FDatabase.QueryValue(u"SELECT max(ID) FROM "_s + Table).ToInt64();
        // Example: 1000 rows with identifiers from 1 to 1000 give 1000 - 1 + 1 = 1000, so every
        // identifier in the range exists. After one delete, with a maximum of 1001, the sum is
        // 1001 and the lazy reader is used instead.
        if (Last - First + 1 == Count) {
            FIds.AssignRange(First, Count);
            return;
        }
    }
    TDatabase &Database = FDatabase;
    // The reader fetches up to Limit identifiers above AfterId in key order. It captures the
    // database by reference and the quoted table name by value, so it must not outlive FDatabase.
    FIds.AssignLazily(Count, [&Database, Table](qint64 AfterId, qsizetype Limit) {
        TDbStatement Statement(Database,
                               u"SELECT ID FROM "_s + Table + u" WHERE ID > :After ORDER BY ID LIMIT :Limit"_s);
        Statement.Bind(u":After"_s, AfterId);
        Statement.Bind(u":Limit"_s, qint64(Limit));
        return Statement.QueryIntegers();
    });
}

std::vector<qint64> TTableView::ReadIds(const QString &Condition, const TDbParams &Params)
{
    QString Sql = u"SELECT ID FROM "_s + QuoteIdentifier(FTableName);
    if (!Condition.isEmpty())
        Sql += u" WHERE ("_s + Condition + u")"_s;
    Sql += u" ORDER BY ID"_s;
    TDbStatement Statement(FDatabase, Sql);
    Statement.Bind(Params);
    // The stamp is taken first: a change made while reading makes the next Refresh read again.
    FIdsStamp = FDatabase.ChangeStamp();
    // Plain integers: a million identifiers as rows of cells would cost many times the memory.
    return Statement.QueryIntegers();
}

void TTableView::SetFilter(const QString &Condition, const TDbParams &Params)
{
    if (FState == TState::Inactive) {
        // A closed view only stores the condition; Open loads it later, so an invalid condition
        // surfaces there.
        FFilter = Condition.trimmed();
        FFilterParams = Params;
        return;
    }
    if (IsEditing())
        Post();
    LoadIds(Condition.trimmed(), Params); // a condition the engine refuses raises here, nothing changed yet
    // The filter is assigned only after LoadIds has succeeded, and the cursor is reset because
    // positions in the old identifier list mean nothing in the new one.
    FFilter = Condition.trimmed();
    FFilterParams = Params;
    InvalidateCache();
    FPos = 0;
    FBof = true;
    FEof = IsEmpty();
}

void TTableView::ShareFilter(const TTableView &Source)
{
    // The identifier list can be taken over only when both views are open and read the same table;
    // otherwise the filter is applied the ordinary way, which runs the query again.
    if (FState == TState::Inactive || Source.FState == TState::Inactive || Source.FTableName != FTableName) {
        SetFilter(Source.FFilter, Source.FFilterParams);
        return;
    }
    if (IsEditing())
        Post();
    FIds = Source.FIds;
    FIdsStamp = Source.FIdsStamp;
    FFilter = Source.FFilter;
    FFilterParams = Source.FFilterParams;
    InvalidateCache();
    FPos = 0;
    FBof = true;
    FEof = IsEmpty();
}

void TTableView::Refresh()
{
    RequireOpen();
    if (IsEditing())
        Post();
    // The identifier is taken after Post, so it is the row's real identifier rather than 0 for a
    // new row. PositionAt then finds the row again, or the one after it, in a list that may have
    // changed.
    const qint64 Id = CurrentId();
    // Reading a million identifiers again is the costly part; nothing to read when nothing changed (a filter
    // on the current date or time may pass other rows at any moment, so it is always read).
    if (FIdsStamp != FDatabase.ChangeStamp() || FFilter.contains(u"'now'"_s)) {
        LoadIds(FFilter, FFilterParams);
        InvalidateCache();
    }
    PositionAt(Id);
    FBof = IsEmpty();
    FEof = IsEmpty();
}

void TTableView::PositionAt(qint64 Id)
{
    // LowerBound gives the first position whose identifier is not below Id. A vanished row
    // therefore lands on its successor, and an Id beyond every row is clamped to the last row.
    FPos = FIds.LowerBound(Id);
    if (FPos >= RecordCount())
        FPos = std::max<qsizetype>(0, RecordCount() - 1);
}

void TTableView::First()
{
    RequireOpen();
    if (IsEditing())
        Post();
    FPos = 0;
    FBof = true;
    FEof = IsEmpty();
}

void TTableView::Last()
{
    RequireOpen();
    if (IsEditing())
        Post();
    FPos = std::max<qsizetype>(0, RecordCount() - 1);
    // Eof is set on the last row even though the cursor is on a valid row, and Bof stays false
    // unless the view is empty.
    FEof = true;
    FBof = IsEmpty();
}

void TTableView::Next()
{
    RequireOpen();
    if (IsEditing())
        Post();
    if (FPos + 1 < RecordCount()) {
        ++FPos;
        FBof = false;
        FEof = false;
    } else
        FEof = true;
}

void TTableView::Prior()
{
    RequireOpen();
    if (IsEditing())
        Post();
    if (FPos > 0 && !IsEmpty()) {
        --FPos;
        FEof = false;
        FBof = false;
    } else
        FBof = true;
}

void TTableView::MoveTo(qsizetype Position)
{
    RequireOpen();
    if (IsEditing())
        Post();
    if (IsEmpty())
        return;
    FPos = std::clamp<qsizetype>(Position, 0, RecordCount() - 1);
    FBof = Position <= 0;
    // Eof is set only when the request went past the last row. With 10 rows, Position 12 clamps to
    // 9 and sets Eof, whereas Position 9 lands on 9 with Eof false because Position does not
    // exceed FPos.
    FEof = Position >= RecordCount() - 1 && Position > FPos;
}

void TTableView::MoveBy(qsizetype Distance)
{
    RequireOpen();
    MoveTo(FPos + Distance);
}

qint64 TTableView::CurrentId() const
{
    // A new row has no identifier until Post, so 0 stands for "none" in every such case.
    if (FState == TState::Insert || FState == TState::Inactive || IsEmpty())
        return 0;
    return FIds.At(FPos);
}

const TTableView::TPage &TTableView::PageAt(qsizetype Position, int Column, std::size_t &Row) const
{
    const qint64 Id = FIds.At(Position);
    // Column below zero asks for a page holding every column, so any unread slot (-1) disqualifies
    // it.
    const auto HasColumns = [Column](const TPage &Page) {
        if (Column >= 0)
            return Page.Slot[std::size_t(Column)] >= 0;
        return std::find(Page.Slot.begin(), Page.Slot.end(), -1) == Page.Slot.end();
    };
    // A walk asks for the row after the last one, or the same row again.
    if (FLastPage != nullptr && HasColumns(*FLastPage)) {
        const std::vector<qint64> &Ids = FLastPage->Ids;
        // Only the remembered row and the one after it are tried, which covers repeated reads of
        // one row and a forward walk. Any other position falls through to the cache search.
        for (std::size_t Candidate = FLastRow; Candidate < Ids.size() && Candidate <= FLastRow + 1; ++Candidate)
            if (Ids[Candidate] == Id) {
                FLastRow = Row = Candidate;
                return *FLastPage;
            }
    }
    for (auto It = FCache.begin(); It != FCache.end(); ++It) {
        if (!It->Covers(Id))
            continue;
        const auto Found = std::lower_bound(It->Ids.begin(), It->Ids.end(), Id);
        // The page covers the identifier's range but does not hold what is needed, so it is
        // dropped and replaced by a fresh read below.
        if (Found == It->Ids.end() || *Found != Id || !HasColumns(*It)) {
            // Read again below: with the new column among the wanted ones, or with a row inserted since.
            FCache.erase(It);
            break;
        }
        // Moving the hit to the front keeps FCache in most-recently-used order, so the eviction in
        // ReadPage drops the least recently used page. std::list::splice moves the node without
        // invalidating pointers to it.
        FCache.splice(FCache.begin(), FCache, It);
        FLastPage = &FCache.front();
        FLastRow = Row = std::size_t(Found - FLastPage->Ids.begin());
        return *FLastPage;
    }
    // The wanted set only grows: once a column has been read, every later page reads it too.
    if (Column >= 0)
        FWanted[std::size_t(Column)] = true;
    else
        FWanted.assign(FWanted.size(), true);
    // Pages start at multiples of PageSize. Position 700 gives 700 - 700 % 256 = 512, so the page
    // covers positions 512 to 767, or fewer at the end of the view.
    const TPage &Page = ReadPage(Position - Position % PageSize);
    FLastPage = &Page;
    FLastRow = Row = std::size_t(std::lower_bound(Page.Ids.begin(), Page.Ids.end(), Id) - Page.Ids.begin());
    return Page;
}

const TTableView::TPage &TTableView::ReadPage(qsizetype Begin) const
{
    // Pages read earlier lack a newly wanted column; they are read again when they are visited.
    QStringList Names;
    TPage NewPage;
    // Slot maps a column's position in FColumns to its index in Columns. Unwanted columns keep -1
    // and are left out of the SELECT list.
    NewPage.Slot.assign(std::size_t(FColumns.size()), -1);
    for (int I = 0; I < FColumns.size(); ++I) {
        if (FWanted[std::size_t(I)]) {
            NewPage.Slot[std::size_t(I)] = int(Names.size());
            Names.append(QuoteIdentifier(FColumns[I].Name));
        }
    }
    // Callers pass a Position below RecordCount, so End is greater than Begin and NewPage.Ids
    // below is never empty.
    const qsizetype End = std::min(RecordCount(), Begin + PageSize);
    NewPage.Ids.reserve(std::size_t(End - Begin));
    for (qsizetype I = Begin; I < End; ++I) {
        const qint64 Id = FIds.At(I);
        // Past the rows that still exist the list repeats its last identifier.
        if (NewPage.Ids.empty() || Id > NewPage.Ids.back())
            NewPage.Ids.push_back(Id);
    }
    const qint64 FirstId = NewPage.Ids.front();
    const qint64 LastId = NewPage.Ids.back();
    // Identifiers are integers of our own list, so writing them into the statement is safe, and it avoids
    // the engine's limit on the number of parameters. A page whose rows lie close together (always so
    // without a filter) is read as one range of the primary key, which is far cheaper than an IN list of
    // single lookups; the few rows of the range that are not in the view are skipped below.
    const QString Select =
        u"SELECT "_s + Names.join(u", "_s) + u" FROM "_s + QuoteIdentifier(FTableName) + u" WHERE "_s;
    std::optional<TDbStatement> Statement;
    // Example: 256 identifiers spanning 400 key values give 400 < 512, so one BETWEEN range is
    // read. If they span 600 values, the page is read by an IN list of its exact identifiers.
    if (LastId - FirstId < 2 * (End - Begin)) {
        Statement.emplace(FDatabase, Select + u"ID BETWEEN :First AND :Last ORDER BY ID"_s);
        Statement->Bind(u":First"_s, FirstId);
        Statement->Bind(u":Last"_s, LastId);
    } else {
        QString IdList;
        IdList.reserve(int((End - Begin) * 8));
        for (const qint64 Id : NewPage.Ids) {
            if (!IdList.isEmpty())
                IdList += u',';
            IdList += QString::number(Id);
        }
        // A text that never comes again: not kept prepared.
        Statement.emplace(FDatabase, Select + u"ID IN ("_s + IdList + u") ORDER BY ID"_s, false);
    }
    const TDbConnectionLock Lock(FDatabase);
    // ID is always among the wanted columns, so IdColumn is a valid slot for reading each row's
    // key.
    const int IdColumn = NewPage.Slot[std::size_t(StoredIndex(IdField))];
    NewPage.Columns.assign(std::size_t(Names.size()), {});
    for (std::vector<TDbValue> &Values : NewPage.Columns)
        Values.reserve(NewPage.Ids.size());
    // Both the identifiers and the rows come in ID order: one merge pairs them.
    std::size_t Next = 0;
    // The loop stops early once every identifier of the page has been paired; rows of a BETWEEN
    // range beyond the last identifier are never stepped through.
    while (Statement->Step() && Next < NewPage.Ids.size()) {
        const qint64 Id = Statement->ColumnInt64(IdColumn);
        // Example: page identifiers 10, 11 and 12 with result rows 10 and 12. Row 10 is paired; on
        // row 12, identifier 11 gets an empty row that carries only its ID; then 12 is paired.
        while (Next < NewPage.Ids.size() && NewPage.Ids[Next] < Id) {
            // Deleted by another writer since the identifiers were read: an empty row until the next Refresh.
            for (std::size_t C = 0; C < NewPage.Columns.size(); ++C)
                NewPage.Columns[C].push_back(int(C) == IdColumn ? TDbValue(NewPage.Ids[Next]) : TDbValue());
            ++Next;
        }
        // A result row whose identifier is not in the page, which happens in a BETWEEN range,
        // matches neither branch and is skipped.
        if (Next < NewPage.Ids.size() && NewPage.Ids[Next] == Id) {
            for (std::size_t C = 0; C < NewPage.Columns.size(); ++C)
                NewPage.Columns[C].push_back(Statement->ColumnValue(int(C)));
            ++Next;
        }
    }
    // Identifiers left after the last result row were not returned by the engine and get empty
    // rows, so every column vector ends up with exactly one value per identifier.
    for (; Next < NewPage.Ids.size(); ++Next)
        for (std::size_t C = 0; C < NewPage.Columns.size(); ++C)
            NewPage.Columns[C].push_back(int(C) == IdColumn ? TDbValue(NewPage.Ids[Next]) : TDbValue());
    FCache.push_front(std::move(NewPage));
    if (FCache.size() > MaxCachedPages) {
        // The pointer would dangle once the last page is popped; push_front leaves pointers to the
        // other pages valid.
        if (FLastPage == &FCache.back())
            FLastPage = nullptr;
        FCache.pop_back();
    }
    return FCache.front();
}

void TTableView::RefreshCachedRow(qint64 Id, const std::vector<bool> &Columns)
{
    // A row can sit in more than one cached page when pages overlap, so every page holding it is
    // patched.
    for (TPage &Page : FCache) {
        if (!Page.Covers(Id))
            continue;
        const auto Found = std::lower_bound(Page.Ids.begin(), Page.Ids.end(), Id);
        if (Found == Page.Ids.end() || *Found != Id)
            continue;
        const std::size_t Row = std::size_t(Found - Page.Ids.begin());
        QStringList Names;
        std::vector<int> Slots;
        for (int I = 0; I < FColumns.size(); ++I)
            if (Columns[std::size_t(I)] && Page.Slot[std::size_t(I)] >= 0) {
                Names.append(QuoteIdentifier(FColumns[I].Name));
                Slots.push_back(Page.Slot[std::size_t(I)]);
            }
        if (Names.isEmpty())
            continue;
        // The values as the engine stored them (a date given as a date reads back as its text).
        TDbStatement Statement(FDatabase, u"SELECT "_s + Names.join(u", "_s) + u" FROM "_s +
                                              QuoteIdentifier(FTableName) + u" WHERE ID = :Id"_s);
        Statement.Bind(u":Id"_s, Id);
        const bool Read = Statement.Step();
        for (std::size_t C = 0; C < Slots.size(); ++C)
            Page.Columns[std::size_t(Slots[C])][Row] = Read ? Statement.ColumnValue(int(C)) : TDbValue();
        // Steps on until the statement reports no more rows.
        if (Read)
            while (Statement.Step()) {
            }
    }
}

void TTableView::ForgetPagesCovering(qint64 Id)
{
    for (auto It = FCache.begin(); It != FCache.end();) {
        if (It->Covers(Id)) {
            // FLastPage must not point at an erased page.
            if (FLastPage == &*It)
                FLastPage = nullptr;
            It = FCache.erase(It);
        } else
            ++It;
    }
}

const TDbValue &TTableView::StoredValue(int Column) const
{
    // An edit holds only the columns changed so far; the others are the row's stored values.
    if (FState == TState::Insert || (FState == TState::Edit && FModified[std::size_t(Column)]))
        return FBuffer[std::size_t(Column)];
    if (IsEmpty())
        throw EDatabaseError(u"No current row in "_s + FTableName);
    std::size_t Row = 0;
    const TPage &Page = PageAt(FPos, Column, Row);
    // The page was obtained with this column wanted, so its slot is not -1.
    return Page.Columns[std::size_t(Page.Slot[std::size_t(Column)])][Row];
}

TDbValue TTableView::ValueAtPosition(qsizetype Position, int FieldIndex) const
{
    RequireOpen();
    // Only Edit is redirected. A new row is not at any position, so in Insert the stored row at
    // FPos is read.
    if (Position == FPos && FState == TState::Edit)
        return ValueAt(FieldIndex); // the edited values
    if (Position < 0 || Position >= RecordCount())
        throw EDatabaseError(u"Row "_s + QString::number(Position) + u" not found in "_s + FTableName);
    const bool Delivered = FieldIndex == FColumns.size() && FDeliveredString;
    // The calculated column sits at index FColumns.size(), one past the stored ones, and is read
    // from Delivered and then converted to text.
    const int Column = Delivered ? StoredIndex(u"Delivered"_s) : FieldIndex;
    if (Column < 0 || Column >= FColumns.size())
        throw EDatabaseError(u"Field "_s + QString::number(FieldIndex) + u" not found in "_s + FTableName);
    std::size_t Row = 0;
    const TPage &Page = PageAt(Position, Column, Row);
    const TDbValue &Value = Page.Columns[std::size_t(Page.Slot[std::size_t(Column)])][Row];
    return Delivered ? DeliveredText(Value) : Value;
}

TDbValue TTableView::DeliveredText(const TDbValue &Delivered)
{
    // Null gives an empty text. Any other value gives one of two translated texts, chosen by its
    // truth value.
    if (Delivered.IsNull())
        return TDbValue(QString());
    return TDbValue(Delivered.ToBool() ? Translate("Да") : Translate("Нет"));
}

TDbValue TTableView::Value(const QString &Name) const
{
    RequireOpen();
    const int Index = FieldIndex(Name);
    if (Index < 0)
        throw EDatabaseError(u"Field "_s + Name + u" not found in "_s + FTableName);
    return ValueAt(Index);
}

int TTableView::FieldIndex(const QString &Name) const
{
    const int Index = StoredIndex(Name);
    // Stored columns win. The calculated name is only checked when no stored column bears it.
    if (Index < 0 && FDeliveredString && Name.compare(DeliveredStringField, Qt::CaseInsensitive) == 0)
        return int(FColumns.size());
    return Index;
}

TDbValue TTableView::ValueAt(int FieldIndex) const
{
    RequireOpen();
    if (FieldIndex == FColumns.size() && FDeliveredString)
        return DeliveredText(StoredValue(StoredIndex(u"Delivered"_s)));
    if (FieldIndex < 0 || FieldIndex >= FColumns.size())
        throw EDatabaseError(u"Field "_s + QString::number(FieldIndex) + u" not found in "_s + FTableName);
    return StoredValue(FieldIndex);
}

void TTableView::SetValue(const QString &Name, const TDbValue &Value)
{
    if (!IsEditing())
        throw EDatabaseError(u"Table view of "_s + FTableName + u" is not in edit or insert mode"_s);
    const int Index = StoredIndex(Name);
    // A name is resolved to its stored index, so the calculated column and AutoInc columns are
    // both refused here rather than at Post.
    if (Index < 0 || FColumns[Index].Type == TColumnType::AutoInc)
        throw EDatabaseError(u"Field "_s + Name + u" cannot be modified in "_s + FTableName);
    // Buffer slots run parallel to FColumns; FModified records which of them Post must write.
    FBuffer[std::size_t(Index)] = Value;
    FModified[std::size_t(Index)] = true;
}

bool TTableView::Locate(const QString &Name, const TDbValue &Value)
{
    RequireOpen();
    const QString Column = CheckedField(Name);
    TDbParams Params = FFilterParams;
    Params.emplace_back(FilterIdParam, Value);
    const QString Condition =
        Value.IsNull() ? QString(Column + u" IS NULL"_s) : QString(Column + u" = "_s + FilterIdParam);
    // The smallest matching ID is the first visible match, because the view is ordered by ID and
    // FilterClause restricts the search to the same filter.
    const TDbValue Id = FDatabase.QueryValue(u"SELECT ID FROM "_s + QuoteIdentifier(FTableName) + u" WHERE "_s +
                                                 Condition + FilterClause() + u" ORDER BY ID LIMIT 1"_s,
                                             Value.IsNull() ? FFilterParams : Params);
    if (Id.IsNull())
        return false;
    const qsizetype Found = FIds.Find(Id.ToInt64());
    if (Found < 0)
        return false; // added by another writer after the last Refresh
    // The pending edit is posted only once the target is known, so a failed search leaves both the
    // cursor and the edit untouched.
    if (IsEditing())
        Post();
    FPos = Found;
    FBof = FEof = false;
    return true;
}

TDbValue TTableView::Lookup(const QString &KeyName, const TDbValue &KeyValue, const QString &ResultName)
{
    RequireOpen();
    const QString Key = CheckedField(KeyName);
    const bool Calculated = FDeliveredString && ResultName.compare(DeliveredStringField, Qt::CaseInsensitive) == 0;
    const QString Result = Calculated ? QuoteIdentifier(u"Delivered"_s) : CheckedField(ResultName);
    TDbParams Params = FFilterParams;
    Params.emplace_back(FilterIdParam, KeyValue);
    // Takes the first matching row in ID order among the filtered rows; the cursor is not moved.
    const TDbRows Rows =
        FDatabase.Query(u"SELECT "_s + Result + u" FROM "_s + QuoteIdentifier(FTableName) + u" WHERE "_s + Key +
                            u" = "_s + FilterIdParam + FilterClause() + u" ORDER BY ID LIMIT 1"_s,
                        Params);
    if (Rows.Count() == 0)
        return {};
    const TDbValue Found = Rows.Rows.front().front();
    return Calculated ? DeliveredText(Found) : Found;
}

void TTableView::Append()
{
    RequireOpen();
    if (IsEditing())
        Post();
    FBuffer.assign(std::size_t(FColumns.size()), TDbValue());
    FModified.assign(std::size_t(FColumns.size()), false);
    // FPos is kept while inserting; Post places the cursor once the new row's identifier and
    // visibility are known.
    FEditId = 0;
    FState = TState::Insert;
}

void TTableView::Edit()
{
    RequireOpen();
    // A second Edit keeps the values already buffered.
    if (IsEditing())
        return;
    if (IsEmpty())
        throw EDatabaseError(u"No current row in "_s + FTableName);
    FBuffer.assign(std::size_t(FColumns.size()), TDbValue());
    FModified.assign(std::size_t(FColumns.size()), false);
    FEditId = FIds.At(FPos);
    FState = TState::Edit;
}

bool TTableView::PassesFilter(qint64 Id)
{
    // Without a filter every row is visible and no query is run.
    if (FFilter.isEmpty())
        return true;
    TDbParams Params = FFilterParams;
    Params.emplace_back(FilterIdParam, TDbValue(Id));
    return !FDatabase
                .QueryValue(u"SELECT 1 FROM "_s + QuoteIdentifier(FTableName) + u" WHERE ID = "_s + FilterIdParam +
                                FilterClause(),
                            Params)
                .IsNull();
}

void TTableView::RemoveId(qint64 Id)
{
    const qsizetype Removed = FIds.Find(Id);
    if (Removed < 0)
        return;
    FIds.Erase(Removed);
    // A removal before the cursor shifts it back by one, so it stays on the same row. Removing the
    // row at the cursor leaves FPos on the row that followed it.
    if (Removed < FPos)
        --FPos;
}

void TTableView::Post()
{
    RequireOpen();
    if (!IsEditing())
        return;
    QStringList Names;
    QStringList Placeholders;
    TDbParams Params;
    for (std::size_t I = 0; I < FModified.size(); ++I) {
        if (!FModified[I])
            continue;
        // Parameters are named after the column's index, for example :p3 for the column at index
        // 3, so names cannot collide with each other or with FilterIdParam.
        const QString Param = u":p"_s + QString::number(I);
        Names.append(QuoteIdentifier(FColumns[qsizetype(I)].Name));
        Placeholders.append(Param);
        Params.emplace_back(Param, FBuffer[I]);
    }
    const QString Table = QuoteIdentifier(FTableName);
    qint64 Id = FEditId;
    if (FState == TState::Insert) {
        if (Names.isEmpty())
            FDatabase.Execute(u"INSERT INTO "_s + Table + u" DEFAULT VALUES"_s);
        else
            FDatabase.Execute(u"INSERT INTO "_s + Table + u" ("_s + Names.join(u", "_s) + u") VALUES ("_s +
                                  Placeholders.join(u", "_s) + u")"_s,
                              Params);
        Id = FDatabase.LastInsertId();
    } else if (!Names.isEmpty()) {
        QStringList Assignments;
        for (qsizetype I = 0; I < Names.size(); ++I)
            Assignments.append(Names[I] + u" = "_s + Placeholders[I]);
        Params.emplace_back(FilterIdParam, TDbValue(Id));
        FDatabase.Execute(
            u"UPDATE "_s + Table + u" SET "_s + Assignments.join(u", "_s) + u" WHERE ID = "_s + FilterIdParam, Params);
    }
    // The state changes only after the statement has succeeded, so a raised EDatabaseError leaves
    // the buffer and the edit state intact.
    const bool WasInsert = FState == TState::Insert;
    FState = TState::Browse;
    FBuffer.clear();
    const std::vector<bool> Written = std::move(FModified);
    FModified.clear();
    // The cached pages stay; only the values written are read again (a mailing writes every row it walks).
    if (WasInsert)
        ForgetPagesCovering(Id);
    else
        RefreshCachedRow(Id, Written);
    const bool Visible = PassesFilter(Id);
    if (WasInsert) {
        if (Visible) {
            // Insert returns the new identifier's position in the ordered list, and the cursor
            // goes there.
            FPos = FIds.Insert(Id);
            FBof = FEof = false;
        } else {
            // A new row that fails the filter is not shown; the cursor goes to the last row with
            // Eof set.
            FPos = std::max<qsizetype>(0, RecordCount() - 1);
            FEof = true;
        }
        return;
    }
    if (!Visible) {
        // The row left the filter: the cursor goes to the row that followed it.
        RemoveId(Id);
        if (FPos >= RecordCount()) {
            FPos = std::max<qsizetype>(0, RecordCount() - 1);
            FEof = true;
        }
        FBof = IsEmpty();
    }
}

void TTableView::Cancel()
{
    if (!IsEditing())
        return;
    FState = TState::Browse;
    FBuffer.clear();
    FModified.clear();
}

void TTableView::Delete()
{
    RequireOpen();
    if (FState == TState::Insert) {
        // A row that was never posted has nothing to delete in the table.
        Cancel();
        return;
    }
    // A pending edit of the current row is dropped, not posted, before that row is deleted.
    Cancel();
    if (IsEmpty())
        throw EDatabaseError(u"No current row in "_s + FTableName);
    const qint64 Id = FIds.At(FPos);
    FDatabase.Execute(u"DELETE FROM "_s + QuoteIdentifier(FTableName) + u" WHERE ID = :Id"_s, {{u":Id"_s, Id}});
    // Cached pages are left as they are: they are found by identifier, and the deleted identifier
    // is no longer in FIds, so its cached values are never reached.
    FIds.Erase(FPos);
    // After the erase, FPos already addresses the row that followed; only the last row needs
    // clamping back.
    if (FPos >= RecordCount())
        FPos = std::max<qsizetype>(0, RecordCount() - 1);
    FEof = IsEmpty();
    FBof = IsEmpty();
}

/*
 * Keeps the Contacts page's group tabs in step with the Tables registry and with one database
 * table per group. LoadGroupTabs builds FTabs in this order: the first group's name, the other
 * registered groups in Tables ID order, and the black list last, which is counted in
 * FLastFixedGroupsCount. OpenGroup then replaces both views on the tab's table, drops any filter,
 * and loads the grid layout or builds the defaults; ChangeGroup saves the layout of the group
 * being left before that. AddGroup and DeleteGroup change Tables and the group's table inside one
 * transaction, then update FTabs and reopen a group.
 */
#include "store/ContactGroups.h"

#include "core/Platform.h"
#include "store/DatabaseError.h"
#include "store/Schema.h"

using namespace Qt::Literals::StringLiterals;

// Both views start on Customers, so tblCustomers() and tblCustomersGrid() have something to return
// before LoadGroupTabs runs; OpenGroup replaces them.
TContactGroups::TContactGroups(TDatabase &Database)
    : FDatabase(Database)
    , FCustomers(std::make_unique<TTableView>(Database, StoreTables::Customers))
    , FCustomersGrid(std::make_unique<TTableView>(Database, StoreTables::Customers))
{
}

bool TContactGroups::GroupNameExists(const QString &GroupName)
{
    // The query yields 1 or no row, so a null value means no group has this name.
    return !FDatabase.QueryValue(u"SELECT 1 FROM Tables WHERE GroupName = :Name LIMIT 1"_s, {{u":Name"_s, GroupName}})
                .IsNull();
}

bool TContactGroups::TableNameExists(const QString &TableName)
{
    return !FDatabase.QueryValue(u"SELECT 1 FROM Tables WHERE TableName = :Name LIMIT 1"_s, {{u":Name"_s, TableName}})
                .IsNull();
}

void TContactGroups::LoadGroupTabs()
{
    FTabs.clear();
    // Tab 0 holds the name of the lowest-ID Tables row registered for Customers.
    FTabs.append(FDatabase
                     .QueryValue(u"SELECT GroupName FROM Tables WHERE TableName = :Name ORDER BY ID LIMIT 1"_s,
                                 {{u":Name"_s, StoreTables::Customers}})
                     .ToString());
    const TDbRows Rows = FDatabase.Query(u"SELECT TableName, GroupName FROM Tables ORDER BY ID"_s);
    for (qsizetype I = 0; I < Rows.Count(); ++I) {
        const QString Table = Rows.Value(I, u"TableName"_s).ToString();
        // Customers is already tab 0 and the black list is appended after this loop, so both are
        // skipped here.
        if (Table != StoreTables::Customers && Table != StoreTables::BlackList)
            FTabs.append(Rows.Value(I, u"GroupName"_s).ToString());
    }
    FLastFixedGroupsCount = 0;
    const QString BlackListName = FDatabase
                                      .QueryValue(u"SELECT GroupName FROM Tables WHERE TableName = :Name LIMIT 1"_s,
                                                  {{u":Name"_s, StoreTables::BlackList}})
                                      .ToString();
    // Without a registered black list there is no fixed last tab, and AddGroup appends new groups
    // at the end.
    if (!BlackListName.isEmpty()) {
        FTabs.append(BlackListName);
        FLastFixedGroupsCount = 1;
    }
    OpenGroup(0);
}

bool TContactGroups::IsBlackListCurrent() const
{
    return FCurrentTable == StoreTables::BlackList;
}

QString TContactGroups::TableNameOfTab(int Index)
{
    // Tab 0 maps to Customers without a lookup; every other tab is found through its group name,
    // so FTabs must match GroupName in Tables.
    if (Index == 0)
        return StoreTables::Customers;
    if (Index < 0 || Index >= FTabs.size())
        throw EDatabaseError(u"No group tab "_s + QString::number(Index));
    const TDbValue Table = FDatabase.QueryValue(u"SELECT TableName FROM Tables WHERE GroupName = :Name LIMIT 1"_s,
                                                {{u":Name"_s, FTabs[Index]}});
    if (Table.IsNull())
        throw EDatabaseError(u"Group "_s + FTabs[Index] + u" is not registered"_s);
    return Table.ToString();
}

void TContactGroups::CloseViews()
{
    FCustomersGrid->Close();
    FCustomers->Close();
}

void TContactGroups::OpenGroup(int Index)
{
    // The table is resolved before the views are closed, so an unknown tab throws while the
    // current group stays open.
    const QString Table = TableNameOfTab(Index);
    CloseViews();
    FCustomers = std::make_unique<TTableView>(FDatabase, Table);
    FCustomersGrid = std::make_unique<TTableView>(FDatabase, Table);
    const bool IsBlackList = Table == StoreTables::BlackList;
    FCustomers->SetDeliveredString(!IsBlackList);
    FCustomersGrid->SetDeliveredString(!IsBlackList);
    FCurrentIndex = Index;
    FCurrentTable = Table;
    FCustomers->Open();
    FCustomersGrid->Open();
    // The new views start unfiltered; a filter of the previous group does not carry over.
    FFilter.Reset();
    // The layout is checked against the open grid view, so the black list gets its saved layout back too.
    if (!LoadColumnLayout(FDatabase, Table, FCustomersGrid->FieldNames(), FColumns))
        BuildDefaultColumns();
}

void TContactGroups::ChangeGroup(int Index)
{
    // An FCurrentIndex of -1 means no group has been opened yet, so there is no layout to save.
    if (FCurrentIndex >= 0 && FCustomersGrid->IsOpen())
        SaveColumnLayout();
    OpenGroup(Index);
}

void TContactGroups::ApplyFilter(const QString &Name, const QString &Expression, const QString &Words)
{
    if (Expression.isEmpty()) {
        ResetFilter();
        return;
    }
    // A pending grid edit is written first, so that its own error is not taken for the filter's.
    for (TTableView *View : {FCustomers.get(), FCustomersGrid.get()})
        if (View->IsEditing())
            View->Post();
    // The filter is compiled against the grid view's own columns.
    QList<TColumnDef> Columns;
    for (const QString &Field : FCustomersGrid->FieldNames())
        if (const std::optional<TColumnDef> Column = FCustomersGrid->Column(Field))
            Columns.append(*Column);
    try {
        FFilter.Apply(Name, Expression, Words, Columns);
        const TCompiledFilter &Compiled = FFilter.Compiled();
        FCustomers->SetFilter(Compiled.Sql, Compiled.Params);
        // The processing view gets the compiled SQL and the grid shares it, so both see the same
        // rows.
        FCustomersGrid->ShareFilter(*FCustomers);
    } catch (const EFilterError &) {
        ResetFilter();
        throw;
    } catch (const EDatabaseError &Error) {
        // The engine refused what the compiler accepted (e.g. a date text it cannot read): the same error
        // for the user, and neither view keeps a filter the other lacks.
        ResetFilter();
        // The error is rethrown as EFilterError, so callers only have to catch one type.
        throw EFilterError(Error.Message());
    }
}

void TContactGroups::ResetFilter()
{
    FCustomers->ClearFilter();
    FCustomersGrid->ClearFilter();
    FFilter.Reset();
}

void TContactGroups::BuildDefaultColumns()
{
    // The :: prefix calls the free function of the same name, not this method, which would
    // recurse.
    FColumns = ::BuildDefaultColumns(FCurrentTable, FCustomersGrid->FieldNames());
    SaveColumnLayout();
}

void TContactGroups::SaveColumnLayout()
{
    if (!FCustomersGrid)
        return; // no group opened yet: no layout to save
    ::SaveColumnLayout(FDatabase, FCurrentTable, FCustomersGrid->FieldNames(), FColumns);
}

QString TContactGroups::ProposeGroupName()
{
    // For example, with 3 tabs this tries "Группа 4", then "Группа 5", and so on, until it finds
    // an unused name.
    for (qsizetype K = FTabs.size() + 1;; ++K) {
        const QString Name = Translate("Группа %1").arg(K);
        if (!GroupNameExists(Name))
            return Name;
    }
}

QString TContactGroups::UniqueGroupName(const QString &EnteredName)
{
    QString Candidate = EnteredName;
    // The suffix is always added to the entered name: if "A" and "A - 2" are taken, the result is
    // "A - 3", not "A - 2 - 3".
    for (int I = 2; GroupNameExists(Candidate); ++I)
        Candidate = EnteredName + u" - "_s + QString::number(I);
    return Candidate;
}

QString TContactGroups::NewTableName()
{
    // For example, with 4 tabs the search starts at Table3; max keeps N at 0 when there are no
    // tabs.
    for (qsizetype N = std::max<qsizetype>(0, FTabs.size() - 1);; ++N) {
        const QString Name = u"Table"_s + QString::number(N);
        if (!TableNameExists(Name))
            return Name;
    }
}

int TContactGroups::AddGroup(const QString &EnteredName)
{
    const QString GroupName = UniqueGroupName(EnteredName);
    const QString Table = NewTableName();
    {
        // Registration and table together, so that a failure leaves neither behind.
        TDbTransaction Transaction(FDatabase);
        FDatabase.Execute(u"INSERT INTO Tables (TableName, GroupName) VALUES (:Table, :Group)"_s,
                          {{u":Table"_s, Table}, {u":Group"_s, GroupName}});
        if (FDatabase.TableExists(Table))
            FDatabase.DropTable(Table); // left over, unregistered: not a group's data
        CreateGroupTable(FDatabase, Table);
        Transaction.Commit();
    }
    // The layout file under this table name is deleted, so OpenGroup cannot load a stale layout
    // and builds the defaults instead.
    DeleteColumnLayoutFile(FDatabase, Table);
    // For example, with tabs [first, A, black list] and 1 fixed tab, Position is 2 and the new tab
    // goes before the black list; with no black list, Position equals the tab count and the tab is
    // appended.
    const int Position = int(FTabs.size()) - FLastFixedGroupsCount;
    FTabs.insert(Position, GroupName);
    OpenGroup(Position);
    return Position;
}

QString TContactGroups::DuplicateGroupNameMessage()
{
    return Translate("Все группы должны иметь разные названия.");
}

TContactGroups::TRenameResult TContactGroups::RenameGroup(const QString &NewName)
{
    if (FCurrentIndex < 0 || IsBlackListCurrent())
        throw EDatabaseError(u"The black list cannot be renamed"_s);
    const QString OldName = FTabs[FCurrentIndex];
    if (NewName == OldName)
        return TRenameResult::Unchanged;
    if (GroupNameExists(NewName))
        return TRenameResult::Duplicate;
    // When no Tables row has the old name, the current table is registered under the new name
    // instead. A refused update is reported as Duplicate, and FTabs is left unchanged.
    if (GroupNameExists(OldName)) {
        try {
            FDatabase.Execute(u"UPDATE Tables SET GroupName = :New WHERE GroupName = :Old"_s,
                              {{u":New"_s, NewName}, {u":Old"_s, OldName}});
        } catch (const EDatabaseError &) {
            return TRenameResult::Duplicate;
        }
    } else
        FDatabase.Execute(u"INSERT INTO Tables (TableName, GroupName) VALUES (:Table, :Group)"_s,
                          {{u":Table"_s, FCurrentTable}, {u":Group"_s, NewName}});
    FTabs[FCurrentIndex] = NewName;
    return TRenameResult::Renamed;
}

void TContactGroups::DeleteGroup()
{
    if (FCurrentIndex < 0 || IsBlackListCurrent())
        throw EDatabaseError(u"The black list cannot be deleted"_s);
    const int Index = FCurrentIndex;
    const QString Table = FCurrentTable;
    // The views stay usable until the change is committed; OpenGroup replaces them afterwards.
    if (Index > 0) {
        {
            TDbTransaction Transaction(FDatabase);
            FDatabase.Execute(u"DELETE FROM Tables WHERE GroupName = :Name"_s, {{u":Name"_s, FTabs[Index]}});
            FDatabase.DropTable(Table);
            Transaction.Commit();
        }
        FTabs.removeAt(Index);
        DeleteColumnLayoutFile(FDatabase, Table);
        OpenGroup(Index - 1);
        return;
    }
    {
        TDbTransaction Transaction(FDatabase);
        // The first group's table is dropped and recreated empty; its Tables row and its tab name
        // stay.
        FDatabase.DropTable(StoreTables::Customers);
        CreateGroupTable(FDatabase, StoreTables::Customers);
        Transaction.Commit();
    }
    DeleteColumnLayoutFile(FDatabase, StoreTables::Customers);
    OpenGroup(0);
}

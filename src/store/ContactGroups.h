#pragma once

#include "store/FilterState.h"
#include "store/GridColumns.h"
#include "store/TableView.h"

#include <QString>
#include <QStringList>

#include <memory>

// The contact groups as the Contacts page sees them: the group tabs in order (the first group, the groups
// added later in the order of Tables, the black list last), the current group with its two views
// (tblCustomers for processing, tblCustomersGrid for the grid, which carries the user's filter) and its
// grid columns, and adding, renaming and deleting groups.
class TContactGroups
{
public:
    enum class TRenameResult
    {
        Unchanged, // the new name is the old one
        Duplicate, // another group has that name: nothing changed
        Renamed
    };

    explicit TContactGroups(TDatabase &Database);
    TContactGroups(const TContactGroups &) = delete;
    TContactGroups &operator=(const TContactGroups &) = delete;

    // Reads the tabs from Tables and opens the first group.
    void LoadGroupTabs();
    const QStringList &Tabs() const { return FTabs; }
    int LastFixedGroupsCount() const { return FLastFixedGroupsCount; }
    int CurrentIndex() const { return FCurrentIndex; }
    const QString &CurrentTableName() const { return FCurrentTable; }
    bool IsBlackListCurrent() const;
    // Customers for tab 0, otherwise the TableName registered for the tab's group name.
    QString TableNameOfTab(int Index);

    // Makes the tab's group current: both views created afresh on its table (DeliveredString unless it is the
    // black list), unfiltered and open, and the grid columns from its layout file or the defaults.
    void OpenGroup(int Index);
    // The tab changes: the layout of the group being left is saved, then the new one is opened.
    void ChangeGroup(int Index);

    // Puts the filter on both views of the current group, so that the grid, the count and the processing
    // loops see the same rows. An empty expression resets. An expression the compiler or the engine
    // refuses leaves no filter on (ResetFilter) and raises EFilterError, whose Message() is shown.
    void ApplyFilter(const QString &Name, const QString &Expression, const QString &Words);
    // Both views unfiltered, the current filter forgotten. Opening a group does this too.
    void ResetFilter();
    // The current filter: its name, expression, words and StatusText().
    const TFilterState &Filter() const { return FFilter; }
    // The current filter was saved under Name (it now carries it), or a saved filter was renamed or deleted.
    void FilterSaved(const QString &Name) { FFilter.SetName(Name); }
    void SavedFilterRenamed(const QString &OldName, const QString &NewName)
    {
        FFilter.SavedFilterRenamed(OldName, NewName);
    }
    void SavedFilterDeleted(const QString &Name) { FFilter.SavedFilterDeleted(Name); }

    TTableView &tblCustomers() { return *FCustomers; }
    TTableView &tblCustomersGrid() { return *FCustomersGrid; }
    TGridColumns &Columns() { return FColumns; }
    // Default columns of the current table (saved at once as its layout).
    void BuildDefaultColumns();
    void SaveColumnLayout();

    // "Группа k", k from the number of tabs + 1 up to the first name no group has.
    QString ProposeGroupName();
    // The entered name, or the first free "name - i" (i = 2, 3, ...) when a group has it already.
    QString UniqueGroupName(const QString &EnteredName);
    // "Table" + N, N from the number of tabs - 1 up to the first name not registered.
    QString NewTableName();
    // Registers and creates a new group from the name entered (made unique), inserts its tab before the
    // fixed last tabs and opens it. Returns the new tab's index.
    int AddGroup(const QString &EnteredName);
    // Renames the current group (not the black list).
    TRenameResult RenameGroup(const QString &NewName);
    // "Все группы должны иметь разные названия."
    static QString DuplicateGroupNameMessage();
    // Deletes the current group (not the black list): the first group is emptied and keeps its tab and
    // name; any other is dropped, its tab removed and the tab before it opened.
    void DeleteGroup();

private:
    bool GroupNameExists(const QString &GroupName);
    bool TableNameExists(const QString &TableName);
    void CloseViews();

    TDatabase &FDatabase;
    QStringList FTabs;
    int FLastFixedGroupsCount = 0;
    int FCurrentIndex = -1;
    QString FCurrentTable;
    std::unique_ptr<TTableView> FCustomers;
    std::unique_ptr<TTableView> FCustomersGrid;
    TGridColumns FColumns;
    TFilterState FFilter;
};

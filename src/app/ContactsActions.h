#pragma once

#include "store/FilterExpression.h"
#include "store/GridColumns.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TAppSession;

// The filter menu of the Contacts page as data: which items it shows, from the top.
struct TFilterMenu
{
    QStringList SavedFilters;     // in menu order (name order at start-up, later additions last)
    bool BuiltInsVisible = true;  // the six built-in filters and their separator: not for the black list
    bool ResetVisible = false;    // "Отключить фильтр": while a filter is on
    bool SaveVisible = false;     // "Сохранить...": while a filter is on
    bool SaveEnabled = false;     // ... when the filter has words (a built-in one cannot be saved)
    bool EditListVisible = false; // "Редактировать список...": when a filter is saved
    bool SavedSeparator() const { return !SavedFilters.isEmpty(); }
    bool LastSeparator() const { return SaveVisible || EditListVisible; }

    bool operator==(const TFilterMenu &) const = default;
};

// What the Contacts page's tabs, buttons and menus do, without widgets: the questions go through the
// session's TInteraction, the results into the session's groups, filters and settings. After an action the
// page reads the groups (tabs, current group, columns, filter) and shows them.
//
// Threads: user-interface thread only.
class TContactsActions
{
public:
    explicit TContactsActions(TAppSession &Session);
    TContactsActions(const TContactsActions &) = delete;
    TContactsActions &operator=(const TContactsActions &) = delete;

    // The saved filters were read again (start-up, a password change): the menu follows in name order.
    void ReloadFilterMenu();

    // The window's title: the program's title, " - " and the current group.
    QString WindowTitle(const QString &ProgramTitle) const;

    // The tab changes: a pending edit of the grid is written first (its error goes up and the tab stays),
    // the layout of the group left is saved and the new group opened.
    void ChangeGroup(int Index);
    // "Добавить группу...", "Переименовать...", "Удалить" of the tab menu; true when the tabs changed.
    bool AddGroup();
    bool RenameGroup();
    bool DeleteGroup();
    // The longest group name the store holds; longer names are cut.
    static constexpr int GroupNameSize = 50;

    // "Удалить видимые" / "Удалить все": after the question, every row that passes the filter is deleted.
    // True when rows were deleted.
    bool DeleteMany();
    // The caption of the "Удалить" button's only drop-down item.
    QString DeleteManyCaption() const;
    // "Добавить в черный список" for the grid's current row; errors are shown.
    void AddToBlackList();

    // The filter menu.
    TFilterMenu FilterMenu() const;
    // Applies a filter; an expression the engine refuses shows "Ошибка в выражении фильтра." and leaves no
    // filter on. False then.
    bool ApplyFilter(const QString &Name, const QString &Expression, const QString &Words);
    // A saved filter of the menu (by its caption); a name no longer saved removes the filter.
    bool ApplySavedFilter(const QString &Caption);
    // A built-in filter, tag 1 to 6.
    bool ApplyBuiltInFilter(int Tag);
    void ResetFilter();
    // The fields the filter dialog offers: the grid columns bound to a column of the table, in grid order.
    QList<TFilterField> FilterFields() const;
    // "Сохранить..." of the menu: the current filter under a name; it then carries that name.
    bool SaveCurrentFilter();
    // Saving from the filter dialog (Name in: the proposal, out: the name saved).
    bool SaveFilter(QString &Name, const QString &Expression, const QString &Words);
    // The callbacks of the list of saved filters.
    bool RenameSavedFilter(int Position, const QString &OldName, QString &NewName);
    bool DeleteSavedFilter(int Position, const QString &Name);

    // The export menu: "видимых" items while a filter is on, "всех" otherwise.
    QString ExportCsvCaption() const;
    QString ExportSpreadsheetCaption() const;

    // "Колонки...": the ticked positions shown (hidden widths kept in the settings file), the others
    // hidden; the layout is saved in every case (Ticked nullopt: the dialog was cancelled). True when a
    // column changed.
    bool ApplyColumnChoice(const std::optional<QList<int>> &Ticked);

private:
    TAppSession &FSession;
    QStringList FSavedFilterMenu;
};

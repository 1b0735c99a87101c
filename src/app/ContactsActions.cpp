/*
 * Carries out the Contacts page's group, deletion, black-list, filter and column actions against
 * the session. It asks its questions through the session's interaction object and writes the
 * results into the session's groups, database and settings file. Each action returns whether
 * something changed, so the page knows when to redraw. The only state it owns is FSavedFilterMenu,
 * the captions of the saved-filter menu: ReloadFilterMenu rebuilds it, while SaveFilter,
 * RenameSavedFilter and DeleteSavedFilter patch it in place and then have the session read its
 * list again. ChangeGroup, AddGroup, DeleteMany and ResetFilter post any pending grid edit before
 * they go on.
 */
#include "app/ContactsActions.h"

#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/Interaction.h"
#include "core/Platform.h"
#include "store/ColumnWidths.h"
#include "store/DatabaseError.h"
#include "store/FilterCompiler.h"
#include "store/GridEditing.h"
#include "store/SavedFilters.h"
#include "store/Schema.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

TContactsActions::TContactsActions(TAppSession &Session)
    : FSession(Session)
{
}

void TContactsActions::ReloadFilterMenu()
{
    // Cleared first so that a reload replaces the captions instead of adding them twice; the menu
    // takes whatever order the session's list has.
    FSavedFilterMenu.clear();
    for (const TSavedFilter &Filter : FSession.SavedFilters())
        FSavedFilterMenu.append(Filter.Name);
}

QString TContactsActions::WindowTitle(const QString &ProgramTitle) const
{
    const TContactGroups &Groups = FSession.Groups();
    // A negative index means that no group is current, so the title is the program's title alone.
    if (Groups.CurrentIndex() < 0)
        return ProgramTitle;
    // value() gives an empty string for an index outside the tabs, so the title then ends in " -
    // ".
    return ProgramTitle + u" - "_s + Groups.Tabs().value(Groups.CurrentIndex());
}

void TContactsActions::ChangeGroup(int Index)
{
    TContactGroups &Groups = FSession.Groups();
    // Choosing the tab that is already current does nothing: no edit is posted and no view is
    // rebuilt.
    if (Index == Groups.CurrentIndex())
        return;
    // Opening a group rebuilds its views: an edit not yet written would be lost without a word.
    FSession.PostPendingEdit();
    Groups.ChangeGroup(Index);
}

bool TContactsActions::AddGroup()
{
    TContactGroups &Groups = FSession.Groups();
    std::optional<QString> Name =
        FSession.Interaction().AskName(Translate("Название группы:"), Groups.ProposeGroupName());
    // A cancelled dialog returns false before any edit is posted or any layout is saved.
    if (!Name)
        return false;
    FSession.PostPendingEdit();
    Groups.SaveColumnLayout();
    // left() cuts the name to GroupNameSize characters; a 60-character name keeps its first 50.
    Groups.AddGroup(Name->left(GroupNameSize));
    return true;
}

bool TContactsActions::RenameGroup()
{
    TContactGroups &Groups = FSession.Groups();
    // The black-list group is never renamed or deleted; false is returned without asking.
    if (Groups.IsBlackListCurrent())
        return false;
    const std::optional<QString> Name =
        FSession.Interaction().AskName(Translate("Новое название:"), Groups.Tabs().value(Groups.CurrentIndex()));
    if (!Name)
        return false;
    // The name is cut before RenameGroup sees it, so Unchanged and Duplicate are judged on the cut
    // name.
    switch (Groups.RenameGroup(Name->left(GroupNameSize))) {
    case TContactGroups::TRenameResult::Unchanged:
        return false;
    case TContactGroups::TRenameResult::Duplicate:
        FSession.Interaction().ShowError(TContactGroups::DuplicateGroupNameMessage());
        return false;
    case TContactGroups::TRenameResult::Renamed:
        break;
    }
    return true;
}

bool TContactsActions::DeleteGroup()
{
    TContactGroups &Groups = FSession.Groups();
    if (Groups.IsBlackListCurrent())
        return false;
    // The tab caption of the current group takes the place of %s in the question.
    const QString Question = Translate("Удалить \"%s\"?").replace(u"%s"_s, Groups.Tabs().value(Groups.CurrentIndex()));
    // Any answer other than Ok keeps the group.
    if (FSession.Interaction().ShowMessageBox(Question, Translate("Подтверждение"), TMsgButtons::OkCancel,
                                              TMsgIcon::Question) != TMsgResult::Ok)
        return false;
    // The rows of the group go; an edit of one of them with them.
    Groups.tblCustomersGrid().Cancel();
    Groups.DeleteGroup();
    return true;
}

QString TContactsActions::DeleteManyCaption() const
{
    // Follows the same filter state that DeleteMany uses to choose its question, so the caption
    // and the question agree.
    return FSession.Groups().Filter().IsOn() ? Translate("Удалить видимые") : Translate("Удалить все");
}

bool TContactsActions::DeleteMany()
{
    TTableView &Grid = FSession.Groups().tblCustomersGrid();
    // Returns false when the grid is closed, or when it is empty and no row is being inserted; an
    // empty grid with an insert in progress goes on to posting that edit.
    if (!Grid.IsOpen() || (Grid.IsEmpty() && Grid.State() != TTableView::TState::Insert))
        return false;
    FSession.PostPendingEdit();
    const QString Question = FSession.Groups().Filter().IsOn() ? Translate("Вы хотите удалить видимые контакты?")
                                                               : Translate("Вы хотите удалить все контакты?");
    if (!FSession.Interaction().Confirm(Question))
        return false;
    // Only the rows the grid shows are deleted; the group's other view is then refreshed so that
    // it no longer holds them.
    DeleteVisibleRows(Grid);
    FSession.Groups().tblCustomers().Refresh();
    return true;
}

void TContactsActions::AddToBlackList()
{
    TTableView &Grid = FSession.Groups().tblCustomersGrid();
    // Returns when the grid is empty or its current row is still being inserted, since there is
    // then no stored row to take a phone number from.
    if (Grid.IsEmpty() || Grid.State() == TTableView::TState::Insert)
        return;
    try {
        // Stores the current row's phone as text together with today's date. Only EDatabaseError
        // is caught here: a unique violation means the number is already listed, and any other
        // database error shows its message. Other exceptions go up to the caller.
        FSession.Database().Execute(u"INSERT INTO BlackList (Phone, CreatedDate) VALUES (:Phone, :Today)"_s,
                                    {{u":Phone"_s, TDbValue(Grid.Value(u"Phone"_s).ToString())},
                                     {u":Today"_s, TDbValue(QDate::currentDate())}});
    } catch (const EDatabaseError &Error) {
        const QString Text = Error.IsUniqueViolation() ? Translate("Повторный номер телефона в черном списке")
                                                       : Translate("Ошибка: %1").arg(Error.Message());
        FSession.Interaction().ShowMessageBox(Text, Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Information);
    }
}

TFilterMenu TContactsActions::FilterMenu() const
{
    const TFilterState &Filter = FSession.Groups().Filter();
    TFilterMenu Menu;
    Menu.SavedFilters = FSavedFilterMenu;
    // The built-in filters are hidden while the black-list group is current.
    Menu.BuiltInsVisible = !FSession.Groups().IsBlackListCurrent();
    Menu.ResetVisible = Filter.IsOn();
    Menu.SaveVisible = Filter.IsOn();
    Menu.SaveEnabled = Filter.CanSave();
    // The item for editing the list shows only while the menu holds at least one saved name.
    Menu.EditListVisible = !FSavedFilterMenu.isEmpty();
    return Menu;
}

bool TContactsActions::ApplyFilter(const QString &Name, const QString &Expression, const QString &Words)
{
    try {
        // Only EFilterError is caught; its message is shown and false returned, and any other
        // exception goes up.
        FSession.Groups().ApplyFilter(Name, Expression, Words);
    } catch (const EFilterError &Error) {
        FSession.Interaction().ShowError(Error.Message());
        return false;
    }
    return true;
}

bool TContactsActions::ApplySavedFilter(const QString &Caption)
{
    // Removes every '&' accelerator mark from the caption, so "&Work" is looked up as "Work".
    const QString Name = QString(Caption).remove(u'&');
    // Looked up in the database rather than in the menu. A name that is no longer stored turns the
    // filter off and returns false.
    const std::optional<TSavedFilter> Saved = FindSavedFilter(FSession.Database(), Name);
    if (!Saved) {
        ResetFilter();
        return false;
    }
    return ApplyFilter(Name, Saved->Expression, Saved->HumanExpression);
}

bool TContactsActions::ApplyBuiltInFilter(int Tag)
{
    // A linear search by tag. An unknown tag changes nothing and returns false. Built-ins pass no
    // words.
    for (const TBuiltInFilter &Filter : BuiltInFilters())
        if (Filter.Tag == Tag)
            return ApplyFilter(QString(Filter.Caption).remove(u'&'), Filter.Expression, QString());
    return false;
}

void TContactsActions::ResetFilter()
{
    FSession.PostPendingEdit();
    FSession.Groups().ResetFilter();
}

QList<TFilterField> TContactsActions::FilterFields() const
{
    TContactGroups &Groups = FSession.Groups();
    const TTableView &Grid = Groups.tblCustomersGrid();
    QList<TFilterField> Fields;
    for (const TGridColumn &Column : Groups.Columns()) {
        // The delivered-string column is matched without regard to case and, when the grid has it,
        // is offered as a text field under its fixed name instead of a table definition.
        if (Column.FieldName.compare(DeliveredStringColumn, Qt::CaseInsensitive) == 0 && Grid.HasDeliveredString()) {
            Fields.append({Column.Title, DeliveredStringColumn, TColumnType::Text});
            continue;
        }
        // Any other grid column is offered only when the table defines it, with the definition's
        // name and type; unbound columns are skipped.
        if (const std::optional<TColumnDef> Definition = Grid.Column(Column.FieldName))
            Fields.append({Column.Title, Definition->Name, Definition->Type});
    }
    return Fields;
}

bool TContactsActions::SaveFilter(QString &Name, const QString &Expression, const QString &Words)
{
    TInteraction &Interaction = FSession.Interaction();
    // The free function does the storing; the two lambdas let it ask for a name (Name goes in as
    // the proposal) and confirm overwriting an existing filter.
    const TSaveFilterResult Result = ::SaveFilter(
        FSession.Database(), Name, Expression, Words,
        [&Interaction](const QString &Proposed) {
            return Interaction.AskName(Translate("Название фильтра:"), Proposed);
        },
        [&Interaction](const QString &) { return Interaction.Confirm(OverwriteFilterQuestion()); });
    if (Result == TSaveFilterResult::NotSaved)
        return false;
    // Only a newly added name is appended, at the end of the menu; an overwrite keeps its existing
    // entry.
    if (Result == TSaveFilterResult::Added)
        FSavedFilterMenu.append(Name);
    FSession.ReloadSavedFilters();
    return true;
}

bool TContactsActions::SaveCurrentFilter()
{
    const TFilterState &Filter = FSession.Groups().Filter();
    if (!Filter.CanSave())
        return false;
    // A copy, because SaveFilter may change it to the name the user chose; FilterSaved then
    // receives that name.
    QString Name = Filter.Name();
    if (!SaveFilter(Name, Filter.Expression(), Filter.Words()))
        return false;
    FSession.Groups().FilterSaved(Name);
    return true;
}

bool TContactsActions::RenameSavedFilter(int Position, const QString &OldName, QString &NewName)
{
    TInteraction &Interaction = FSession.Interaction();
    if (!::RenameSavedFilter(FSession.Database(), OldName, NewName,
                             [&Interaction](const QString &Message) { Interaction.ShowError(Message); }))
        return false;
    // Position is used only while it still points at OldName, otherwise the name is searched. For
    // example, with menu [A, B, C] and Position 2, OldName "C" gives 2 and OldName "A" gives 0; a
    // name that is not found leaves the menu unchanged.
    const qsizetype At = Position >= 0 && Position < FSavedFilterMenu.size() && FSavedFilterMenu[Position] == OldName
                             ? Position
                             : FSavedFilterMenu.indexOf(OldName);
    if (At >= 0)
        FSavedFilterMenu[At] = NewName;
    FSession.Groups().SavedFilterRenamed(OldName, NewName);
    FSession.ReloadSavedFilters();
    return true;
}

bool TContactsActions::DeleteSavedFilter(int Position, const QString &Name)
{
    if (!::DeleteSavedFilter(FSession.Database(), Name))
        return false;
    // The same check as for renaming; removeOne drops the first entry with that name, if there is
    // one.
    if (Position >= 0 && Position < FSavedFilterMenu.size() && FSavedFilterMenu[Position] == Name)
        FSavedFilterMenu.removeAt(Position);
    else
        FSavedFilterMenu.removeOne(Name);
    FSession.Groups().SavedFilterDeleted(Name);
    FSession.ReloadSavedFilters();
    return true;
}

QString TContactsActions::ExportCsvCaption() const
{
    return FSession.Groups().Filter().IsOn() ? Translate("Экспорт видимых в CSV...")
                                             : Translate("Экспорт всех в CSV...");
}

QString TContactsActions::ExportSpreadsheetCaption() const
{
    return FSession.Groups().Filter().IsOn() ? Translate("Экспорт видимых в Excel...")
                                             : Translate("Экспорт всех в Excel...");
}

bool TContactsActions::ApplyColumnChoice(const std::optional<QList<int>> &Ticked)
{
    TContactGroups &Groups = FSession.Groups();
    bool Changed = false;
    // Without Ticked (a cancelled dialog), the columns and the settings file are not touched and
    // Changed stays false.
    if (Ticked) {
        TIniFile Ini(GetIniFileName());
        Changed = ::ApplyColumnChoice(Groups.Columns(), *Ticked, Ini, Groups.CurrentTableName());
    }
    // The layout is saved on a cancel too.
    Groups.SaveColumnLayout();
    return Changed;
}

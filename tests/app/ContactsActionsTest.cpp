/*
 * Tests TContactsActions, the Contacts page's actions, against a real session on a new store in a
 * temporary home. Each test starts from SetUp, which builds the session and the actions object.
 * Helpers put contacts straight into the current group's table and read the grid back. The
 * scripted TAppInteraction gives queued name and box answers and records each question and box, so
 * tests check both the outcome and the exact messages. Start can be called again within a test to
 * check what a fresh session reads back from the store.
 */
#include "app/ContactsActions.h"

#include "app/AppSession.h"
#include "core/Folders.h"
#include "store/DatabaseError.h"
#include "store/GridEditing.h"
#include "store/Schema.h"
#include "tests/app/AppFixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The Contacts page's actions on a started session (a new store in a temporary home), with the scripted
// person answering.
class ContactsActionsTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        Deployment.VersionFileUrl = Sandbox->VersionFileUrl();
        // The settings folder is made before the first Start so that startup finds it in the
        // temporary home.
        QDir().mkpath(SettingsFolder());
        Start();
    }

    void Start()
    {
        // Actions is dropped before Session is replaced, because it was built on the old session
        // and must not outlive it.
        Actions.reset();
        Session = std::make_unique<TAppSession>(Deployment, Interaction, nullptr);
        // An empty password callback is enough here because the new store is not encrypted;
        // anything but Ready stops the test.
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
        Actions = std::make_unique<TContactsActions>(*Session);
        // The saved filter list is read here, so a second Start shows what the previous session
        // saved.
        Actions->ReloadFilterMenu();
    }

    void AddContacts(const QStringList &Phones)
    {
        // Rows are inserted with SQL behind the views' backs, so both the grid and tblCustomers
        // are refreshed afterwards to see them.
        for (const QString &Phone : Phones)
            Session->Database().Execute(u"INSERT INTO "_s + Groups().CurrentTableName() + u" (Phone) VALUES (:P)"_s,
                                        {{u":P"_s, Phone}});
        Groups().tblCustomersGrid().Refresh();
        Groups().tblCustomers().Refresh();
    }
    QStringList GridPhones()
    {
        TTableView &Grid = Groups().tblCustomersGrid();
        QStringList Phones;
        // Phones are read in the grid's current order and filter, so a filtered or deleted row is
        // absent.
        for (qsizetype I = 0; I < Grid.RecordCount(); ++I)
            Phones.append(Grid.ValueAtPosition(I, Grid.FieldIndex(u"Phone"_s)).ToString());
        return Phones;
    }
    QStringList BoxTexts() const
    {
        QStringList Texts;
        for (const auto &Box : Interaction.Boxes)
            Texts.append(Box.Text);
        return Texts;
    }
    TContactGroups &Groups() { return Session->Groups(); }

    // Declaration order matters: Home is built before Session and destroyed after it, and Actions
    // goes first on destruction.
    TTemporaryDataHome Home;
    TAppInteraction Interaction;
    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TContactsActions> Actions;
};

TEST_F(ContactsActionsTest, GroupTabsAreAddedRenamedAndDeletedWithTheirQuestions)
{
    // A new store starts with one numbered group and the black list.
    ASSERT_EQ(Groups().Tabs(), QStringList({u"Группа 1"_s, u"Черный список"_s}));
    // Both additions answer with the same name. The second becomes "Клиенты - 2". With two tabs
    // present, the first proposal is "Группа 3".
    Interaction.NameAnswers = {u"Клиенты"_s, u"Клиенты"_s};
    ASSERT_TRUE(Actions->AddGroup());
    ASSERT_TRUE(Actions->AddGroup());
    EXPECT_EQ(Interaction.NameQuestions.front().Proposal, u"Группа 3"_s);
    EXPECT_EQ(Groups().Tabs(), QStringList({u"Группа 1"_s, u"Клиенты"_s, u"Клиенты - 2"_s, u"Черный список"_s}));
    // New groups go before the black list, and the last one added becomes current at index 2.
    EXPECT_EQ(Groups().CurrentIndex(), 2);
    EXPECT_EQ(Actions->WindowTitle(u"Pelicast"_s), u"Pelicast - Клиенты - 2"_s);

    // Renaming to another group's name is refused with its message; a long name is cut to what the store holds.
    Interaction.NameAnswers = {u"Клиенты"_s, QString(60, u'Щ')};
    // The first answer clashes with tab 1 and shows one box. The second call's 60 characters are
    // stored as 50.
    EXPECT_FALSE(Actions->RenameGroup());
    EXPECT_EQ(BoxTexts(), QStringList({u"Все группы должны иметь разные названия."_s}));
    ASSERT_TRUE(Actions->RenameGroup());
    EXPECT_EQ(Groups().Tabs()[2], QString(50, u'Щ'));

    // Deleting asks OK/Cancel: Cancel keeps the group, OK removes it and opens the tab before it.
    Interaction.BoxAnswers = {TMsgResult::Cancel, TMsgResult::Ok};
    // The Cancel answer makes the call return false and leaves the tabs as they were.
    EXPECT_FALSE(Actions->DeleteGroup());
    EXPECT_TRUE(Actions->DeleteGroup());
    EXPECT_EQ(Interaction.Boxes.back().Text, u"Удалить \"%1\"?"_s.arg(QString(50, u'Щ')));
    EXPECT_EQ(Interaction.Boxes.back().Buttons, TMsgButtons::OkCancel);
    EXPECT_EQ(Groups().Tabs(), QStringList({u"Группа 1"_s, u"Клиенты"_s, u"Черный список"_s}));
    // OK removed index 2, so the tab before it, index 1, is opened.
    EXPECT_EQ(Groups().CurrentIndex(), 1);

    // The black list is neither renamed nor deleted.
    Actions->ChangeGroup(2);
    // With the black list current, both calls refuse without asking, since no new box answers are
    // queued.
    EXPECT_FALSE(Actions->RenameGroup());
    EXPECT_FALSE(Actions->DeleteGroup());
    EXPECT_EQ(Groups().Tabs().size(), 3);
}

// Changing the tab writes the edit in progress instead of dropping it; an edit the store refuses keeps the
// tab where it is.
TEST_F(ContactsActionsTest, ChangingTheGroupKeepsTheEditInProgress)
{
    AddContacts({u"+79001111111"_s, u"+79002222222"_s});
    TTableView &Grid = Groups().tblCustomersGrid();
    // Row 1 is +79002222222, the phone the query below looks for.
    Grid.MoveTo(1);
    Grid.Edit();
    SetCellText(Grid, u"FName"_s, u"Анна"_s);
    Actions->ChangeGroup(1);
    EXPECT_EQ(Groups().CurrentIndex(), 1);
    EXPECT_EQ(Session->Database().QueryValue(u"SELECT FName FROM Customers WHERE Phone = '+79002222222'"_s).ToString(),
              u"Анна"_s);

    Actions->ChangeGroup(0);
    Groups().tblCustomersGrid().First();
    Groups().tblCustomersGrid().Edit();
    // The phone is changed to the one the second row already holds, so posting it fails.
    SetCellText(Groups().tblCustomersGrid(), u"Phone"_s, u"+79002222222"_s);
    EXPECT_THROW(Actions->ChangeGroup(1), EDatabaseError);
    EXPECT_EQ(Groups().CurrentIndex(), 0);
    // The refused post leaves the grid in edit mode, so the user's typing is not lost.
    EXPECT_TRUE(Groups().tblCustomersGrid().IsEditing());
}

TEST_F(ContactsActionsTest, DeletingManyRemovesOnlyTheVisibleRowsAfterTheQuestion)
{
    AddContacts({u"+79001111111"_s, u"+79002222222"_s, u"+79003333333"_s});
    // Only +79002222222 contains a 2, so exactly one row is visible and the caption switches to
    // deleting the visible rows.
    ASSERT_TRUE(Actions->ApplyFilter(QString(), u"Phone LIKE '%2%' ESCAPE '\\'"_s, u"[A - Телефон] Содержит '2'"_s));
    EXPECT_EQ(Actions->DeleteManyCaption(), u"Удалить видимые"_s);
    // No cancels the first DeleteMany. Yes lets the second one delete.
    Interaction.BoxAnswers = {TMsgResult::No, TMsgResult::Yes};
    EXPECT_FALSE(Actions->DeleteMany());
    EXPECT_TRUE(Actions->DeleteMany());
    EXPECT_EQ(BoxTexts(),
              QStringList({u"Вы хотите удалить видимые контакты?"_s, u"Вы хотите удалить видимые контакты?"_s}));
    Actions->ResetFilter();
    EXPECT_EQ(Actions->DeleteManyCaption(), u"Удалить все"_s);
    // Once the filter is reset, the two rows that were hidden show they were not touched.
    EXPECT_EQ(GridPhones(), QStringList({u"+79001111111"_s, u"+79003333333"_s}));
}

TEST_F(ContactsActionsTest, AddingToTheBlackListTwiceSaysSo)
{
    // The phone is kept in its formatted form to check that the black list stores it as written.
    AddContacts({u"8 (900) 111-11-11"_s});
    Actions->AddToBlackList();
    // The second add finds the phone already present and shows a single information box.
    Actions->AddToBlackList();
    EXPECT_EQ(BoxTexts(), QStringList({u"Повторный номер телефона в черном списке"_s}));
    EXPECT_EQ(Interaction.Boxes.front().Icon, TMsgIcon::Information);
    // Stored as the group holds it, not normalised.
    EXPECT_EQ(Session->Database().QueryValue(u"SELECT Phone FROM BlackList"_s).ToString(), u"8 (900) 111-11-11"_s);
}

TEST_F(ContactsActionsTest, FilterMenuFollowsTheFiltersAndTheGroup)
{
    AddContacts({u"+79001111111"_s, u"+79002222222"_s});
    TFilterMenu Menu = Actions->FilterMenu();
    // With no filter on and nothing saved, the menu equals its default value.
    EXPECT_EQ(Menu, TFilterMenu{});

    // A built-in filter is on but cannot be saved.
    ASSERT_TRUE(Actions->ApplyBuiltInFilter(4));
    Menu = Actions->FilterMenu();
    EXPECT_TRUE(Menu.ResetVisible && Menu.SaveVisible && !Menu.SaveEnabled);
    EXPECT_EQ(Groups().Filter().StatusText(), u"Фильтр: Не отправлены"_s);

    // Saving: the new names go last in the menu until the next start sorts them.
    for (const QString &Name : {u"Я"_s, u"Б"_s}) {
        // Each save asks for one name, so one answer is queued per loop.
        Interaction.NameAnswers = {Name};
        ASSERT_TRUE(Actions->ApplyFilter(QString(), u"Phone = '1'"_s, u"[A - Телефон] Равно '1'"_s));
        ASSERT_TRUE(Actions->SaveCurrentFilter());
        EXPECT_EQ(Groups().Filter().StatusText(), u"Фильтр: "_s + Name);
    }
    // The list is in saving order ("Я" before "Б"), not sorted.
    EXPECT_EQ(Actions->FilterMenu().SavedFilters, QStringList({u"Я"_s, u"Б"_s}));
    EXPECT_TRUE(Actions->FilterMenu().EditListVisible);

    // Renaming and deleting in the list: the menu and the status text follow.
    QString NewName = u"В"_s;
    // The first argument is the position in the saved list, where "Б" sits at 1.
    ASSERT_TRUE(Actions->RenameSavedFilter(1, u"Б"_s, NewName));
    EXPECT_EQ(Groups().Filter().StatusText(), u"Фильтр: В"_s);
    ASSERT_TRUE(Actions->DeleteSavedFilter(1, u"В"_s));
    // The expression stays applied after its saved name is deleted, so the status falls back to
    // the filter's words.
    EXPECT_EQ(Groups().Filter().StatusText(), u"[A - Телефон] Равно '1'"_s);
    EXPECT_EQ(Actions->FilterMenu().SavedFilters, QStringList({u"Я"_s}));

    // The black list offers no built-in filters.
    Actions->ChangeGroup(1);
    EXPECT_FALSE(Actions->FilterMenu().BuiltInsVisible);
    EXPECT_FALSE(Actions->FilterMenu().ResetVisible);

    // After a restart only "Я" is read back, which shows that the rename and the delete reached
    // the store.
    Start();
    EXPECT_EQ(Actions->FilterMenu().SavedFilters, QStringList({u"Я"_s}));
}

TEST_F(ContactsActionsTest, RefusedExpressionsLeaveNoFilterAndHostileValuesAreData)
{
    AddContacts({u"+79001111111"_s, u"+79002222222"_s});
    const QList<TFilterField> Fields = Actions->FilterFields();
    ASSERT_FALSE(Fields.isEmpty());
    EXPECT_EQ(Fields.front().Column, u"ID"_s);

    // An unknown column makes the filter fail, and no filter is left on.
    EXPECT_FALSE(Actions->ApplyFilter(QString(), u"NoSuchColumn = 1"_s, u"x"_s));
    EXPECT_FALSE(Groups().Filter().IsOn());
    EXPECT_EQ(Interaction.Boxes.back().Text, u"Ошибка в выражении фильтра."_s);

    for (const QString &Value : {u"'; DROP TABLE Customers; --"_s, u"%"_s, u"' OR '1'='1"_s}) {
        TFilterRows Rows;
        Rows.Rows[0] = {1, 0, Value}; // A - Телефон, Равно
        // The false form is passed as the expression and the true form as its shown words. Each
        // hostile value must match no phone rather than change the query.
        const QString Expression = GetExpression(Rows, Fields, false);
        ASSERT_TRUE(Actions->ApplyFilter(QString(), Expression, GetExpression(Rows, Fields, true)))
            << Expression.toStdString();
        EXPECT_EQ(Groups().tblCustomersGrid().RecordCount(), 0) << Value.toStdString();
    }
    // The table surviving shows that the DROP text was treated as a value.
    EXPECT_TRUE(Session->Database().TableExists(u"Customers"_s));
}

TEST_F(ContactsActionsTest, HiddenColumnsKeepTheirWidthsAcrossARestart)
{
    TGridColumns &Columns = Groups().Columns();
    const int Name = 4; // D - Имя
    ASSERT_EQ(Columns[Name].FieldName, u"FName"_s);
    // The width is set before hiding, so the restart has to keep the width of a hidden column.
    Columns[Name].Width = 120;
    QList<int> Ticked;
    for (int I = 0; I < Columns.size(); ++I)
        if (I != Name)
            Ticked.append(I);
    EXPECT_TRUE(Actions->ApplyColumnChoice(Ticked));
    EXPECT_FALSE(Columns[Name].Visible);
    // The session is closed before Start replaces it with one that reads the columns from the
    // store.
    Session->Close();

    Start();
    EXPECT_FALSE(Groups().Columns()[Name].Visible);
    Ticked.append(Name);
    EXPECT_FALSE(Actions->ApplyColumnChoice(std::nullopt)); // "Отмена" changes nothing
    EXPECT_TRUE(Actions->ApplyColumnChoice(Ticked));
    EXPECT_TRUE(Groups().Columns()[Name].Visible);
    // Showing the column again restores the 120 saved while it was hidden.
    EXPECT_EQ(Groups().Columns()[Name].Width, 120);
}

} // namespace

/*
 * Checks how TContactGroups manages groups, each of which is a contact table registered in the
 * Tables table under its group name. A new database has the first group on Customers and the black
 * list last. Added groups get tables Table1, Table2 and so on, and their tabs go just before the
 * black list. The tests rename, delete and switch groups, then check the tabs, the Tables rows,
 * the tables in the database and the column layout files.
 */
#include "store/ContactGroups.h"

#include "ContactStoreFixture.h"
#include "store/DatabaseError.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

class ContactGroupsTest : public ContactStoreTest
{
protected:
    void SetUp() override
    {
        ContactStoreTest::SetUp();
        FGroups.LoadGroupTabs();
    }

    // Empty when no Tables row has that group name.
    QString RegisteredTable(const QString &GroupName)
    {
        return FDatabase
            .QueryValue(u"SELECT TableName FROM Tables WHERE GroupName = :Name"_s, {{u":Name"_s, GroupName}})
            .ToString();
    }

    bool LayoutFileExists(const QString &Table) const { return QFile::exists(ColumnLayoutFileName(FDatabase, Table)); }

    TContactGroups FGroups{FDatabase};
};

// Uses the bare ContactStoreTest fixture, so LoadGroupTabs never runs before SaveColumnLayout is
// called.
TEST_F(ContactStoreTest, SavingTheLayoutBeforeAnyGroupIsOpenDoesNothing)
{
    // The settings are saved at exit also when the store never started up.
    TContactGroups Groups(FDatabase);
    EXPECT_NO_THROW(Groups.SaveColumnLayout());
    EXPECT_FALSE(QFile::exists(ColumnLayoutFileName(FDatabase, StoreTables::Customers)));
}

TEST_F(ContactGroupsTest, NewDatabaseHasTheFirstGroupAndTheBlackList)
{
    EXPECT_EQ(FGroups.Tabs(), (QStringList{u"Группа 1"_s, u"Черный список"_s}));
    EXPECT_EQ(FGroups.LastFixedGroupsCount(), 1);
    EXPECT_EQ(FGroups.CurrentIndex(), 0);
    EXPECT_EQ(FGroups.tblCustomersGrid().TableName(), u"Customers"_s);
    EXPECT_TRUE(FGroups.tblCustomers().IsOpen());
    EXPECT_TRUE(FGroups.tblCustomersGrid().HasField(u"DeliveredString"_s));
    EXPECT_TRUE(LayoutFileExists(u"Customers"_s)); // the default columns were built and saved
}

TEST_F(ContactGroupsTest, AddingProposesTheNextNumberAndInsertsBeforeTheBlackList)
{
    // In both checks here the proposed number is one more than the tab count: 3 with two tabs, 4
    // with three.
    EXPECT_EQ(FGroups.ProposeGroupName(), u"Группа 3"_s);
    EXPECT_EQ(FGroups.NewTableName(), u"Table1"_s);
    // AddGroup returns the new tab's index, 1, just before the black list, and makes the new group
    // current.
    EXPECT_EQ(FGroups.AddGroup(u"Группа 3"_s), 1);
    EXPECT_EQ(FGroups.Tabs(), (QStringList{u"Группа 1"_s, u"Группа 3"_s, u"Черный список"_s}));
    EXPECT_EQ(RegisteredTable(u"Группа 3"_s), u"Table1"_s);
    EXPECT_EQ(FGroups.CurrentTableName(), u"Table1"_s);
    EXPECT_TRUE(FDatabase.TableExists(u"Table1"_s));
    EXPECT_EQ(FGroups.ProposeGroupName(), u"Группа 4"_s);
    EXPECT_EQ(FGroups.NewTableName(), u"Table2"_s);
}

TEST_F(ContactGroupsTest, AddingAnExistingNameNumbersIt)
{
    // A name already taken gets " - 2", then " - 3", and each numbered name is registered with its
    // own table.
    for (const QString &Expected : {u"Клиенты"_s, u"Клиенты - 2"_s, u"Клиенты - 3"_s}) {
        const int Index = FGroups.AddGroup(u"Клиенты"_s);
        EXPECT_EQ(FGroups.Tabs()[Index], Expected);
        EXPECT_FALSE(RegisteredTable(Expected).isEmpty());
    }
    EXPECT_EQ(FGroups.Tabs().last(), u"Черный список"_s);
    // The first group, three Клиенты groups and the black list.
    EXPECT_EQ(FGroups.Tabs().size(), 5);
}

TEST_F(ContactGroupsTest, AFailedAddLeavesNeitherRowNorTableAndKeepsTheCurrentGroup)
{
    EXPECT_THROW(FGroups.AddGroup(QString(51, u'Я')), EDatabaseError); // GroupName holds 50 characters
    EXPECT_EQ(FGroups.Tabs().size(), 2);
    EXPECT_EQ(FDatabase.QueryValue(u"SELECT count(*) FROM Tables"_s).ToInt64(), 2);
    EXPECT_FALSE(FDatabase.TableExists(u"Table1"_s));
    EXPECT_TRUE(FGroups.tblCustomersGrid().IsOpen());
    EXPECT_EQ(FGroups.CurrentTableName(), u"Customers"_s);
}

TEST_F(ContactGroupsTest, RenameKeepsNamesDistinct)
{
    FGroups.AddGroup(u"Клиенты"_s);
    // Renaming the current group to its own name is Unchanged. The name of another group, the
    // black list included, is Duplicate and leaves every Tables row as it was.
    EXPECT_EQ(FGroups.RenameGroup(u"Клиенты"_s), TContactGroups::TRenameResult::Unchanged);
    EXPECT_EQ(FGroups.RenameGroup(u"Группа 1"_s), TContactGroups::TRenameResult::Duplicate);
    EXPECT_EQ(FGroups.RenameGroup(u"Черный список"_s), TContactGroups::TRenameResult::Duplicate);
    EXPECT_EQ(RegisteredTable(u"Клиенты"_s), u"Table1"_s);
    EXPECT_EQ(RegisteredTable(u"Группа 1"_s), u"Customers"_s);
    EXPECT_EQ(TContactGroups::DuplicateGroupNameMessage(), u"Все группы должны иметь разные названия."_s);

    // Names differ by letter case, so "клиенты" counts as a new name.
    EXPECT_EQ(FGroups.RenameGroup(u"клиенты"_s), TContactGroups::TRenameResult::Renamed); // case matters
    EXPECT_EQ(FGroups.Tabs()[1], u"клиенты"_s);
    EXPECT_EQ(RegisteredTable(u"клиенты"_s), u"Table1"_s);

    // After one added group, index 2 is the black list, which can be neither renamed nor deleted.
    FGroups.ChangeGroup(2);
    EXPECT_TRUE(FGroups.IsBlackListCurrent());
    EXPECT_THROW(FGroups.RenameGroup(u"Другое"_s), EDatabaseError);
    EXPECT_THROW(FGroups.DeleteGroup(), EDatabaseError);
}

TEST_F(ContactGroupsTest, DeletingTheFirstGroupEmptiesIt)
{
    AddContacts({u"+79000000001"_s, u"+79000000002"_s});
    FGroups.OpenGroup(0);
    ASSERT_EQ(FGroups.tblCustomersGrid().RecordCount(), 2);
    // The Customers table is kept: deleting the first group removes its rows but keeps its tab and
    // its Tables row.
    FGroups.DeleteGroup();
    EXPECT_EQ(FGroups.Tabs(), (QStringList{u"Группа 1"_s, u"Черный список"_s}));
    EXPECT_EQ(FGroups.CurrentIndex(), 0);
    EXPECT_TRUE(FGroups.tblCustomersGrid().IsEmpty());
    EXPECT_EQ(RegisteredTable(u"Группа 1"_s), u"Customers"_s);
}

TEST_F(ContactGroupsTest, DeletingAnotherGroupDropsItAndSelectsTheTabBefore)
{
    FGroups.AddGroup(u"Первая"_s);
    FGroups.AddGroup(u"Вторая"_s);
    ASSERT_EQ(FGroups.CurrentTableName(), u"Table2"_s);
    ASSERT_TRUE(LayoutFileExists(u"Table2"_s));
    // Deleting the current group drops its table, its layout file and its Tables row, then opens
    // the tab before it.
    FGroups.DeleteGroup();
    EXPECT_EQ(FGroups.Tabs(), (QStringList{u"Группа 1"_s, u"Первая"_s, u"Черный список"_s}));
    EXPECT_EQ(FGroups.CurrentIndex(), 1);
    EXPECT_EQ(FGroups.CurrentTableName(), u"Table1"_s);
    EXPECT_FALSE(FDatabase.TableExists(u"Table2"_s));
    EXPECT_FALSE(LayoutFileExists(u"Table2"_s));
    EXPECT_TRUE(RegisteredTable(u"Вторая"_s).isEmpty());
}

TEST_F(ContactGroupsTest, OpeningAGroupRemovesTheFilterAndRestoresTheSavedLayout)
{
    // A filter, a width change and a column move are made on the first group before leaving it.
    FGroups.tblCustomersGrid().SetFilter(u"1 = 0"_s);
    FGroups.Columns()[1].Width = 150;
    FGroups.Columns().move(1, 2);
    const TGridColumns Changed = FGroups.Columns();
    FGroups.ChangeGroup(1); // the black list; the layout of the group left is saved
    // The black list's grid has its own four columns.
    EXPECT_EQ(FGroups.Columns().size(), 4);
    FGroups.ChangeGroup(0);
    EXPECT_FALSE(FGroups.tblCustomersGrid().IsFiltered());
    // Coming back restores the layout saved on leaving, not the default one, and no filter.
    EXPECT_EQ(FGroups.Columns(), Changed);
}

} // namespace

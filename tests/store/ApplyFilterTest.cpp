/*
 * Checks that TContactGroups applies one filter to both of its customer views, tblCustomers and
 * tblCustomersGrid, and shows it in a status text. The fixture fills the first group with contacts
 * and then reloads the group tabs so that both views read them. Each test calls ApplyFilter,
 * ResetFilter, ChangeGroup, AddGroup or the saved-filter hooks. It then compares the phones each
 * view walks, its record count and the filter state. A rejected expression must throw EFilterError
 * and leave neither view filtered, and switching or adding a group drops the filter too.
 */
#include "ContactStoreFixture.h"
#include "store/ContactGroups.h"
#include "store/FilterExpression.h"
#include "store/SavedFilters.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One contact to insert; an empty Delivered is bound as an empty TDbValue instead of 1 or 0.
struct TContactRow
{
    QString Phone;
    QString LName;
    int Sent;
    std::optional<bool> Delivered;
};

// Six contacts of the first group: names in both alphabets and letter cases, sending results of each kind.
const QList<TContactRow> Contacts = {
    {u"79000000001"_s, u"Иванов"_s, 1, true},
    {u"79000000002"_s, u"ИВАНОВА"_s, 0, std::nullopt},
    {u"79000000003"_s, u"Петров"_s, 2, false},
    {u"79000000004"_s, u"Smith"_s, 1, true},
    {u"79000000005"_s, u"SMITHSON"_s, 0, false},
    {u"79000000006"_s, u"Сидоров_1"_s, 0, std::nullopt},
    {u"79000000007"_s, u"ЁЛКИНА-MÜLLER"_s, 0, std::nullopt},
};

class ApplyFilterTest : public ContactStoreTest
{
protected:
    void SetUp() override
    {
        ContactStoreTest::SetUp();
        // The rows go in under one transaction that is committed before LoadGroupTabs opens the
        // views, so the views see every row from the start.
        TDbTransaction Transaction(FDatabase);
        TDbStatement Insert(FDatabase, u"INSERT INTO Customers (Phone, LName, Sent, Delivered) "
                                       u"VALUES (:Phone, :LName, :Sent, :Delivered)"_s);
        for (const TContactRow &Row : Contacts) {
            Insert.Bind(u":Phone"_s, Row.Phone);
            Insert.Bind(u":LName"_s, Row.LName);
            Insert.Bind(u":Sent"_s, Row.Sent);
            // The nullopt rows 2, 6 and 7 are expected among the "Не доставлены" phones below,
            // next to the rows whose Delivered is false.
            Insert.Bind(u":Delivered"_s, Row.Delivered ? TDbValue(*Row.Delivered ? 1 : 0) : TDbValue());
            Insert.Execute();
            // Reset readies the same prepared statement for the next row's bindings.
            Insert.Reset();
        }
        Transaction.Commit();
        FGroups.LoadGroupTabs();
    }

    // The phones of a view's rows, walked with the cursor as the processing loops do.
    static QStringList Phones(TTableView &View)
    {
        QStringList Result;
        // Each walk starts from First, so it does not depend on where an earlier check left the
        // cursor.
        for (View.First(); !View.Eof(); View.Next())
            Result.append(View.Value(u"Phone"_s).ToString());
        return Result;
    }

    // Both views show exactly these phones (and, therefore, the same count).
    void ExpectBothViews(const QStringList &Expected)
    {
        // The counts are checked apart from the phone lists, so a view whose RecordCount disagrees
        // with what its cursor walks still fails.
        EXPECT_EQ(FGroups.tblCustomers().RecordCount(), Expected.size());
        EXPECT_EQ(FGroups.tblCustomersGrid().RecordCount(), Expected.size());
        EXPECT_EQ(Phones(FGroups.tblCustomers()), Expected);
        EXPECT_EQ(Phones(FGroups.tblCustomersGrid()), Expected);
    }

    void ExpectNoFilter()
    {
        EXPECT_FALSE(FGroups.Filter().IsOn());
        EXPECT_TRUE(FGroups.Filter().Name().isEmpty());
        EXPECT_TRUE(FGroups.Filter().Words().isEmpty());
        EXPECT_EQ(FGroups.Filter().StatusText(), u"Все контакты"_s);
        EXPECT_FALSE(FGroups.tblCustomers().IsFiltered());
        EXPECT_FALSE(FGroups.tblCustomersGrid().IsFiltered());
    }

    // Every phone of Contacts in insertion order, the order both views show with no filter on.
    static QStringList AllPhones()
    {
        QStringList Result;
        for (const TContactRow &Row : Contacts)
            Result.append(Row.Phone);
        return Result;
    }

    TContactGroups FGroups{FDatabase};
};

TEST_F(ApplyFilterTest, BothViewsGetTheSameFilterAndTheStatusText)
{
    struct TCase
    {
        QString Name;
        QString Expression;
        QString Words;
        QStringList Phones;
        QString StatusText;
    };
    // When Name is set, the status text is "Фильтр: " followed by the name, otherwise it is the
    // words. For example, the first case expects rows 1, 3 and 4, the contacts whose Sent is above
    // zero. The last case finds only row 3 because Петров is also the one row with Sent above 1.
    const QList<TCase> Cases = {
        {u"Отправлены успешно"_s,
         BuiltInFilterExpression(3),
         QString(),
         {u"79000000001"_s, u"79000000003"_s, u"79000000004"_s},
         u"Фильтр: Отправлены успешно"_s},
        {u"Не доставлены"_s,
         BuiltInFilterExpression(6),
         QString(),
         {u"79000000002"_s, u"79000000003"_s, u"79000000005"_s, u"79000000006"_s, u"79000000007"_s},
         u"Фильтр: Не доставлены"_s},
        // Letters beyond the basic alphabets fold too (Ё, Ü).
        {QString(), u"LName LIKE '%ёлкина-müller%' ESCAPE '\\'"_s, u"w"_s, {u"79000000007"_s}, u"w"_s},
        // "Содержит" ignores letter case in both alphabets.
        {QString(),
         u"LName LIKE '%иванов%' ESCAPE '\\'"_s,
         u"[B - Фамилия] Содержит 'иванов'"_s,
         {u"79000000001"_s, u"79000000002"_s},
         u"[B - Фамилия] Содержит 'иванов'"_s},
        {QString(),
         u"LName LIKE '%smith%' ESCAPE '\\'"_s,
         u"[B - Фамилия] Содержит 'smith'"_s,
         {u"79000000004"_s, u"79000000005"_s},
         u"[B - Фамилия] Содержит 'smith'"_s},
        // "_" is escaped and matched literally, not as any one character.
        {QString(),
         u"LName LIKE '%в\\_%' ESCAPE '\\'"_s,
         u"[B - Фамилия] Содержит 'в_'"_s,
         {u"79000000006"_s},
         u"[B - Фамилия] Содержит 'в_'"_s},
        {QString(), u"LName = 'Петров' OR Sent > 1"_s, u"слова"_s, {u"79000000003"_s}, u"слова"_s},
    };
    // The cases run one after another on the same fixture, so each ApplyFilter must replace the
    // previous case's filter, not narrow it further.
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Expression.toStdString());
        FGroups.ApplyFilter(Case.Name, Case.Expression, Case.Words);
        EXPECT_TRUE(FGroups.tblCustomers().IsFiltered());
        EXPECT_TRUE(FGroups.tblCustomersGrid().IsFiltered());
        ExpectBothViews(Case.Phones);
        // The expression is kept as given, not rewritten.
        EXPECT_EQ(FGroups.Filter().Expression(), Case.Expression);
        EXPECT_EQ(FGroups.Filter().StatusText(), Case.StatusText);
    }
}

TEST_F(ApplyFilterTest, ARejectedExpressionLeavesNoFilterOnEitherView)
{
    const QStringList Rejected = {
        u"Delivered = @"_s,                         // a Доставлено value other than Да/Нет
        u"Reason = 'x'"_s,                          // a column this table lacks
        u"LName = 'a' OR 1=1; DROP TABLE Tables"_s, // not one expression
        u"Birthday = '32.13.2020'"_s,               // no date
    };
    for (const QString &Expression : Rejected) {
        SCOPED_TRACE(Expression.toStdString());
        // A working filter goes on first, so the checks below show that a rejected expression also
        // removes a filter that was already on.
        FGroups.ApplyFilter(u"Отправлены успешно"_s, BuiltInFilterExpression(3), QString());
        try {
            FGroups.ApplyFilter(u"Ф"_s, Expression, u"слова"_s);
            // Reaching this line means ApplyFilter took the expression without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const EFilterError &Error) {
            EXPECT_EQ(Error.Message(), u"Ошибка в выражении фильтра."_s);
        }
        ExpectNoFilter();
        ExpectBothViews(AllPhones());
    }
    // The third rejected text carried a second statement; Tables still existing shows that
    // statement never ran.
    EXPECT_TRUE(FDatabase.TableExists(u"Tables"_s));
}

TEST_F(ApplyFilterTest, ResetAndAnEmptyExpressionShowAllContacts)
{
    // Sent = 0 matches rows 2, 5, 6 and 7, hence the count of 4.
    FGroups.ApplyFilter(QString(), u"Sent = 0"_s, u"слова"_s);
    ASSERT_EQ(FGroups.tblCustomersGrid().RecordCount(), 4);
    FGroups.ResetFilter();
    ExpectNoFilter();
    ExpectBothViews(AllPhones());

    FGroups.ApplyFilter(QString(), u"Sent = 0"_s, u"слова"_s);
    // An empty expression turns the filter off even when a name and words come with it.
    FGroups.ApplyFilter(u"имя"_s, QString(), u"слова"_s);
    ExpectNoFilter();
    ExpectBothViews(AllPhones());
}

TEST_F(ApplyFilterTest, ASavedFilterAppliesWithItsNameAndFollowsRenameAndDelete)
{
    QString Name = u"Ивановы"_s;
    // The first callback returns the proposed name unchanged and the second returns true, so
    // SaveFilter stores the filter under the given name and must report Added.
    ASSERT_EQ(SaveFilter(
                  FDatabase, Name, u"LName LIKE '%ИВАНОВ%' ESCAPE '\\'"_s, u"[B - Фамилия] Содержит 'ИВАНОВ'"_s,
                  [](const QString &Proposed) { return std::optional<QString>(Proposed); },
                  [](const QString &) { return true; }),
              TSaveFilterResult::Added);
    const std::optional<TSavedFilter> Saved = FindSavedFilter(FDatabase, u"Ивановы"_s);
    ASSERT_TRUE(Saved);
    // The upper-case pattern still finds both Иванов and ИВАНОВА, and the status shows the saved
    // name, not the words.
    FGroups.ApplyFilter(Saved->Name, Saved->Expression, Saved->HumanExpression);
    ExpectBothViews({u"79000000001"_s, u"79000000002"_s});
    EXPECT_EQ(FGroups.Filter().StatusText(), u"Фильтр: Ивановы"_s);

    QString NewName = u"Семья"_s;
    ASSERT_TRUE(RenameSavedFilter(FDatabase, u"Ивановы"_s, NewName, [](const QString &) {}));
    // The stored row and the applied filter are updated separately: RenameSavedFilter changes the
    // row, and SavedFilterRenamed changes the name in the status text.
    FGroups.SavedFilterRenamed(u"Ивановы"_s, NewName);
    EXPECT_EQ(FGroups.Filter().StatusText(), u"Фильтр: Семья"_s);

    ASSERT_TRUE(DeleteSavedFilter(FDatabase, NewName));
    FGroups.SavedFilterDeleted(NewName);
    EXPECT_TRUE(FGroups.Filter().IsOn()); // the filter stays on, now shown by its words
    EXPECT_EQ(FGroups.Filter().StatusText(), u"[B - Фамилия] Содержит 'ИВАНОВ'"_s);
    ExpectBothViews({u"79000000001"_s, u"79000000002"_s});
}

// Reopening a saved filter reads back the rows it was saved from, whatever its values hold, and applying it
// finds exactly the contact with that value, the birthday condition included.
TEST_F(ApplyFilterTest, ASavedFilterWithHostileValuesReopensAndFindsItsContact)
{
    // The phones use a prefix that no fixture contact has, so each hostile row can be told apart
    // by its own phone.
    const auto HostilePhone = [](int I) -> QString { return u"7910000000"_s + QString::number(I); };
    const QString Values[] = {
        u"O'Brien"_s,
        u") AND EXTRACT("_s,
        u"x') AND EXTRACT(DAY FROM Birthday) > ('"_s,
        u"100%"_s,
        u"'; DELETE FROM Customers;--"_s,
        u";--"_s,
    };
    {
        TDbTransaction Transaction(FDatabase);
        TDbStatement Insert(FDatabase, u"INSERT INTO Customers (Phone, LName, Birthday, Sent) "
                                       u"VALUES (:Phone, :LName, :Birthday, 0)"_s);
        for (int I = 0; I < int(std::size(Values)); ++I) {
            Insert.Bind(u":Phone"_s, HostilePhone(I));
            Insert.Bind(u":LName"_s, Values[I]);
            // Every hostile row gets today's birthday. The expected single phone per value shows
            // that the birthday condition leaves out the fixture contacts, which were inserted
            // without a birthday.
            Insert.Bind(u":Birthday"_s, QDate::currentDate());
            Insert.Execute();
            Insert.Reset();
        }
        Transaction.Commit();
    }
    // The row count before the loop; comparing it at the end shows that no value added or deleted
    // rows.
    const qint64 Rows = FDatabase.QueryValue(u"SELECT COUNT(*) FROM Customers"_s).ToInt64();
    const QList<TFilterField> Fields = {{u"C - Фамилия"_s, u"LName"_s, TColumnType::Text}};
    for (int I = 0; I < int(std::size(Values)); ++I) {
        SCOPED_TRACE(Values[I].toStdString());
        TFilterRows Filter;
        Filter.Rows[0] = {0, 0, Values[I]};
        Filter.HappyBirthday = true;
        QString Name = u"Фильтр "_s + QString::number(I);
        // GetExpression runs twice on the same rows: with false for the expression that is stored
        // and run, and with true for the words that are shown.
        ASSERT_EQ(SaveFilter(
                      FDatabase, Name, GetExpression(Filter, Fields, false), GetExpression(Filter, Fields, true),
                      [](const QString &Proposed) { return std::optional<QString>(Proposed); },
                      [](const QString &) { return true; }),
                  TSaveFilterResult::Added);
        const std::optional<TSavedFilter> Saved = FindSavedFilter(FDatabase, Name);
        ASSERT_TRUE(Saved);
        // Parsing the saved expression back with the same field list must give back the rows it
        // was built from, quotes, percent signs and comment markers included.
        EXPECT_EQ(SetExpression(Saved->Expression, Fields), Filter) << Saved->Expression.toStdString();
        FGroups.ApplyFilter(Saved->Name, Saved->Expression, Saved->HumanExpression);
        ExpectBothViews({HostilePhone(I)});
    }
    EXPECT_EQ(FDatabase.QueryValue(u"SELECT COUNT(*) FROM Customers"_s).ToInt64(), Rows);
}

TEST_F(ApplyFilterTest, ASavedFilterNamingAColumnTheBlackListLacksFailsThere)
{
    // With the two default tabs, index 1 is the black list.
    FGroups.ChangeGroup(1);
    ASSERT_TRUE(FGroups.IsBlackListCurrent());
    // The black list has no LName column, so the expression fails when it is applied there.
    EXPECT_THROW(FGroups.ApplyFilter(u"Ивановы"_s, u"LName LIKE '%ив%' ESCAPE '\\'"_s, u"слова"_s), EFilterError);
    ExpectNoFilter();
}

TEST_F(ApplyFilterTest, SwitchingGroupsResetsTheFilter)
{
    FGroups.ApplyFilter(u"Не отправлены"_s, BuiltInFilterExpression(4), QString());
    ASSERT_TRUE(FGroups.Filter().IsOn());
    // Both directions are checked, to the black list and back to the first group, so the reset
    // holds whichever way the switch goes.
    FGroups.ChangeGroup(1);
    ExpectNoFilter();
    FGroups.ChangeGroup(0);
    ExpectNoFilter();
    ExpectBothViews(AllPhones());

    // Adding a group opens it, which resets too.
    FGroups.ApplyFilter(u"Не отправлены"_s, BuiltInFilterExpression(4), QString());
    FGroups.AddGroup(u"Новая"_s);
    ExpectNoFilter();
    // The new group has no contacts, so the grid shows no rows.
    EXPECT_EQ(FGroups.tblCustomersGrid().RecordCount(), 0);
}

} // namespace

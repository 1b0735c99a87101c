/*
 * Tests for TTableView, a cursor over one store table. They cover walking rows with First, Next,
 * Prior, Last, Eof and Bof, and reading any row by position without moving the cursor. They also
 * cover Locate and Lookup, filters with bound parameters, Edit, Append, Post, Cancel and Delete,
 * and Refresh after writes by this or another connection. Each test seeds contacts through the
 * ContactStoreTest fixture with IDs 1, 2, 3 and so on in insertion order, so position p holds ID p
 * + 1 until rows are deleted. It then opens the view and checks cursor state, values and what the
 * database holds.
 */
#include "store/TableView.h"

#include "ContactStoreFixture.h"
#include "store/DatabaseError.h"
#include "store/GridEditing.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds Count phone texts numbered from First, so Phones(1, N).front() is the phone of the
// contact with ID N in a table that never lost a row; for example, Phones(2, 9) gives +79000000009
// and +79000000010.
QStringList Phones(int Count, int First = 1)
{
    QStringList Result;
    for (int I = First; I < First + Count; ++I)
        Result.append(u"+7900%1"_s.arg(I, 7, 10, QChar(u'0')));
    return Result;
}

// The phones of the view walked from First to Eof.
QStringList Walk(TTableView &View)
{
    QStringList Result;
    // The loop ends with the view at Eof, which several tests check afterwards.
    for (View.First(); !View.Eof(); View.Next())
        Result.append(View.Value(u"Phone"_s).ToString());
    return Result;
}

class TableViewTest : public ContactStoreTest
{
protected:
    // Bound to the fixture's connection and the Customers table but not yet open; tests seed rows
    // first, and rows written later are seen only after Refresh.
    TTableView FView{FDatabase, StoreTables::Customers};
};

TEST_F(TableViewTest, WalksRowsInIdOrderWithEngineCursorFlags)
{
    AddContacts(Phones(5));
    FView.Open();
    EXPECT_EQ(FView.RecordCount(), 5);
    // Open places the cursor on the first row, so Bof is already true before any move.
    EXPECT_TRUE(FView.Bof());
    EXPECT_FALSE(FView.Eof());
    EXPECT_EQ(Walk(FView), Phones(5));
    EXPECT_TRUE(FView.Eof());
    EXPECT_EQ(FView.Value(u"Phone"_s).ToString(), Phones(5).last()); // Eof stays on the last row

    FView.Last();
    QStringList Backwards;
    // Prior from the first row sets Bof and leaves RecNo at 0; the lowercase "phone" shows that
    // field names match regardless of case.
    for (; !FView.Bof(); FView.Prior())
        Backwards.append(FView.Value(u"phone"_s).ToString());
    QStringList Expected = Phones(5);
    std::reverse(Expected.begin(), Expected.end());
    EXPECT_EQ(Backwards, Expected);
    EXPECT_EQ(FView.RecNo(), 0);
}

TEST_F(TableViewTest, EmptyViewIsBothEofAndBofAndHasNoRow)
{
    FView.Open();
    EXPECT_TRUE(FView.IsEmpty());
    EXPECT_TRUE(FView.Eof());
    EXPECT_TRUE(FView.Bof());
    // With no row, RecNo is -1, and reading a field or starting an edit throws instead of
    // returning a null value.
    EXPECT_EQ(FView.RecNo(), -1);
    EXPECT_THROW(FView.Value(u"Phone"_s), EDatabaseError);
    EXPECT_THROW(FView.Edit(), EDatabaseError);
}

TEST_F(TableViewTest, ReadsAnyPositionAcrossPages)
{
    AddContacts(Phones(1000));
    FView.Open();
    // The positions jump back and forth and include the pairs 255/256 and 511/512 around multiples
    // of 256; CurrentId is Position + 1 because the 1000 IDs have no gaps.
    for (const qsizetype Position : {999, 0, 255, 256, 511, 512, 700, 3}) {
        FView.MoveTo(Position);
        EXPECT_EQ(FView.Value(u"Phone"_s).ToString(), Phones(1, int(Position) + 1).front()) << Position;
        EXPECT_EQ(FView.CurrentId(), Position + 1);
    }
}

TEST_F(TableViewTest, ReadingByPositionLeavesCursorAndEditAlone)
{
    AddContacts(Phones(1000));
    FView.SetDeliveredString(true);
    FView.Open();
    // ID 900 is changed behind the view, and Refresh makes position 899 show the calculated text
    // for Delivered = 1.
    FDatabase.Execute(u"UPDATE Customers SET Delivered = 1 WHERE ID = 900"_s);
    FView.Refresh();
    FView.MoveTo(10);
    FView.Edit();
    FView.SetValue(u"LName"_s, u"Иванов"_s);
    const int Phone = FView.FieldIndex(u"Phone"_s);
    const int LName = FView.FieldIndex(u"LName"_s);
    // A painter reads rows far from the cursor, across pages, in any order.
    for (const qsizetype Position : {999, 0, 511, 512, 300, 11, 9})
        EXPECT_EQ(FView.ValueAtPosition(Position, Phone).ToString(), Phones(1, int(Position) + 1).front()) << Position;
    EXPECT_EQ(FView.ValueAtPosition(899, FView.FieldIndex(u"DeliveredString"_s)).ToString(), u"Да"_s);
    // Position 10 is the row being edited, so it reads the unposted buffer, while position 11
    // reads the stored null.
    EXPECT_EQ(FView.ValueAtPosition(10, LName).ToString(), u"Иванов"_s); // the edited value
    EXPECT_TRUE(FView.ValueAtPosition(11, LName).IsNull());
    EXPECT_EQ(FView.State(), TTableView::TState::Edit);
    EXPECT_EQ(FView.RecNo(), 10);
    EXPECT_TRUE(FDatabase.QueryValue(u"SELECT LName FROM Customers WHERE ID = 11"_s).IsNull()); // nothing posted
    // Position 1000 is one past the last row and throws.
    EXPECT_THROW(FView.ValueAtPosition(1000, Phone), EDatabaseError);

    // A new row is not among the positions: the row at the cursor still reads as stored.
    FView.Cancel();
    FView.Append();
    FView.SetValue(u"Phone"_s, u"+79990000000"_s);
    // During Append, ValueAtPosition still reads stored rows, and only ValueAt reads the pending
    // row's buffer.
    EXPECT_EQ(FView.ValueAtPosition(10, Phone).ToString(), Phones(1, 11).front());
    EXPECT_EQ(FView.ValueAt(Phone).ToString(), u"+79990000000"_s);
    EXPECT_EQ(FView.State(), TTableView::TState::Insert);
}

TEST_F(TableViewTest, LocateAndLookupFindTheFirstVisibleMatch)
{
    AddContacts(Phones(600));
    FView.Open();
    ASSERT_TRUE(FView.Locate(u"Phone"_s, Phones(1, 400).front()));
    // The phone numbered 400 belongs to ID 400, which is at position 399; the failed Locate that
    // follows leaves the cursor there.
    EXPECT_EQ(FView.RecNo(), 399);
    EXPECT_FALSE(FView.Locate(u"Phone"_s, u"+70000000000"_s));
    EXPECT_EQ(FView.RecNo(), 399);
    EXPECT_EQ(FView.Lookup(u"Phone"_s, Phones(1, 7).front(), u"ID"_s).ToInt64(), 7);
    EXPECT_TRUE(FView.Lookup(u"Phone"_s, u"nothing"_s, u"ID"_s).IsNull());
    // A field name that is not a column throws instead of being used in the query.
    EXPECT_THROW(FView.Locate(u"Phone; DROP TABLE Customers"_s, u"x"_s), EDatabaseError);

    FView.SetFilter(u"ID > :From"_s, {{u":From"_s, 500}});
    EXPECT_FALSE(FView.Locate(u"Phone"_s, Phones(1, 400).front()));
    EXPECT_TRUE(FView.Lookup(u"Phone"_s, Phones(1, 400).front(), u"ID"_s).IsNull());
    ASSERT_TRUE(FView.Locate(u"Phone"_s, Phones(1, 510).front()));
    // Under ID > 500, ID 510 is the tenth visible row (501 to 510), so RecNo is 9; ID 400 is
    // hidden from both Locate and Lookup.
    EXPECT_EQ(FView.RecNo(), 9);
}

TEST_F(TableViewTest, FilterRestrictsCountAndRowsAndCanBeRemoved)
{
    AddContacts(Phones(300));
    FView.Open();
    FView.SetFilter(u"Phone LIKE :Pattern"_s, {{u":Pattern"_s, u"+79000000%5"_s}});
    EXPECT_TRUE(FView.IsFiltered());
    // LIKE's % stands for any run of characters, so the pattern picks phones 5, 15, …, 295 out of
    // 300, which makes 30 rows.
    EXPECT_EQ(FView.RecordCount(), 30);
    for (const QString &Phone : Walk(FView))
        EXPECT_TRUE(Phone.endsWith(u'5')) << Phone.toStdString();

    // A filter that the engine rejects throws, and the view keeps the filter it had.
    EXPECT_THROW(FView.SetFilter(u"NoSuchColumn = 1"_s), EDatabaseError);
    EXPECT_EQ(FView.RecordCount(), 30); // the previous filter stays in force

    FView.ClearFilter();
    EXPECT_EQ(FView.RecordCount(), 300);
}

TEST_F(TableViewTest, PostThatLeavesTheFilterMovesToTheFollowingRow)
{
    AddContacts(Phones(4));
    FView.Open();
    FView.SetFilter(u"Sent = 0"_s);
    FView.MoveTo(1);
    FView.Edit();
    FView.SetValue(u"Sent"_s, 1);
    // ID 2 now has Sent = 1 and leaves the filter; the cursor moves to ID 3, the row that followed
    // it, and the count drops to 3.
    FView.Post();
    EXPECT_EQ(FView.RecordCount(), 3);
    EXPECT_EQ(FView.CurrentId(), 3);
    EXPECT_FALSE(FView.Eof());

    FView.Last();
    FView.Edit();
    FView.SetValue(u"Sent"_s, 1);
    FView.Post();
    EXPECT_EQ(FView.RecordCount(), 2);
    EXPECT_TRUE(FView.Eof()); // the last row left: loops over the view end here
    // With no following row, the cursor rests on ID 3, the new last visible row, while Eof is set.
    EXPECT_EQ(FView.CurrentId(), 3);
}

// The mailing loop: process a row, then move on unless the update already moved the cursor.
TEST_F(TableViewTest, ProcessingLoopOverAShrinkingFilterVisitsEveryRowOnce)
{
    AddContacts(Phones(700));
    FView.Open();
    FView.SetFilter(u"Sent = 0 AND ID % 3 <> 0"_s);
    // Of 700 IDs, 233 are multiples of 3, so 467 rows are expected.
    const qsizetype Expected = FView.RecordCount();
    qsizetype Visits = 0;
    for (FView.First(); !FView.Eof();) {
        const qint64 Id = FView.CurrentId();
        FView.Edit();
        FView.SetValue(u"Sent"_s, Id % 2 == 0 ? 1 : 0); // half the rows leave the filter
        FView.SetValue(u"SendError"_s, u"done"_s);
        FView.Post();
        ++Visits;
        // An even ID leaves the filter, and Post has already moved the cursor, so calling Next
        // would skip a row. If the last row leaves, the cursor lands on the previous row with Eof
        // set, CurrentId differs from Id, and the loop ends.
        if (FView.CurrentId() == Id)
            FView.Next();
    }
    EXPECT_EQ(Visits, Expected);
    EXPECT_EQ(FDatabase.QueryValue(u"SELECT count(*) FROM Customers WHERE SendError = 'done'"_s).ToInt64(), Expected);
}

TEST_F(TableViewTest, RowsWrittenDuringAWalkReadBackAsStored)
{
    // Pages stay cached across posts; each written row must read back as the engine stores it, also from
    // a page read before the write and on a later visit.
    AddContacts(Phones(600));
    FView.SetDeliveredString(true);
    FView.Open();
    const int Phone = FView.FieldIndex(u"phone"_s);
    const int SentDate = FView.FieldIndex(u"SentDate"_s);
    const int Delivered = FView.FieldIndex(u"DeliveredString"_s);
    ASSERT_GE(Phone, 0);
    // An unknown field gives -1 rather than throwing; ValueAt with a bad index does throw.
    ASSERT_EQ(FView.FieldIndex(u"NoSuchColumn"_s), -1);
    const QDate Day(2026, 12, 12);
    for (FView.First(); !FView.Eof(); FView.Next()) {
        const qint64 Id = FView.CurrentId();
        EXPECT_EQ(FView.ValueAt(Phone).ToString(), Phones(1, int(Id)).front());
        if (Id % 5 != 0)
            continue;
        FView.Edit();
        FView.SetValue(u"SentDate"_s, Day.addDays(Id));
        // Only IDs divisible by 5 are written; Delivered is true for those also divisible by 10.
        FView.SetValue(u"Delivered"_s, Id % 10 == 0);
        FView.Post();
        EXPECT_EQ(FView.ValueAt(SentDate).ToDate(), Day.addDays(Id));
    }
    // Positions 4, 9, 299 and 599 are IDs 5, 10, 300 and 600, and only ID 5 has Delivered false;
    // they are checked after the walk so that pages read earlier must show the posted values.
    for (const qsizetype Position : {4, 9, 299, 599}) {
        FView.MoveTo(Position);
        EXPECT_EQ(FView.ValueAt(SentDate).ToDate(), Day.addDays(Position + 1)) << Position;
        EXPECT_EQ(FView.ValueAt(Delivered).ToString(), (Position + 1) % 10 == 0 ? u"Да"_s : u"Нет"_s) << Position;
    }
    FView.MoveTo(5);
    // Position 5 is ID 6, which was never written, so its SentDate stays null.
    EXPECT_TRUE(FView.ValueAt(SentDate).IsNull());
    EXPECT_THROW(FView.ValueAt(99), EDatabaseError);
}

TEST_F(TableViewTest, AppendPostsANewRowAndPutsTheCursorOnIt)
{
    AddContacts(Phones(3));
    FView.Open();
    FView.Append();
    EXPECT_EQ(FView.State(), TTableView::TState::Insert);
    // While the insert is pending, the count text already includes the new row.
    EXPECT_EQ(ContactCountText(FView), u" (4)"_s);
    FView.SetValue(u"Phone"_s, u"+79990000000"_s);
    FView.SetValue(u"Birthday"_s, QDate(1990, 5, 17));
    FView.Post();
    EXPECT_EQ(FView.RecordCount(), 4);
    // The posted row gets the highest ID, so it lands at the last position, 3.
    EXPECT_EQ(FView.RecNo(), 3);
    EXPECT_EQ(FView.Value(u"Phone"_s).ToString(), u"+79990000000"_s);
    EXPECT_EQ(FView.Value(u"Birthday"_s).ToDate(), QDate(1990, 5, 17));

    // A new row outside the filter is stored but not shown.
    FView.SetFilter(u"Phone LIKE '+7900%'"_s);
    FView.Append();
    FView.SetValue(u"Phone"_s, u"+78880000000"_s);
    FView.Post();
    // The new phone does not match the filter, so the view still shows 3 rows while the table
    // holds 5.
    EXPECT_EQ(FView.RecordCount(), 3);
    EXPECT_EQ(FDatabase.QueryValue(u"SELECT count(*) FROM Customers"_s).ToInt64(), 5);
}

TEST_F(TableViewTest, FailedPostKeepsTheRowInEditWithTheProgramsMessage)
{
    AddContacts(Phones(2));
    FView.Open();
    struct TCase
    {
        const char *Column;
        TDbValue Value;
        QString Message;
    };
    // The cases are a phone already held by ID 2, an impossible date given as text, and a last
    // name of 51 characters; for the last case only the message prefix is fixed.
    const TCase Cases[] = {
        {"Phone", Phones(1, 2).front(), u"Повторный номер телефона"_s},
        {"Birthday", u"31.02.2000"_s, u"Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy"_s},
        {"LName", QString(51, u'Ж'), u"Ошибка: "_s},
    };
    for (const TCase &Case : Cases) {
        FView.First();
        FView.Edit();
        FView.SetValue(QString::fromUtf8(Case.Column), Case.Value);
        try {
            FView.Post();
            ADD_FAILURE() << Case.Column << " posted";
        } catch (const EDatabaseError &Error) {
            EXPECT_TRUE(PostErrorMessage(Error).startsWith(Case.Message)) << PostErrorMessage(Error).toStdString();
        }
        // A failed Post keeps the view in Edit with the rejected value in the buffer; Cancel then
        // restores the stored row.
        EXPECT_EQ(FView.State(), TTableView::TState::Edit);
        EXPECT_EQ(FView.Value(QString::fromUtf8(Case.Column)), Case.Value);
        FView.Cancel();
        EXPECT_EQ(FView.Value(u"Phone"_s).ToString(), Phones(1).front());
    }
    // No failed case changed anything stored.
    EXPECT_EQ(Walk(FView), Phones(2));
}

TEST_F(TableViewTest, DeliveredStringFollowsDelivered)
{
    AddContacts(Phones(3));
    FDatabase.Execute(u"UPDATE Customers SET Delivered = 1 WHERE ID = 2"_s);
    FDatabase.Execute(u"UPDATE Customers SET Delivered = 0 WHERE ID = 3"_s);
    FView.SetDeliveredString(true);
    FView.Open();
    EXPECT_TRUE(FView.FieldNames().contains(u"DeliveredString"_s));
    QStringList Texts;
    for (FView.First(); !FView.Eof(); FView.Next())
        Texts.append(FView.Value(u"DeliveredString"_s).ToString());
    // A null Delivered gives an empty text, and 1 and 0 give the two texts in turn.
    EXPECT_EQ(Texts, (QStringList{QString(), u"Да"_s, u"Нет"_s}));
    EXPECT_EQ(FView.Lookup(u"ID"_s, 2, u"DeliveredString"_s).ToString(), u"Да"_s);

    FView.First();
    FView.Edit();
    FView.SetValue(u"Delivered"_s, false);
    // The calculated column follows the edit buffer before Post as well as after it.
    EXPECT_EQ(FView.Value(u"DeliveredString"_s).ToString(), u"Нет"_s);
    FView.Post();
    EXPECT_EQ(FView.Value(u"DeliveredString"_s).ToString(), u"Нет"_s);

    TTableView BlackList(FDatabase, StoreTables::BlackList);
    // The BlackList table has no Delivered column, so asking for the calculated column adds
    // nothing.
    BlackList.SetDeliveredString(true); // no Delivered there: no calculated column
    BlackList.Open();
    EXPECT_FALSE(BlackList.HasField(u"DeliveredString"_s));
}

TEST_F(TableViewTest, DeleteMovesToTheFollowingRow)
{
    AddContacts(Phones(3));
    FView.Open();
    FView.MoveTo(1);
    FView.Delete();
    // Deleting ID 2 moves the cursor to ID 3, the following row; deleting the last row then moves
    // it back to ID 1.
    EXPECT_EQ(FView.CurrentId(), 3);
    FView.Delete();
    EXPECT_EQ(FView.CurrentId(), 1);
    FView.Delete();
    EXPECT_TRUE(FView.IsEmpty());
    EXPECT_TRUE(FView.Eof());
    EXPECT_EQ(FDatabase.QueryValue(u"SELECT count(*) FROM Customers"_s).ToInt64(), 0);

    FView.Append();
    // Deleting a row that was never posted only cancels the insert and writes nothing to the
    // table.
    FView.Delete(); // a row not yet posted is only cancelled
    EXPECT_EQ(FView.State(), TTableView::TState::Browse);
    EXPECT_EQ(FDatabase.QueryValue(u"SELECT count(*) FROM Customers"_s).ToInt64(), 0);
}

TEST_F(TableViewTest, DeleteVisibleRowsKeepsRowsOutsideTheFilter)
{
    AddContacts(Phones(10));
    FView.Open();
    FView.SetFilter(u"ID <= :Last"_s, {{u":Last"_s, 4}});
    // DeleteVisibleRows returns how many rows it removed; only IDs 1 to 4 match the filter, so IDs
    // 5 to 10 remain.
    EXPECT_EQ(DeleteVisibleRows(FView), 4);
    EXPECT_TRUE(FView.IsEmpty());
    FView.ClearFilter();
    EXPECT_EQ(Walk(FView), Phones(6, 5));
}

TEST_F(TableViewTest, RefreshSeesOtherWritersAndKeepsTheCurrentRow)
{
    AddContacts(Phones(5));
    FView.Open();
    FView.MoveTo(2);
    AddContacts(Phones(2, 6));
    FDatabase.Execute(u"DELETE FROM Customers WHERE ID IN (1, 3)"_s);
    // IDs 2, 4, 5, 6 and 7 remain, which makes 5 rows; the cursor was on ID 3, which is gone, so
    // it moves to ID 4.
    FView.Refresh();
    EXPECT_EQ(FView.RecordCount(), 5);
    EXPECT_EQ(FView.CurrentId(), 4); // its row is gone: the following one
    FView.MoveTo(1);
    FDatabase.Execute(u"UPDATE Customers SET Phone = 'changed' WHERE ID = 4"_s);
    FView.Refresh();
    // Position 1 is now ID 4, and Refresh rereads its changed phone instead of keeping an older
    // copy.
    EXPECT_EQ(FView.Value(u"Phone"_s).ToString(), u"changed"_s);
}

TEST_F(TableViewTest, RefreshReadsAgainAfterAnyKindOfChange)
{
    // A refresh reads the identifiers again only when something changed; every kind of change must count.
    AddContacts(Phones(3));
    FView.Open();
    FView.Refresh(); // nothing changed
    EXPECT_EQ(FView.RecordCount(), 3);

    TDatabase Other;
    Other.Open(FFolder.filePath(u"Pelicast.db"_s));
    Other.Execute(u"INSERT INTO Customers (Phone) VALUES ('+79000000010')"_s); // another connection
    FView.Refresh();
    // A row inserted through a second connection to the same file counts as a change.
    EXPECT_EQ(FView.RecordCount(), 4);

    TTableView Second(FDatabase, StoreTables::Customers); // another view of this connection
    Second.Open();
    Second.Last();
    Second.Delete();
    FView.Refresh();
    EXPECT_EQ(FView.RecordCount(), 3);

    FDatabase.Execute(u"UPDATE Customers SET Sent = 1 WHERE ID = 2"_s); // a statement of this connection
    FView.SetFilter(u"Sent = 0"_s);
    // SetFilter rereads the rows, so the update made before it is already reflected: IDs 1 and 3.
    EXPECT_EQ(FView.RecordCount(), 2);
    FDatabase.Execute(u"UPDATE Customers SET Sent = 0"_s);
    FView.Refresh();
    EXPECT_EQ(FView.RecordCount(), 3);
}

TEST_F(TableViewTest, UnfilteredViewReadsIdentifiersAsFarAsUsed)
{
    // More rows than the first chunk of identifiers, one missing (so that positions cannot be worked out):
    // every operation must reach rows not read yet.
    const int Count = int(TIdList::FirstChunk) * 3 + 10;
    AddContacts(Phones(Count));
    FDatabase.Execute(u"DELETE FROM Customers WHERE ID = 2"_s);
    FView.Open();
    EXPECT_EQ(FView.RecordCount(), Count - 1);
    FView.MoveTo(Count - 5);
    EXPECT_EQ(FView.CurrentId(), Count - 3);
    EXPECT_EQ(FView.Value(u"Phone"_s).ToString(), Phones(1, Count - 3).front());

    TTableView Fresh(FDatabase, StoreTables::Customers);
    Fresh.Open();
    ASSERT_TRUE(Fresh.Locate(u"Phone"_s, Phones(1, Count - 1).front()));
    // A fresh view finds ID Count - 1 at position Count - 3 without reading any identifiers
    // beforehand.
    EXPECT_EQ(Fresh.RecNo(), Count - 3);

    TTableView Appending(FDatabase, StoreTables::Customers);
    Appending.Open();
    Appending.Append();
    Appending.SetValue(u"Phone"_s, u"+79990000000"_s);
    Appending.Post();
    EXPECT_EQ(Appending.RecordCount(), Count);
    // After Post, the appended row is at the last position, Count - 1, in a view holding Count
    // rows.
    EXPECT_EQ(Appending.RecNo(), Count - 1);
    Appending.Last();
    EXPECT_EQ(Appending.Value(u"Phone"_s).ToString(), u"+79990000000"_s);

    // Rows deleted by another writer after the count: walking to the end finds the rows that are left.
    TTableView Stale(FDatabase, StoreTables::Customers);
    Stale.Open();
    TDatabase Other;
    Other.Open(FFolder.filePath(u"Pelicast.db"_s));
    Other.Execute(u"DELETE FROM Customers WHERE ID > :Last"_s, {{u":Last"_s, Count - 100}});
    qsizetype Walked = 0;
    qint64 Previous = 0;
    for (Stale.First(); !Stale.Eof(); Stale.Next()) {
        ASSERT_GT(Stale.CurrentId(), Previous);
        Previous = Stale.CurrentId();
        ++Walked;
    }
    // IDs above Count - 100 are deleted and ID 2 was already gone, so Count - 101 rows remain; the
    // walk must see strictly rising IDs, and RecordCount must drop to match.
    EXPECT_EQ(Walked, Count - 101);
    EXPECT_EQ(Stale.RecordCount(), Count - 101);
}

// A table that never lost a row: any position is reached without reading identifiers, and deleting and
// adding rows keeps the positions right.
TEST_F(TableViewTest, PositionsOfATableWithoutGapsAreWorkedOut)
{
    const int Count = int(TIdList::FirstChunk) * 3 + 10;
    AddContacts(Phones(Count));
    FView.Open();
    FView.Last();
    EXPECT_EQ(FView.CurrentId(), Count);
    EXPECT_EQ(FView.ValueAtPosition(Count - 1, FView.FieldIndex(u"Phone"_s)).ToString(), Phones(1, Count).front());
    ASSERT_TRUE(FView.Locate(u"Phone"_s, Phones(1, 1000).front()));
    EXPECT_EQ(FView.RecNo(), 999);
    FView.Append();
    FView.SetValue(u"Phone"_s, u"+79990000000"_s);
    FView.Post();
    // The appended row takes position Count, just past the Count seeded rows.
    EXPECT_EQ(FView.RecNo(), Count);
    FView.MoveTo(10);
    FView.Delete();
    EXPECT_EQ(FView.RecordCount(), Count);
    // Position 10 is ID 11; after its deletion the cursor moves to ID 12, and later positions
    // shift down by one, so position Count - 1 is the appended row.
    EXPECT_EQ(FView.CurrentId(), 12);
    FView.MoveTo(Count - 1);
    EXPECT_EQ(FView.Value(u"Phone"_s).ToString(), u"+79990000000"_s);
    EXPECT_EQ(Walk(FView).size(), Count);
}

TEST_F(TableViewTest, ContactCountText)
{
    // The second argument turns even 999999 into the same text as 2500000 gets; no count at all
    // gives an empty text.
    EXPECT_EQ(ContactCountText(0, false), u" (0)"_s);
    EXPECT_EQ(ContactCountText(999999, false), u" (999999)"_s);
    EXPECT_EQ(ContactCountText(999999, true), u" (много)"_s);
    EXPECT_EQ(ContactCountText(2500000, false), u" (много)"_s);
    EXPECT_EQ(ContactCountText(std::nullopt, false), QString());
}

TEST_F(TableViewTest, LargeTableIsCountedWalkedAndFiltered)
{
    constexpr int Count = 200000;
    AddContacts(Phones(Count));
    FView.SetDeliveredString(true);
    FView.Open();
    ASSERT_EQ(FView.RecordCount(), Count);
    int Seen = 0;
    bool InOrder = true;
    for (FView.First(); !FView.Eof(); FView.Next()) {
        ++Seen;
        // Compare cheaply; a mismatch anywhere is a paging fault.
        InOrder = InOrder && FView.CurrentId() == Seen &&
                  FView.Value(u"Phone"_s).ToString().endsWith(QString::number(Seen).rightJustified(7, u'0'));
    }
    EXPECT_EQ(Seen, Count);
    EXPECT_TRUE(InOrder);
    FView.MoveTo(123456);
    EXPECT_EQ(FView.Value(u"Phone"_s).ToString(), Phones(1, 123457).front());
    FView.SetFilter(u"Phone LIKE :Pattern"_s, {{u":Pattern"_s, u"%77"_s}});
    // Phones whose number ends in 77 make up one in a hundred of 1 to 200000, which is 2000 rows.
    EXPECT_EQ(FView.RecordCount(), Count / 100);
}

TEST(TableViewEncryptedTest, WorksOnAnEncryptedDatabase)
{
    QTemporaryDir Folder;
    const QString File = Folder.filePath(u"Pelicast.db"_s);
    {
        TDatabase Database;
        // The database is created with a password; the inner scope ends the first connection
        // before the file is reopened with the same password and the stored row is read back.
        Database.Create(File, u"секрет"_s);
        WriteSchemaVersion(Database);
        EnsureTables(Database);
        TTableView View(Database, StoreTables::Customers);
        View.Open();
        View.Append();
        View.SetValue(u"Phone"_s, u"+79001112233"_s);
        View.Post();
    }
    TDatabase Database;
    Database.Open(File, u"секрет"_s);
    TTableView View(Database, StoreTables::Customers);
    View.Open();
    ASSERT_EQ(View.RecordCount(), 1);
    EXPECT_EQ(View.Value(u"Phone"_s).ToString(), u"+79001112233"_s);
}

} // namespace

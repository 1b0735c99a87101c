/*
 * Tests the send-status functions against the Customers group of the ContactStoreTest fixture,
 * along with black-list insertion and lookup. SetUp adds four rows in different states. Each test
 * calls ResetSendStatus, MarkPacketRowsSent or CountSentRows and reads the status columns back
 * through Status in ID order. The black-list tests check AddToBlackList's messages,
 * InsertIntoBlackList's exception and TBlackListSet's lookup of normalised phones.
 */
#include "store/SendStatus.h"

#include "ContactStoreFixture.h"
#include "store/BlackListSet.h"
#include "store/DatabaseError.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace {

class SendStatusTest : public ContactStoreTest
{
protected:
    void SetUp() override
    {
        ContactStoreTest::SetUp();
        // Sent, handed over in a packet, failed, never touched.
        FDatabase.Execute(u"INSERT INTO Customers (Phone, Sent, SentDate, SentTime, MessageIds, Delivered, SendError, "
                          u"ToSend) VALUES "
                          u"('+79000000001', 2, '2024-01-02', '10:11:12', 'm1', 1, NULL, 0), "
                          u"('+79000000002', 0, NULL, NULL, NULL, NULL, NULL, 1), "
                          u"('+79000000003', 0, '2024-01-02', '10:11:13', NULL, 0, 'Ошибка', 1), "
                          u"('+79000000004', 3, NULL, NULL, NULL, NULL, NULL, NULL)"_s);
    }

    TDbRows Status() const
    {
        // Query is not const, and this helper is.
        return const_cast<TDatabase &>(FDatabase).Query(
            u"SELECT SentDate, SentTime, MessageIds, ToSend, Sent, Delivered, SendError FROM Customers ORDER BY ID"_s);
    }
};

TEST_F(SendStatusTest, ResetClearsEveryRowsStatus)
{
    // After a reset every row reads as never sent: status columns null, ToSend and Sent 0, so no
    // rows count as sent.
    ResetSendStatus(FDatabase, StoreTables::Customers);
    const TDbRows Rows = Status();
    for (qsizetype I = 0; I < Rows.Count(); ++I) {
        for (const QString &Column : {u"SentDate"_s, u"SentTime"_s, u"MessageIds"_s, u"Delivered"_s, u"SendError"_s})
            EXPECT_TRUE(Rows.Value(I, Column).IsNull()) << I << Column.toStdString();
        EXPECT_EQ(Rows.Value(I, u"ToSend"_s), TDbValue(0));
        EXPECT_EQ(Rows.Value(I, u"Sent"_s), TDbValue(0));
    }
    EXPECT_EQ(CountSentRows(FDatabase, StoreTables::Customers).Rows, 0);
}

TEST_F(SendStatusTest, MarkPacketRowsSentStampsOnlyMarkedRowsWithNow)
{
    // Before and After give one second of slack each way. Before is later cut to whole seconds, so
    // a stamp stored without milliseconds still falls inside the range.
    const QDateTime Before = QDateTime::currentDateTime().addSecs(-1);
    // The returned 2 is the number of rows that had ToSend = 1.
    EXPECT_EQ(MarkPacketRowsSent(FDatabase, StoreTables::Customers), 2);
    const QDateTime After = QDateTime::currentDateTime().addSecs(1);
    const TDbRows Rows = Status();
    for (const qsizetype I : {1, 2}) {
        const QDateTime Stamp(Rows.Value(I, u"SentDate"_s).ToDate(), Rows.Value(I, u"SentTime"_s).ToTime());
        EXPECT_TRUE(Stamp >= Before.addMSecs(-Before.time().msec()) && Stamp <= After)
            << Stamp.toString().toStdString();
        // Marking also clears Sent and SendError and resets ToSend to 0 on those rows.
        EXPECT_TRUE(Rows.Value(I, u"Sent"_s).IsNull());
        EXPECT_TRUE(Rows.Value(I, u"SendError"_s).IsNull());
        EXPECT_EQ(Rows.Value(I, u"ToSend"_s), TDbValue(0));
    }
    // Delivered is not part of the stamp.
    EXPECT_EQ(Rows.Value(2, u"Delivered"_s), TDbValue(0));
    // The first row had ToSend = 0, so its date and message id stay as they were.
    EXPECT_EQ(Rows.Value(0, u"SentDate"_s).ToString(), u"2024-01-02"_s);
    EXPECT_EQ(Rows.Value(0, u"MessageIds"_s).ToString(), u"m1"_s);
}

TEST_F(SendStatusTest, CountSentRowsCountsRowsAndParts)
{
    // Rows counts the two rows with Sent above zero, and Parts sums their Sent: 2 + 3 = 5. An
    // empty table gives 0 for both.
    const TSentCount Count = CountSentRows(FDatabase, StoreTables::Customers);
    EXPECT_EQ(Count.Rows, 2);
    EXPECT_EQ(Count.Parts, 5);
    TDatabase &Database = FDatabase;
    Database.Execute(u"DELETE FROM Customers"_s);
    const TSentCount None = CountSentRows(Database, StoreTables::Customers);
    EXPECT_EQ(None.Rows, 0);
    EXPECT_EQ(None.Parts, 0);
}

TEST_F(SendStatusTest, BlackListInsertStoresThePhoneAsGivenWithToday)
{
    // An empty string means success. The phone is stored as typed, not normalised.
    EXPECT_EQ(AddToBlackList(FDatabase, u"8 (900) 000-00-01"_s), QString());
    const TDbRows Rows = FDatabase.Query(u"SELECT Phone, CreatedDate FROM BlackList"_s);
    ASSERT_EQ(Rows.Count(), 1);
    EXPECT_EQ(Rows.Value(0, u"Phone"_s).ToString(), u"8 (900) 000-00-01"_s);
    EXPECT_EQ(Rows.Value(0, u"CreatedDate"_s).ToDate(), QDate::currentDate());

    // A duplicate gives a message from AddToBlackList but an EDatabaseError from
    // InsertIntoBlackList. A 21-digit phone gives an "Ошибка: " message that names the Phone
    // column.
    EXPECT_EQ(AddToBlackList(FDatabase, u"8 (900) 000-00-01"_s), u"Повторный номер телефона в черном списке"_s);
    EXPECT_THROW(InsertIntoBlackList(FDatabase, u"8 (900) 000-00-01"_s), EDatabaseError);
    const QString TooLong = AddToBlackList(FDatabase, QString(21, u'1'));
    EXPECT_TRUE(TooLong.startsWith(u"Ошибка: "_s)) << TooLong.toStdString();
    EXPECT_TRUE(TooLong.contains(u"Phone"_s)) << TooLong.toStdString();
}

TEST_F(SendStatusTest, BlackListSetHoldsNormalisedPhones)
{
    FDatabase.Execute(u"INSERT INTO BlackList (Phone) VALUES ('8 900 000-00-01'), ('+79000000002'), "
                      u"('79000000003'), ('abc'), (NULL)"_s);
    // Stored phones are normalised when loaded, so '8 900 000-00-01' matches +79000000001. The
    // lookup of 89000000001 fails, so the phone passed to IsBlackListed is compared as given.
    TBlackListSet Set;
    Set.LoadBlackList(FDatabase);
    struct
    {
        QString Phone;
        bool Listed;
    } const Cases[] = {{u"+79000000001"_s, true},  {u"+79000000002"_s, true}, {u"+79000000003"_s, true},
                       {u"+79000000004"_s, false}, {QString(), false},        {u"89000000001"_s, false}};
    for (const auto &Case : Cases)
        EXPECT_EQ(Set.IsBlackListed(Case.Phone), Case.Listed) << Case.Phone.toStdString();
    EXPECT_EQ(Set.Count(), 3); // "abc" and Null normalise to nothing

    // With the table gone, reloading empties the set instead of throwing.
    FDatabase.DropTable(StoreTables::BlackList);
    Set.LoadBlackList(FDatabase);
    EXPECT_EQ(Set.Count(), 0);
}

} // namespace

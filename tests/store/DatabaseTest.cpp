/*
 * Tests TDatabase end to end: new files, typed values, column checks, error kinds, table
 * definitions, restructuring, transaction guards, passwords and two connections on one file.
 * DatabaseTest gives each test its own temporary folder, and most tests Create a file and then
 * CreateTable(EveryType()) before acting on it. Failures are caught as EDatabaseError and sorted
 * with its predicates (IsUniqueViolation, IsDateFormatError, IsNotADatabase) or by the text of
 * Message().
 */
#include "store/Database.h"

#include "store/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A database file of its own in a fresh folder.
class DatabaseTest : public ::testing::Test
{
protected:
    // QTemporaryDir deletes the folder when the fixture is destroyed, so no file carries over from
    // one test to the next.
    QString Path(const QString &Name = u"Pelicast.db"_s) const { return FFolder.filePath(Name); }

    // A table with one column of every type of the store.
    static TTableDef EveryType()
    {
        // Phone is limited to 5 characters, and idxPhone makes it unique; the size,
        // unique-violation and restructure tests depend on both.
        TTableDef Table{u"Items"_s, {}, {}};
        Table.AddColumn(u"ID"_s, TColumnType::AutoInc);
        Table.AddColumn(u"Phone"_s, TColumnType::Text, 5);
        Table.AddColumn(u"Count"_s, TColumnType::Integer);
        Table.AddColumn(u"Big"_s, TColumnType::BigInt);
        Table.AddColumn(u"Amount"_s, TColumnType::Float);
        Table.AddColumn(u"Flag"_s, TColumnType::Boolean);
        Table.AddColumn(u"Day"_s, TColumnType::Date);
        Table.AddColumn(u"At"_s, TColumnType::Time);
        Table.AddIndex(u"idxPhone"_s, {u"Phone"_s}, true);
        return Table;
    }

    static int CountRows(TDatabase &Database, const QString &Table)
    {
        return Database.QueryValue(u"SELECT count(*) FROM "_s + Table).ToInteger();
    }

    // Whether the file starts with the engine's plain header, i.e. is not encrypted.
    bool IsPlainFile(const QString &FileName) const
    {
        // EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only compile in
        // functions returning void; if the open fails, read gives an empty array and the result is
        // false.
        QFile File(FileName);
        EXPECT_TRUE(File.open(QIODevice::ReadOnly));
        return File.read(16).startsWith("SQLite format 3");
    }

    QTemporaryDir FFolder;
};

TEST_F(DatabaseTest, NewFileUsesTheWriteAheadLogWithFullSync)
{
    TDatabase Database;
    // The folders "sub/folder" do not exist yet, so Create must make them for this to pass.
    Database.Create(FFolder.filePath(u"sub/folder/Pelicast.db"_s));
    EXPECT_EQ(Database.JournalMode(), u"wal"_s);
    EXPECT_EQ(Database.SynchronousLevel(), 2); // FULL
    EXPECT_FALSE(Database.HasPassword());
}

// Rows hold edge values: the int minimum (spelled -2147483647 - 1 so the literal stays an int), a
// 64-bit value above 2^53 that a double could not hold exactly, 1e300, and dates chosen so that
// text order and date order both put 2023-12-31 first.
TEST_F(DatabaseTest, TypedValuesRoundTripAndDatesSortAsDates)
{
    TDatabase Database;
    Database.Create(Path());
    Database.CreateTable(EveryType());
    TDbStatement Insert(Database, u"INSERT INTO Items (Phone, Count, Big, Amount, Flag, Day, At) "
                                  u"VALUES (:Phone, :Count, :Big, :Amount, :Flag, :Day, :At)"_s);
    const struct
    {
        QString Phone;
        int Count;
        qint64 Big;
        double Amount;
        bool Flag;
        QDate Day;
        QTime At;
    } Rows[] = {{u"1"_s, -2147483647 - 1, 9000000000000000001LL, 0.1, true, QDate(2024, 1, 2), QTime(9, 5, 7)},
                {u"2"_s, 2147483647, -5, -2.5, false, QDate(2023, 12, 31), QTime(23, 59, 59)},
                {u"3"_s, 0, 0, 1e300, true, QDate(2024, 10, 1), QTime(0, 0, 0)}};
    for (const auto &Row : Rows) {
        Insert.Bind({{u":Phone"_s, Row.Phone},
                     {u":Count"_s, Row.Count},
                     {u":Big"_s, Row.Big},
                     {u":Amount"_s, Row.Amount},
                     {u":Flag"_s, Row.Flag},
                     {u":Day"_s, Row.Day},
                     {u":At"_s, Row.At}});
        Insert.Execute();
        Insert.Reset();
    }
    // A fourth row with only Phone set, bound through a positional parameter, so every other
    // column stays NULL.
    Database.Execute(u"INSERT INTO Items (Phone) VALUES (?1)"_s, {{u"?1"_s, u"4"_s}});

    const TDbRows Read = Database.Query(u"SELECT * FROM Items ORDER BY ID"_s);
    ASSERT_EQ(Read.Count(), 4);
    for (qsizetype I = 0; I < 3; ++I) {
        const auto &Row = Rows[I];
        EXPECT_EQ(Read.Value(I, u"Phone"_s).ToString(), Row.Phone);
        EXPECT_EQ(Read.Value(I, u"Count"_s).ToInteger(), Row.Count);
        EXPECT_EQ(Read.Value(I, u"Big"_s).ToInt64(), Row.Big);
        EXPECT_EQ(Read.Value(I, u"Amount"_s).ToDouble(), Row.Amount);
        EXPECT_EQ(Read.Value(I, u"Flag"_s).ToBool(), Row.Flag);
        EXPECT_EQ(Read.Value(I, u"Day"_s).ToDate(), Row.Day);
        EXPECT_EQ(Read.Value(I, u"At"_s).ToTime(), Row.At);
    }
    // SCOPED-style message streaming names the failing column, since the loop checks four columns
    // with one line.
    for (const QString &Column : {u"Count"_s, u"Flag"_s, u"Day"_s, u"At"_s})
        EXPECT_TRUE(Read.Value(3, Column).IsNull()) << Column.toStdString();
    // A NULL date reads as an invalid QDate instead of throwing.
    EXPECT_FALSE(Read.Value(3, u"Day"_s).ToDate().isValid());

    // Stored as text, dates and times still order and compare as dates and times.
    const TDbRows ByDay = Database.Query(u"SELECT Phone FROM Items WHERE Day IS NOT NULL ORDER BY Day"_s);
    // Only rows 1 to 3 have a Day, so the fourth row is left out.
    ASSERT_EQ(ByDay.Count(), 3);
    // Ordered by day, 2023-12-31 (Phone 2) comes first and 2024-10-01 (Phone 3) last.
    EXPECT_EQ(ByDay.Value(0, u"Phone"_s).ToString(), u"2"_s);
    EXPECT_EQ(ByDay.Value(2, u"Phone"_s).ToString(), u"3"_s);
    // Day >= 2024-01-01 keeps rows 1 and 3; At > 09:00 then keeps 09:05:07 and drops 00:00:00,
    // leaving a count of 1.
    EXPECT_EQ(Database
                  .QueryValue(u"SELECT count(*) FROM Items WHERE Day >= :From AND At > :At"_s,
                              {{u":From"_s, QDate(2024, 1, 1)}, {u":At"_s, QTime(9, 0)}})
                  .ToInteger(),
              1);
}

// Each case pairs a value with the column that must refuse it. '123456' is 6 characters, one too
// many; the six Cyrillic letters are 12 UTF-8 bytes but still fail as 6 characters. 2024-02-30
// does not exist, '12:30' lacks seconds, 2147483648 is one above the int maximum, and 2 is not a
// boolean.
TEST_F(DatabaseTest, RefusesValuesTheColumnTypeDoesNotAllow)
{
    TDatabase Database;
    Database.Create(Path());
    Database.CreateTable(EveryType());
    const struct
    {
        const char *Column;
        TDbValue Value;
        const char *Expected; // part of the error text
    } Cases[] = {
        {"Phone", u"123456"_s, "size of Phone"},
        {"Phone", u"абвгде"_s, "size of Phone"}, // characters, not bytes, are counted
        {"Day", u"2024-02-30"_s, "date format"},
        {"Day", u"31.12.2024"_s, "date format"},
        {"Day", u"вчера"_s, "date format"},
        {"Day", 20240101, "date format"},
        {"At", u"12:30"_s, "time format"},
        {"At", u"25:00:00"_s, "time format"},
        {"Flag", 2, "boolean Flag"},
        {"Count", u"много"_s, "integer Count"},
        {"Count", qint64(2147483648LL), "integer Count"},
        {"Big", 1.5, "integer Big"},
        {"Amount", u"x"_s, "number Amount"},
    };
    for (const auto &Case : Cases) {
        const QString Column = QString::fromLatin1(Case.Column);
        // Labels any failure with the column and the value being tried.
        SCOPED_TRACE(Column.toStdString() + " = " + Case.Value.ToString().toStdString());
        try {
            Database.Execute(u"INSERT INTO Items ("_s + Column + u") VALUES (:Value)"_s, {{u":Value"_s, Case.Value}});
            // ADD_FAILURE rather than FAIL, because FAIL returns from the test and would skip the
            // remaining cases.
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError &Error) {
            EXPECT_TRUE(Error.Message().contains(QString::fromUtf8(Case.Expected))) << Error.what();
            // A type or size refusal must not be reported as a duplicate.
            EXPECT_FALSE(Error.IsUniqueViolation());
        }
    }
    // No refused insert left a row behind.
    EXPECT_EQ(CountRows(Database, u"Items"_s), 0);

    // The largest allowed values go in.
    Database.Execute(u"INSERT INTO Items (Phone, Day, At) VALUES ('абвгд', '2024-02-29', '23:59:59')"_s);
    EXPECT_EQ(CountRows(Database, u"Items"_s), 1);
}

TEST_F(DatabaseTest, UniqueViolationIsRecognised)
{
    TDatabase Database;
    Database.Create(Path());
    Database.CreateTable(EveryType());
    // The second insert of '+7' clashes with the unique index idxPhone.
    Database.Execute(u"INSERT INTO Items (Phone) VALUES ('+7')"_s);
    try {
        Database.Execute(u"INSERT INTO Items (Phone) VALUES ('+7')"_s);
        FAIL() << "duplicate accepted";
    } catch (const EDatabaseError &Error) {
        EXPECT_TRUE(Error.IsUniqueViolation()) << Error.what();
        EXPECT_FALSE(Error.IsDateFormatError());
        // The person sees the engine's words; the statement is kept for the log only.
        EXPECT_FALSE(Error.Message().contains(u"INSERT"_s)) << Error.what();
        // Statement() returns the SQL text exactly as it was passed in.
        EXPECT_EQ(Error.Statement(), u"INSERT INTO Items (Phone) VALUES ('+7')"_s);
    }
    // The rejected duplicate left only the first row.
    EXPECT_EQ(CountRows(Database, u"Items"_s), 1);
}

TEST_F(DatabaseTest, ReadingAStoredTextThatIsNoDateFailsWithDateFormat)
{
    TDatabase Database;
    Database.Create(Path());
    // A column of an older file, without the checks.
    Database.Execute(u"CREATE TABLE Old (Day DATE, At TIME)"_s);
    Database.Execute(u"INSERT INTO Old VALUES ('1.2.2000', '7:05')"_s);
    // Query itself succeeds; the error appears only when a value is converted.
    const TDbRows Rows = Database.Query(u"SELECT Day, At FROM Old"_s);
    try {
        Rows.Value(0, u"Day"_s).ToDate();
        FAIL() << "no error";
    } catch (const EDatabaseError &Error) {
        EXPECT_TRUE(Error.IsDateFormatError()) << Error.what();
    }
    // '7:05' has a one-digit hour and no seconds, so ToTime refuses it.
    EXPECT_THROW(Rows.Value(0, u"At"_s).ToTime(), EDatabaseError);
}

TEST_F(DatabaseTest, ListsColumnsAndIndexesAsCreated)
{
    TDatabase Database;
    Database.Create(Path());
    const TTableDef Created = EveryType();
    Database.CreateTable(Created);
    const TTableDef Read = Database.ReadTableDef(u"Items"_s);
    // Columns and indexes read back from the file compare equal to the definition that created
    // them.
    EXPECT_EQ(Read.Columns, Created.Columns);
    EXPECT_EQ(Read.Indexes, Created.Indexes);
    // The lookup matches "items" to the table created as "Items".
    EXPECT_TRUE(Database.TableExists(u"items"_s));
    Database.DropTable(u"Items"_s);
    EXPECT_FALSE(Database.TableExists(u"Items"_s));
    EXPECT_THROW(Database.ReadTableDef(u"Items"_s), EDatabaseError);
}

TEST_F(DatabaseTest, RestructureKeepsRowsAndIndexesOrChangesNothing)
{
    TDatabase Database;
    Database.Create(Path());
    Database.CreateTable(EveryType());
    // Rows get IDs 1 to 3 with phones 111, 222 and 333; deleting ID 3 makes the highest ID ever
    // used differ from the highest one present.
    for (int I = 1; I <= 3; ++I)
        Database.Execute(u"INSERT INTO Items (Phone, Count, Day) VALUES (:Phone, :Count, :Day)"_s,
                         {{u":Phone"_s, QString::number(I * 111)}, {u":Count"_s, I}, {u":Day"_s, QDate(2020, 1, I)}});
    Database.Execute(u"DELETE FROM Items WHERE ID = 3"_s);

    TTableDef Changed = Database.ReadTableDef(u"Items"_s);
    Changed.RemoveColumn(u"Big"_s);
    Changed.AddColumn(u"Notes"_s, TColumnType::Text, 10);
    Database.RestructureTable(Changed);

    // The restructured table matches the edited definition: Big is gone and Notes is the last
    // column.
    EXPECT_EQ(Database.ReadTableDef(u"Items"_s), Changed);
    const TDbRows Rows = Database.Query(u"SELECT * FROM Items ORDER BY ID"_s);
    ASSERT_EQ(Rows.Count(), 2);
    EXPECT_EQ(Rows.Columns.last(), u"Notes"_s);
    EXPECT_FALSE(Rows.Columns.contains(u"Big"_s));
    EXPECT_EQ(Rows.Value(1, u"ID"_s).ToInteger(), 2);
    EXPECT_EQ(Rows.Value(1, u"Phone"_s).ToString(), u"222"_s);
    EXPECT_EQ(Rows.Value(1, u"Day"_s).ToDate(), QDate(2020, 1, 2));
    // Notes did not exist in the old rows, so it is NULL.
    EXPECT_TRUE(Rows.Value(1, u"Notes"_s).IsNull());
    // The unique index came back, and identities are not handed out twice.
    EXPECT_THROW(Database.Execute(u"INSERT INTO Items (Phone) VALUES ('111')"_s), EDatabaseError);
    Database.Execute(u"INSERT INTO Items (Phone) VALUES ('444')"_s);
    // The new row gets 4, not 3, so the deleted ID 3 is not reused and the sequence survived the
    // copy.
    EXPECT_EQ(Database.LastInsertId(), 4);

    // A definition the rows do not fit fails as a whole.
    TTableDef TooSmall = Changed;
    // Phone shrinks to 2 characters, but the rows hold 3-character phones (111, 222, 444).
    TooSmall.Columns[TooSmall.ColumnIndex(u"Phone"_s)].Size = 2;
    EXPECT_THROW(Database.RestructureTable(TooSmall), EDatabaseError);
    EXPECT_EQ(Database.ReadTableDef(u"Items"_s), Changed);
    EXPECT_EQ(CountRows(Database, u"Items"_s), 3);
    // The failed restructure left no transaction open.
    EXPECT_FALSE(Database.InTransaction());
}

// Guards nest: an inner guard that goes out of scope without Commit undoes only its own insert
// ('2'), a committed inner guard keeps '3' until the outer commit, and the uncommitted Dropped
// guard undoes '4'. Phones '1' and '3' remain.
TEST_F(DatabaseTest, TransactionGuardRollsBackUnlessCommittedAndNests)
{
    TDatabase Database;
    Database.Create(Path());
    Database.CreateTable(EveryType());
    {
        TDbTransaction Outer(Database);
        Database.Execute(u"INSERT INTO Items (Phone) VALUES ('1')"_s);
        {
            TDbTransaction Inner(Database);
            Database.Execute(u"INSERT INTO Items (Phone) VALUES ('2')"_s);
        } // rolled back alone
        {
            TDbTransaction Inner(Database);
            Database.Execute(u"INSERT INTO Items (Phone) VALUES ('3')"_s);
            Inner.Commit();
        }
        Outer.Commit();
    }
    {
        TDbTransaction Dropped(Database);
        Database.Execute(u"INSERT INTO Items (Phone) VALUES ('4')"_s);
    }
    const TDbRows Rows = Database.Query(u"SELECT Phone FROM Items ORDER BY Phone"_s);
    ASSERT_EQ(Rows.Count(), 2);
    EXPECT_EQ(Rows.Value(0, u"Phone"_s).ToString(), u"1"_s);
    EXPECT_EQ(Rows.Value(1, u"Phone"_s).ToString(), u"3"_s);
    EXPECT_FALSE(Database.InTransaction());
}

TEST_F(DatabaseTest, PasswordIsAskedUntilRight)
{
    {
        TDatabase Database;
        // A password with Cyrillic letters and both quote characters shows that such text survives
        // the trip into the engine.
        Database.Create(Path(), u"секрет 'x\""_s);
        Database.CreateTable(EveryType());
        Database.Execute(u"INSERT INTO Items (Phone) VALUES ('1')"_s);
    }
    // With a password set, the file does not begin with the plain header.
    EXPECT_FALSE(IsPlainFile(Path()));

    TDatabase Database;
    try {
        Database.Open(Path());
        FAIL() << "opened without a password";
    } catch (const EDatabaseError &Error) {
        EXPECT_TRUE(Error.IsNotADatabase()) << Error.what();
    }

    QList<TPasswordReason> Reasons;
    const QStringList Answers{u"wrong"_s, QString(), u"секрет 'x\""_s};
    // The callback answers in call order: it first gets Required (no password was given) and
    // answers "wrong", then gets Wrong and answers an empty string, then gets Wrong again and
    // answers the right password, so Reasons ends with three entries.
    Database.Open(Path(), QString(), [&](TPasswordReason Reason) {
        Reasons.append(Reason);
        return TPasswordAnswer{TPasswordAnswer::Retry, Answers.value(Reasons.size() - 1)};
    });
    // An empty answer after a wrong one is reported as Wrong, not as Required.
    EXPECT_EQ(Reasons, (QList{TPasswordReason::Required, TPasswordReason::Wrong, TPasswordReason::Wrong}));
    EXPECT_EQ(CountRows(Database, u"Items"_s), 1);
    EXPECT_EQ(Database.Password(), u"секрет 'x\""_s);
}

TEST_F(DatabaseTest, CancelledPasswordKeepsTheFileAndCreateNewDeletesIt)
{
    {
        TDatabase Database;
        Database.Create(Path(), u"pw"_s);
        Database.CreateTable(EveryType());
    }
    TDatabase Database;
    // A default-constructed answer ends the prompting: Open throws, the database stays closed and
    // the file is kept.
    EXPECT_THROW(Database.Open(Path(), u"bad"_s, [](TPasswordReason) { return TPasswordAnswer{}; }), EDatabaseError);
    EXPECT_FALSE(Database.IsOpen());
    ASSERT_TRUE(QFile::exists(Path()));
    Database.Open(Path(), u"pw"_s);
    EXPECT_TRUE(Database.TableExists(u"Items"_s));
    Database.Close();

    // A CreateNew answer still makes Open throw, but the old file and its -wal file are deleted.
    EXPECT_THROW(Database.Open(Path(), QString(),
                               [](TPasswordReason) {
                                   return TPasswordAnswer{TPasswordAnswer::CreateNew, {}};
                               }),
                 EDatabaseError);
    EXPECT_FALSE(QFile::exists(Path()));
    EXPECT_FALSE(QFile::exists(Path() + u"-wal"_s));
}

TEST_F(DatabaseTest, PasswordChangesKeepTheRows)
{
    TDatabase Database;
    Database.Create(Path());
    Database.CreateTable(EveryType());
    // The second row is inserted and then deleted, so IDs 1 and 2 are both used but only one row
    // is left.
    Database.Execute(u"INSERT INTO Items (Phone, Day) VALUES ('12345', '2024-05-06')"_s);
    Database.Execute(u"INSERT INTO Items (Phone) VALUES ('2')"_s);
    Database.Execute(u"DELETE FROM Items WHERE Phone = '2'"_s);

    const struct
    {
        const char *Step;
        QString Password;
    } Steps[] = {{"set", u"первый"_s}, {"replace", u"second"_s}, {"remove", QString()}, {"set again", u"3"_s}};
    QString Previous;
    for (const auto &Step : Steps) {
        SCOPED_TRACE(Step.Step);
        Database.ChangePassword(Step.Password);
        EXPECT_EQ(Database.Password(), Step.Password);
        EXPECT_EQ(Database.JournalMode(), u"wal"_s);
        Database.Close();
        // After Close the file is plain exactly when the password is empty, and no ".new" file is
        // left beside it.
        EXPECT_EQ(IsPlainFile(Path()), Step.Password.isEmpty());
        EXPECT_FALSE(QFile::exists(Path() + u".new"_s));
        if (Previous != Step.Password) {
            // The password from before the change no longer opens the file; on the first step that
            // is the empty one.
            EXPECT_THROW(Database.Open(Path(), Previous), EDatabaseError);
        }
        Database.Open(Path(), Step.Password);
        EXPECT_EQ(Database.QueryValue(u"SELECT Day FROM Items WHERE Phone = '12345'"_s).ToDate(), QDate(2024, 5, 6));
        EXPECT_EQ(CountRows(Database, u"Items"_s), 1);
        EXPECT_EQ(Database.ReadTableDef(u"Items"_s), EveryType());
        Previous = Step.Password;
    }
    // The sequence of identities survives as well.
    Database.Execute(u"INSERT INTO Items (Phone) VALUES ('3')"_s);
    // ID 2 was used before the changes, so 3 shows that the sequence was carried through every
    // change.
    EXPECT_EQ(Database.LastInsertId(), 3);
}

TEST_F(DatabaseTest, FailedPasswordChangeKeepsDatabaseAndPassword)
{
    TDatabase Database;
    Database.Create(Path(), u"old"_s);
    Database.CreateTable(EveryType());
    Database.Execute(u"INSERT INTO Items (Phone) VALUES ('1')"_s);
    // Something in the way of the new file: the change cannot be made.
    ASSERT_TRUE(QDir(FFolder.path()).mkpath(u"Pelicast.db.new/blocked"_s));
    EXPECT_THROW(Database.ChangePassword(u"new"_s), EDatabaseError);
    EXPECT_TRUE(Database.IsOpen());
    // After the failure the old password stays in effect, both in memory and for reopening the
    // file.
    EXPECT_EQ(Database.Password(), u"old"_s);
    EXPECT_EQ(CountRows(Database, u"Items"_s), 1);
    Database.Close();
    Database.Open(Path(), u"old"_s);
    EXPECT_EQ(CountRows(Database, u"Items"_s), 1);
}

TEST_F(DatabaseTest, RefusesASecondStatementInOneCall)
{
    TDatabase Database;
    Database.Create(Path());
    Database.CreateTable(EveryType());
    // Two statements in one call are refused before either of them runs: the table still exists
    // and holds no row.
    EXPECT_THROW(Database.Execute(u"INSERT INTO Items (Phone) VALUES ('1'); DROP TABLE Items"_s), EDatabaseError);
    EXPECT_TRUE(Database.TableExists(u"Items"_s));
    EXPECT_EQ(CountRows(Database, u"Items"_s), 0);
}

TEST_F(DatabaseTest, TwoConnectionsShareTheFile)
{
    TDatabase First;
    First.Create(Path(), u"pw"_s);
    First.CreateTable(EveryType());
    TDatabase Second;
    // A second connection opens the same file with the same password.
    Second.Open(Path(), u"pw"_s);

    First.Execute(u"INSERT INTO Items (Phone) VALUES ('1')"_s);
    EXPECT_EQ(CountRows(Second, u"Items"_s), 1);
    {
        // A writer does not block a reader of the other connection, who sees the last commit.
        TDbTransaction Writing(First);
        First.Execute(u"INSERT INTO Items (Phone) VALUES ('2')"_s);
        // With the write-ahead log, Second reads without waiting for First and still sees only the
        // last committed count.
        EXPECT_EQ(CountRows(Second, u"Items"_s), 1);
        Writing.Commit();
    }
    EXPECT_EQ(CountRows(Second, u"Items"_s), 2);
    Second.Execute(u"INSERT INTO Items (Phone) VALUES ('3')"_s);
    EXPECT_EQ(CountRows(First, u"Items"_s), 3);

    // The file cannot be replaced under another open connection: the change is refused, nothing lost.
    EXPECT_THROW(First.ChangePassword(u"new"_s), EDatabaseError);
    EXPECT_TRUE(First.IsOpen());
    EXPECT_EQ(First.Password(), u"pw"_s);
    EXPECT_EQ(CountRows(First, u"Items"_s), 3);
    Second.Execute(u"INSERT INTO Items (Phone) VALUES ('4')"_s);
    EXPECT_EQ(CountRows(First, u"Items"_s), 4);
}

} // namespace

// Doubles turn into text that reads back as the same number: 0.1 stays "0.1", large values use an
// exponent, and 1/3 reads back exactly.
TEST(DbValueTextTest, FractionsReadAsTypedAndSurviveTheRoundTrip)
{
    using namespace Qt::Literals::StringLiterals;
    EXPECT_EQ(TDbValue(0.1).ToString(), u"0.1"_s);
    EXPECT_EQ(TDbValue(3.5).ToString(), u"3.5"_s);
    EXPECT_EQ(TDbValue(1e20).ToString(), u"1e+20"_s);
    const double Third = 1.0 / 3.0;
    EXPECT_EQ(TDbValue(Third).ToString().toDouble(), Third);
}

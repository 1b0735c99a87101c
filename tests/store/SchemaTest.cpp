/*
 * Tests how OpenDatabase, ReadSchemaVersion and EnsureTables bring a database file to schema
 * version 5. OpenDatabase creates a missing file, or upgrades an older one after copying it to a
 * Pelicastbak backup with digits in its name beside it; EnsureTables then registers the default
 * groups when none exist. The fixture works in a fresh temporary folder at data/Pelicast.db.
 * CreateFirstVersionDatabase writes the version-1 shape in raw SQL: three group tables of three
 * rows each, plus a layout file per table. Upgrades are then judged by the rows, the group names,
 * the backup and whether the layout files are gone. The password tests drive OpenDatabase's
 * callback with Retry, Cancel and CreateNew answers.
 */
#include "store/Schema.h"

#include "store/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class SchemaTest : public ::testing::Test
{
protected:
    QString DatabaseFile() const { return FFolder.filePath(u"data/Pelicast.db"_s); }

    QStringList BackupFiles() const
    {
        // Backups are found by the name pattern alone, so the count of matches is the number of
        // backups that opens in this test have made.
        return QDir(FFolder.filePath(u"data"_s)).entryList({u"Pelicastbak*"_s}, QDir::Files);
    }

    // The (TableName, GroupName) rows of Tables in their order.
    static QList<QStringList> Groups(TDatabase &Database)
    {
        QList<QStringList> Result;
        // ORDER BY ID gives registration order, so the expected lists in the tests also pin down
        // which group was added first.
        const TDbRows Rows = Database.Query(u"SELECT TableName, GroupName FROM Tables ORDER BY ID"_s);
        for (qsizetype I = 0; I < Rows.Count(); ++I)
            Result.append({Rows.Value(I, u"TableName"_s).ToString(), Rows.Value(I, u"GroupName"_s).ToString()});
        return Result;
    }

    static QStringList ColumnNames(TDatabase &Database, const QString &Table)
    {
        QStringList Names;
        // ListColumns keeps the table's own column order, which the tests compare position by
        // position.
        for (const TColumnDef &Column : Database.ListColumns(Table))
            Names.append(Column.Name);
        return Names;
    }

    // A file named exactly like the table, in the same data folder. Upgrades are expected to
    // remove it and a current database to keep it. ASSERT_TRUE here only returns from this helper,
    // not from the test.
    void WriteLayoutFile(const QString &Table) const
    {
        QFile File(FFolder.filePath(u"data/"_s + Table));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("A - Phone\n");
    }

    // The first version's shape, as plain SQL: no System, no PacketID, group tables with DeliveredDate
    // and DeliveredTime and their columns in another order; Customers, one more group and a group that
    // is already called like the black list.
    void CreateFirstVersionDatabase(const QString &Password = QString()) const
    {
        TDatabase Database;
        Database.Create(DatabaseFile(), Password);
        // Raw SQL instead of TablesTableDef keeps this shape fixed whatever the current
        // definitions become. Table1 already holds the name the upgrade will want for the new
        // black-list group, and Table2 holds that name with " - 1".
        for (const char *Sql : {
                 "CREATE TABLE Tables (ID INTEGER PRIMARY KEY AUTOINCREMENT, GroupOrder INTEGER, "
                 "TableName VARCHAR(50) NOT NULL, GroupName VARCHAR(50) NOT NULL)",
                 "CREATE UNIQUE INDEX \"Tables.idxTableName\" ON Tables (TableName)",
                 "CREATE UNIQUE INDEX \"Tables.idxGroupName\" ON Tables (GroupName)",
                 "INSERT INTO Tables (TableName, GroupName) VALUES ('Customers', 'Клиенты')",
                 "INSERT INTO Tables (TableName, GroupName) VALUES ('Table1', 'Черный список')",
                 "INSERT INTO Tables (TableName, GroupName) VALUES ('Table2', 'Черный список - 1')",
                 "CREATE TABLE Filters (Name VARCHAR(500), Expression VARCHAR(500), HumanExpression VARCHAR(500))",
                 "CREATE TABLE Templates (Name VARCHAR(50), Template VARCHAR(3000))",
             }) {
            // The literals are narrow UTF-8 strings with Cyrillic text, so they must go through
            // fromUtf8 and not Latin-1.
            Database.Execute(QString::fromUtf8(Sql));
        }
        // Every group table gets the same version-1 column order: DeliveredDate third and
        // DeliveredTime in the middle, unlike the order of a new table.
        for (const QString &Table : {u"Customers"_s, u"Table1"_s, u"Table2"_s}) {
            Database.Execute(u"CREATE TABLE "_s + Table +
                             u" (ID INTEGER PRIMARY KEY AUTOINCREMENT, LName VARCHAR(50), Phone VARCHAR(20), "
                             u"DeliveredDate DATE, Birthday DATE, SentDate DATE, SentTime TIME, Sent INTEGER, "
                             u"Delivered BOOLEAN, DeliveredTime TIME, SendError VARCHAR(75), ComPort VARCHAR(6), "
                             u"FName VARCHAR(50), MName VARCHAR(50), Notes VARCHAR(500), Rest0 VARCHAR(50), "
                             u"Rest1 VARCHAR(50), Rest2 VARCHAR(50), Rest3 VARCHAR(50))"_s);
            // The index is named Table.idxPhone here. ExpectCurrentGroupTable expects ReadTableDef
            // to report it as plain idxPhone after the upgrade.
            Database.Execute(u"CREATE UNIQUE INDEX \""_s + Table + u".idxPhone\" ON "_s + Table + u" (Phone)"_s);
            for (int I = 1; I <= 3; ++I)
                Database.Execute(u"INSERT INTO "_s + Table +
                                     u" (LName, Phone, DeliveredDate, Birthday, Sent, Delivered) "
                                     u"VALUES (:LName, :Phone, '2010-01-01', :Birthday, 1, 1)"_s,
                                 {{u":LName"_s, QString(Table + u" Иванов "_s + QString::number(I))},
                                  {u":Phone"_s, QString(u"+7900000000"_s + QString::number(I))},
                                  {u":Birthday"_s, QDate(1980, 1, I)}});
            WriteLayoutFile(Table);
        }
    }

    // Checks the version-5 shape of a group table: both Delivered* columns dropped, MessageIds as
    // Text of size 100, ToSend as Boolean, and exactly one index, the unique idxPhone.
    static void ExpectCurrentGroupTable(TDatabase &Database, const QString &Table)
    {
        // The helper is called in a loop, so the trace names the table in any failure.
        SCOPED_TRACE(Table.toStdString());
        const TTableDef Def = Database.ReadTableDef(Table);
        EXPECT_FALSE(Def.HasColumn(u"DeliveredDate"_s));
        EXPECT_FALSE(Def.HasColumn(u"DeliveredTime"_s));
        ASSERT_TRUE(Def.HasColumn(u"MessageIds"_s));
        EXPECT_EQ(Def.Columns[Def.ColumnIndex(u"MessageIds"_s)], (TColumnDef{u"MessageIds"_s, TColumnType::Text, 100}));
        ASSERT_TRUE(Def.HasColumn(u"ToSend"_s));
        EXPECT_EQ(Def.Columns[Def.ColumnIndex(u"ToSend"_s)].Type, TColumnType::Boolean);
        EXPECT_EQ(Def.Indexes, (QList{TIndexDef{u"idxPhone"_s, {u"Phone"_s}, true}}));
    }

    // Deleted with the fixture, so each test starts with no database file.
    QTemporaryDir FFolder;
};

TEST_F(SchemaTest, MissingFileBecomesANewDatabase)
{
    TDatabase Database;
    int Asked = 0;
    // The comma expression counts the call and then returns a default answer. A count of zero
    // shows that a new file asks for no password.
    ASSERT_TRUE(OpenDatabase(
        Database, [&](TPasswordReason) { return ++Asked, TPasswordAnswer{}; }, DatabaseFile()));
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(ReadSchemaVersion(Database), 5);
    // OpenDatabase creates no groups. EnsureTables creates them and returns true because it had
    // to.
    EXPECT_FALSE(Database.TableExists(u"Customers"_s));
    EXPECT_TRUE(EnsureTables(Database));

    EXPECT_EQ(Groups(Database),
              (QList<QStringList>{{u"Customers"_s, u"Группа 1"_s}, {u"BlackList"_s, u"Черный список"_s}}));
    // Groups registered by EnsureTables leave GroupOrder and PacketID null.
    EXPECT_EQ(Database
                  .QueryValue(u"SELECT count(*) FROM Tables WHERE GroupOrder IS NOT NULL OR PacketID IS NOT "
                              u"NULL"_s)
                  .ToInteger(),
              0);
    // A new table's order differs from an upgraded one: MessageIds follows SentTime, ToSend
    // follows ComPort, and the name columns come after ComPort.
    EXPECT_EQ(ColumnNames(Database, u"Customers"_s),
              (QStringList{u"ID"_s, u"Phone"_s, u"Birthday"_s, u"SentDate"_s, u"SentTime"_s, u"MessageIds"_s, u"Sent"_s,
                           u"Delivered"_s, u"SendError"_s, u"ComPort"_s, u"ToSend"_s, u"LName"_s, u"FName"_s,
                           u"MName"_s, u"Notes"_s, u"Rest0"_s, u"Rest1"_s, u"Rest2"_s, u"Rest3"_s}));
    const TTableDef Customers = Database.ReadTableDef(u"Customers"_s);
    // The expected type and size of sampled columns. Size 0 stands for types that carry no length.
    const struct
    {
        const char *Column;
        TColumnType Type;
        int Size;
    } Types[] = {{"ID", TColumnType::AutoInc, 0},      {"Phone", TColumnType::Text, 20},
                 {"Birthday", TColumnType::Date, 0},   {"SentTime", TColumnType::Time, 0},
                 {"Sent", TColumnType::Integer, 0},    {"Delivered", TColumnType::Boolean, 0},
                 {"SendError", TColumnType::Text, 75}, {"ComPort", TColumnType::Text, 6},
                 {"Notes", TColumnType::Text, 500},    {"Rest3", TColumnType::Text, 50}};
    for (const auto &Type : Types) {
        // ColumnIndex is used unchecked, so every column listed in Types must exist in Customers.
        const TColumnDef &Column = Customers.Columns[Customers.ColumnIndex(QString::fromLatin1(Type.Column))];
        EXPECT_EQ(Column.Type, Type.Type) << Type.Column;
        EXPECT_EQ(Column.Size, Type.Size) << Type.Column;
    }
    EXPECT_EQ(Customers.Indexes, (QList{TIndexDef{u"idxPhone"_s, {u"Phone"_s}, true}}));
    EXPECT_EQ(ColumnNames(Database, u"BlackList"_s), (QStringList{u"ID"_s, u"Phone"_s, u"CreatedDate"_s, u"Reason"_s}));
    EXPECT_EQ(Database.ReadTableDef(u"BlackList"_s).Indexes, Customers.Indexes);
    // The service tables must match their current definitions field for field, not just by column
    // names.
    EXPECT_EQ(Database.ReadTableDef(u"Tables"_s), TablesTableDef());
    EXPECT_EQ(Database.ReadTableDef(u"Filters"_s), FiltersTableDef());
    EXPECT_EQ(Database.ReadTableDef(u"Templates"_s), TemplatesTableDef());

    // The first group's phone index is unique.
    Database.Execute(u"INSERT INTO Customers (Phone) VALUES ('+79001112233')"_s);
    // The second identical phone must raise EDatabaseError flagged as a unique violation; any
    // other error type fails the test.
    try {
        Database.Execute(u"INSERT INTO Customers (Phone) VALUES ('+79001112233')"_s);
        FAIL() << "duplicate phone accepted";
    } catch (const EDatabaseError &Error) {
        EXPECT_TRUE(Error.IsUniqueViolation()) << Error.what();
    }
}

TEST_F(SchemaTest, CurrentDatabaseOpensWithoutBackupOrChange)
{
    {
        // The inner scope closes this connection before the second open, so the second open sees a
        // finished file.
        TDatabase Database;
        ASSERT_TRUE(OpenDatabase(Database, {}, DatabaseFile()));
        EnsureTables(Database);
        Database.Execute(u"INSERT INTO Customers (Phone) VALUES ('1')"_s);
    }
    WriteLayoutFile(u"Customers"_s);
    TDatabase Database;
    ASSERT_TRUE(OpenDatabase(Database, {}, DatabaseFile()));
    // EnsureTables returns false once the groups are there. With no backup and the existing row
    // still counted, the open changed nothing.
    EXPECT_FALSE(EnsureTables(Database));
    EXPECT_TRUE(BackupFiles().isEmpty());
    // A current database keeps its layout file, unlike an upgraded one.
    EXPECT_TRUE(QFile::exists(ColumnLayoutFileName(Database, u"Customers"_s)));
    EXPECT_EQ(Groups(Database).size(), 2);
    EXPECT_EQ(Database.QueryValue(u"SELECT count(*) FROM Customers"_s).ToInteger(), 1);
}

TEST_F(SchemaTest, FirstVersionIsUpgradedWithBackupAndEveryRow)
{
    CreateFirstVersionDatabase();
    TDatabase Database;
    ASSERT_TRUE(OpenDatabase(Database, {}, DatabaseFile()));
    EXPECT_EQ(ReadSchemaVersion(Database), 5);
    // The upgrade itself registers BlackList, so EnsureTables has nothing to add.
    EXPECT_FALSE(EnsureTables(Database));

    const QStringList Backups = BackupFiles();
    // Exactly one backup per upgrade, named with digits only after the prefix.
    ASSERT_EQ(Backups.size(), 1);
    EXPECT_TRUE(QRegularExpression(u"^Pelicastbak\\d+$"_s).match(Backups.first()).hasMatch())
        << Backups.first().toStdString();
    {
        // The backup is the untouched version-1 file: with no System table it reads as version 1,
        // and it still has DeliveredDate and Table2's three rows.
        TDatabase Backup;
        Backup.Open(FFolder.filePath(u"data/"_s + Backups.first()));
        EXPECT_EQ(ReadSchemaVersion(Backup), 1);
        EXPECT_TRUE(Backup.ReadTableDef(u"Customers"_s).HasColumn(u"DeliveredDate"_s));
        EXPECT_EQ(Backup.QueryValue(u"SELECT count(*) FROM Table2"_s).ToInteger(), 3);
    }

    EXPECT_TRUE(Database.ReadTableDef(u"Tables"_s).HasColumn(u"PacketID"_s));
    // BlackList is appended last under the plain black-list name. Table1, which held that name,
    // gets the next free suffix, " - 2", because " - 1" already belongs to Table2.
    EXPECT_EQ(Groups(Database), (QList<QStringList>{{u"Customers"_s, u"Клиенты"_s},
                                                    {u"Table1"_s, u"Черный список - 2"_s},
                                                    {u"Table2"_s, u"Черный список - 1"_s},
                                                    {u"BlackList"_s, u"Черный список"_s}}));
    for (const QString &Table : {u"Customers"_s, u"Table1"_s, u"Table2"_s}) {
        ExpectCurrentGroupTable(Database, Table);
        // Upgrading removes each group's layout file.
        EXPECT_FALSE(QFile::exists(ColumnLayoutFileName(Database, Table))) << Table.toStdString();
        // Kept in its own order, rows and values intact.
        EXPECT_EQ(ColumnNames(Database, Table).mid(0, 3), (QStringList{u"ID"_s, u"LName"_s, u"Phone"_s}));
        const TDbRows Rows = Database.Query(u"SELECT * FROM "_s + Table + u" ORDER BY ID"_s);
        ASSERT_EQ(Rows.Count(), 3);
        for (qsizetype I = 0; I < 3; ++I) {
            EXPECT_EQ(Rows.Value(I, u"LName"_s).ToString(), Table + u" Иванов "_s + QString::number(I + 1));
            EXPECT_EQ(Rows.Value(I, u"Birthday"_s).ToDate(), QDate(1980, 1, int(I) + 1));
            EXPECT_EQ(Rows.Value(I, u"Sent"_s).ToInteger(), 1);
            EXPECT_TRUE(Rows.Value(I, u"Delivered"_s).ToBool());
            // ToSend is added as null on old rows, not as false.
            EXPECT_TRUE(Rows.Value(I, u"ToSend"_s).IsNull());
        }
    }
    EXPECT_EQ(ColumnNames(Database, u"BlackList"_s), (QStringList{u"ID"_s, u"Phone"_s, u"CreatedDate"_s, u"Reason"_s}));
    // No transaction is left open after the upgrade's table rebuilds.
    EXPECT_FALSE(Database.InTransaction());
}

TEST_F(SchemaTest, LaterOlderVersionsAreUpgradedToo)
{
    // Version 4: System present, PacketID present, MessageIds present, ToSend missing; the black list
    // registered already.
    {
        TDatabase Database;
        // Version 4 is built here from the current Tables definition, so PacketID already exists,
        // with version 4 written into System.
        Database.Create(DatabaseFile());
        Database.CreateTable(TablesTableDef());
        Database.Execute(u"INSERT INTO Tables (TableName, GroupName, PacketID) VALUES ('Customers', 'Г', '0')"_s);
        Database.Execute(u"INSERT INTO Tables (TableName, GroupName) VALUES ('BlackList', 'Черный список')"_s);
        Database.Execute(u"CREATE TABLE System (Version INTEGER)"_s);
        Database.Execute(u"INSERT INTO System VALUES (4)"_s);
        Database.Execute(u"CREATE TABLE Customers (ID INTEGER PRIMARY KEY AUTOINCREMENT, Phone VARCHAR(20), "
                         u"MessageIds VARCHAR(100), Sent INTEGER)"_s);
        Database.Execute(u"INSERT INTO Customers (Phone, MessageIds, Sent) VALUES ('+7', 'id-1', 2)"_s);
        Database.Execute(u"CREATE TABLE BlackList (ID INTEGER PRIMARY KEY AUTOINCREMENT, Phone VARCHAR(20), "
                         u"CreatedDate DATE, Reason VARCHAR(500))"_s);
        Database.Execute(u"INSERT INTO BlackList (Phone, Reason) VALUES ('+8', 'просил')"_s);
    }
    TDatabase Database;
    ASSERT_TRUE(OpenDatabase(Database, {}, DatabaseFile()));
    EXPECT_EQ(ReadSchemaVersion(Database), 5);
    // A version-4 file is backed up just like a version-1 one.
    EXPECT_EQ(BackupFiles().size(), 1);
    // BlackList is already registered, so the upgrade adds no second black-list group.
    EXPECT_EQ(Groups(Database).size(), 2);
    EXPECT_EQ(Database.QueryValue(u"SELECT MessageIds FROM Customers WHERE Phone = '+7'"_s).ToString(), u"id-1"_s);
    EXPECT_TRUE(Database.ReadTableDef(u"Customers"_s).HasColumn(u"ToSend"_s));
    // The black list got ToSend like every registered table, its row is kept.
    EXPECT_EQ(Database.QueryValue(u"SELECT Reason FROM BlackList"_s).ToString(), u"просил"_s);
}

TEST_F(SchemaTest, SchemaVersionReadsAsTheDesignSays)
{
    // The rules: no System table reads as 1; a System table with no row, a null or non-numeric
    // text reads as 0; numeric text reads as its number, so '7' gives 7 even above the current 5.
    TDatabase Database;
    Database.Create(DatabaseFile());
    EXPECT_EQ(ReadSchemaVersion(Database), 1);
    Database.Execute(u"CREATE TABLE System (Version VARCHAR(10))"_s);
    EXPECT_EQ(ReadSchemaVersion(Database), 0);
    Database.Execute(u"INSERT INTO System VALUES (NULL)"_s);
    EXPECT_EQ(ReadSchemaVersion(Database), 0);
    Database.Execute(u"UPDATE System SET Version = 'пять'"_s);
    EXPECT_EQ(ReadSchemaVersion(Database), 0);
    Database.Execute(u"UPDATE System SET Version = '7'"_s);
    EXPECT_EQ(ReadSchemaVersion(Database), 7);
}

TEST_F(SchemaTest, EncryptedDatabaseAsksForThePasswordAtStart)
{
    CreateFirstVersionDatabase(u"пароль"_s);
    TDatabase Database;
    int Asked = 0;
    // Answers.value(Asked++) hands out the two wrong passwords first and then the right one, each
    // as a Retry. value() would give an empty string past the end.
    const QStringList Answers{u"нет"_s, u"тоже нет"_s, u"пароль"_s};
    ASSERT_TRUE(OpenDatabase(
        Database,
        [&](TPasswordReason) {
            return TPasswordAnswer{TPasswordAnswer::Retry, Answers.value(Asked++)};
        },
        DatabaseFile()));
    // Exactly three calls: asking stops as soon as a password opens the file.
    EXPECT_EQ(Asked, 3);
    EXPECT_EQ(ReadSchemaVersion(Database), 5);
    // The backup is protected by the same password.
    const QStringList Backups = BackupFiles();
    ASSERT_EQ(Backups.size(), 1);
    TDatabase Backup;
    // Without the password the backup cannot be opened, which shows it is encrypted.
    EXPECT_THROW(Backup.Open(FFolder.filePath(u"data/"_s + Backups.first())), EDatabaseError);
    Backup.Open(FFolder.filePath(u"data/"_s + Backups.first()), u"пароль"_s);
    EXPECT_EQ(ReadSchemaVersion(Backup), 1);
}

TEST_F(SchemaTest, CancelledPasswordEndsAndCreateNewStartsEmpty)
{
    CreateFirstVersionDatabase(u"пароль"_s);
    {
        TDatabase Database;
        // A Cancel answer makes OpenDatabase fail and leaves the connection closed, with the
        // encrypted file still on disk.
        EXPECT_FALSE(OpenDatabase(
            Database,
            [](TPasswordReason) {
                return TPasswordAnswer{TPasswordAnswer::Cancel, {}};
            },
            DatabaseFile()));
        EXPECT_FALSE(Database.IsOpen());
        EXPECT_TRUE(QFile::exists(DatabaseFile()));
    }
    TDatabase Database;
    // CreateNew gives an empty database without a password at version 5. No backup is made, and
    // EnsureTables reports that it had to add the groups.
    ASSERT_TRUE(OpenDatabase(
        Database,
        [](TPasswordReason) {
            return TPasswordAnswer{TPasswordAnswer::CreateNew, {}};
        },
        DatabaseFile()));
    EXPECT_FALSE(Database.HasPassword());
    EXPECT_EQ(ReadSchemaVersion(Database), 5);
    EXPECT_TRUE(EnsureTables(Database));
    EXPECT_EQ(Groups(Database).size(), 2);
    EXPECT_TRUE(BackupFiles().isEmpty());
}

TEST_F(SchemaTest, UnreadableFileEndsWithoutTouchingIt)
{
    // The data folder is made here because this file is written directly, not through TDatabase.
    QDir().mkpath(FFolder.filePath(u"data"_s));
    QFile File(DatabaseFile());
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QByteArray(4096, 'x'));
    File.close();
    TDatabase Database;
    // 4096 'x' bytes are no database, so the open fails. The unchanged size shows the file was
    // neither overwritten nor truncated.
    EXPECT_FALSE(OpenDatabase(Database, {}, DatabaseFile()));
    EXPECT_EQ(QFileInfo(DatabaseFile()).size(), 4096);
}

} // namespace

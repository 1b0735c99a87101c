/*
 * Checks ImportFile, which reads a delimited text file or a converted workbook into the current
 * group. Without Append the group's table is rebuilt with columns typed by the file's values, and
 * its layout is saved again. With Append, rows go into the existing columns and values that do not
 * fit are reported. Phones are normalised with the request's country code, duplicates are counted
 * unless kept, and a summary box goes to the scripted interaction. A stop, a record that cannot be
 * read or a missing file leaves the table, its columns and its layout as they were.
 */
#include "store/ContactImport.h"

#include "ContactStoreFixture.h"
#include "ImportExportSupport.h"
#include "core/Phone.h"
#include "store/BulkInsert.h"
#include "store/ContactGroups.h"
#include "store/PhoneList.h"
#include "store/Spreadsheet.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class ContactImportTest : public ContactStoreTest
{
protected:
    void SetUp() override
    {
        ContactStoreTest::SetUp();
        FGroups.LoadGroupTabs();
    }

    QString File(const QByteArray &Data)
    {
        // FFiles numbers the files, so each call writes a new file in the test folder.
        const QString FileName = FFolder.filePath(u"import"_s + QString::number(++FFiles) + u".csv"_s);
        WriteBytes(FileName, Data);
        return FileName;
    }

    TImportRequest Request(const QString &FileName)
    {
        TImportRequest Request;
        Request.FileName = FileName;
        Request.PhoneCode = u"7"_s;
        return Request;
    }

    // The request with the header and the phone column as the preview guesses them.
    TImportRequest GuessedRequest(const QString &FileName)
    {
        TPhoneList List;
        List.Load(FileName);
        TImportRequest Guessed = Request(FileName);
        Guessed.Header = List.HeaderGuess();
        Guessed.PhoneColumn = List.PhoneItemIndex();
        return Guessed;
    }

    TImportResult Import(const TImportRequest &Request)
    {
        TImportResult Result;
        // Every import through this helper must succeed; ImportFile's result is checked here, not
        // by the callers.
        EXPECT_TRUE(ImportFile(FGroups, Request, &FInteraction, &Result));
        return Result;
    }

    QStringList Titles()
    {
        QStringList Result;
        for (const TGridColumn &Column : FGroups.Columns())
            Result.append(Column.Title);
        return Result;
    }

    // One column of the current group's rows in ID order.
    QStringList Column(const QString &Name)
    {
        const TDbRows Rows = FDatabase.Query(u"SELECT "_s + QuoteIdentifier(Name) + u" FROM "_s +
                                             QuoteIdentifier(FGroups.CurrentTableName()) + u" ORDER BY ID"_s);
        QStringList Result;
        for (const auto &Row : Rows.Rows)
            Result.append(Row.front().IsNull() ? u"<null>"_s : Row.front().ToString());
        return Result;
    }

    TColumnType TypeOf(const QString &Name)
    {
        const TTableDef Table = FDatabase.ReadTableDef(FGroups.CurrentTableName());
        const qsizetype Index = Table.ColumnIndex(Name);
        // A missing column reads as AutoInc, a type no imported column gets, so tests use it to
        // check that a column is absent.
        return Index < 0 ? TColumnType::AutoInc : Table.Columns[Index].Type;
    }

    TContactGroups FGroups{FDatabase};
    TScriptedInteraction FInteraction;
    int FFiles = 0;
};

TEST_F(ContactImportTest, HeaderFileReplacesTheGroupWithItsOwnColumns)
{
    AddContacts({u"+79000000001"_s});
    // UTF-8 with a byte-order mark and CRLF line ends; GuessedRequest must find the header in the
    // file itself.
    const QString FileName = File("\xEF\xBB\xBFТелефон;Имя\r\n89001234567;Иван\r\n89001234568;Пётр\r\n");
    const TImportRequest Import = GuessedRequest(FileName);
    ASSERT_TRUE(Import.Header);
    const TImportResult Result = this->Import(Import);
    EXPECT_TRUE(Result.TableReplaced);
    EXPECT_EQ(Result.Imported, 2);
    // The report is empty and no box is shown when nothing was skipped or dropped.
    EXPECT_EQ(Result.Report(), QString());
    EXPECT_TRUE(FInteraction.Boxes.isEmpty());

    // The old rows are gone; the phones carry the country code.
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79001234567"_s, u"+79001234568"_s}));
    EXPECT_EQ(Column(u"Field0"_s), (QStringList{u"Иван"_s, u"Пётр"_s}));
    const TTableDef Table = FDatabase.ReadTableDef(u"Customers"_s);
    // A text column of the file becomes Text with length 500.
    EXPECT_EQ(Table.Columns[Table.ColumnIndex(u"Field0"_s)], (TColumnDef{u"Field0"_s, TColumnType::Text, 500}));
    // The standard LName column is gone because the table was rebuilt with the file's columns
    // only.
    EXPECT_FALSE(Table.HasColumn(u"LName"_s));
    EXPECT_TRUE(IsPhoneIndexUnique(FDatabase, u"Customers"_s));
    // Titles are lettered in grid order: the phone, the file's columns, then the status columns.
    EXPECT_EQ(Titles(),
              (QStringList{u"Код"_s, u"A - Телефон"_s, u"B - Имя"_s, u"C - Доставлено"_s, u"D - Дата отправки"_s,
                           u"E - Время отправки"_s, u"F - Отправлено частей"_s, u"G - Ошибка отправки"_s}));
    // The views are the new table's, and the grid columns are what the layout file now holds.
    EXPECT_EQ(FGroups.tblCustomersGrid().RecordCount(), 2);
    EXPECT_TRUE(FGroups.tblCustomersGrid().HasField(u"Field0"_s));
    TGridColumns Saved;
    ASSERT_TRUE(LoadColumnLayout(FDatabase, u"Customers"_s, FGroups.tblCustomersGrid().FieldNames(), Saved));
    EXPECT_EQ(Saved, FGroups.Columns());
}

TEST_F(ContactImportTest, FileColumnsAreTypedByTheirValues)
{
    // Columns: phone, birthday, then a float, a text (12, abc), a text (12 and a date), 11-digit numbers,
    // 10-digit numbers, dates and a quoted text with the separator and a line break in it.
    const QString FileName = File("8 900 123-45-67;01.02.1990;12;12;12;79001234567;9001234567;01.02.1990;\"a;b\"\n"
                                  "89001234568;;3,5;abc;01.02.1990;79001234568;9001234568;31.12.2001;\"c\nd\"\n"
                                  "89001234569;1.2.1980;7;;;;;;\n");
    TImportRequest Import = Request(FileName);
    // Column 1 goes to Birthday, so the remaining columns become Field0 onward.
    Import.BirthdayColumn = 1;
    const TImportResult Result = this->Import(Import);
    EXPECT_EQ(Result.Imported, 3);
    EXPECT_FALSE(Result.NotAllData);
    EXPECT_EQ(TypeOf(u"Field0"_s), TColumnType::Float);
    EXPECT_EQ(TypeOf(u"Field1"_s), TColumnType::Text);
    EXPECT_EQ(TypeOf(u"Field2"_s), TColumnType::Text);
    EXPECT_EQ(TypeOf(u"Field3"_s), TColumnType::Text);
    EXPECT_EQ(TypeOf(u"Field4"_s), TColumnType::BigInt);
    EXPECT_EQ(TypeOf(u"Field5"_s), TColumnType::Date);
    EXPECT_EQ(TypeOf(u"Field6"_s), TColumnType::Text);
    EXPECT_EQ(TypeOf(u"Field7"_s), TColumnType::AutoInc); // no such column
    // "8 900 123-45-67" becomes +79001234567, like the plain spellings.
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79001234567"_s, u"+79001234568"_s, u"+79001234569"_s}));
    // 1.2.1980, with a one-digit day and month, is still read as a date, and the empty cell stays
    // NULL.
    EXPECT_EQ(Column(u"Birthday"_s), (QStringList{u"1990-02-01"_s, u"<null>"_s, u"1980-02-01"_s}));
    // 3,5 is stored as 3.5, and 12 and 7 have no fraction.
    EXPECT_EQ(Column(u"Field0"_s), (QStringList{u"12"_s, u"3.5"_s, u"7"_s}));
    EXPECT_EQ(Column(u"Field3"_s), (QStringList{u"79001234567"_s, u"79001234568"_s, u"<null>"_s}));
    EXPECT_EQ(Column(u"Field4"_s), (QStringList{u"9001234567"_s, u"9001234568"_s, u"<null>"_s}));
    EXPECT_EQ(Column(u"Field5"_s), (QStringList{u"1990-02-01"_s, u"2001-12-31"_s, u"<null>"_s}));
    // The line break inside the quoted field is stored as a space.
    EXPECT_EQ(Column(u"Field6"_s), (QStringList{u"a;b"_s, u"c d"_s, u"<null>"_s}));
    // Without a header the columns are "Поле 1", "Поле 2", ... after the birthday.
    const QStringList Titles = this->Titles();
    EXPECT_EQ(Titles.mid(1, 4),
              (QStringList{u"A - Телефон"_s, u"B - День рождения"_s, u"C - Поле 1"_s, u"D - Поле 2"_s}));
}

TEST_F(ContactImportTest, DuplicatePhonesAreCountedUnlessKept)
{
    // The empty and blank lines are skipped without being counted. The first and fourth lines
    // spell the same phone, so Иван is kept and Ваня is counted as a duplicate.
    const QByteArray Text = "8 900 123-45-67;Иван\n\n   \n+79001234567;Ваня\n89001234568;Пётр\n";
    const TImportResult Unique = Import(Request(File(Text)));
    EXPECT_EQ(Unique.Imported, 2);
    EXPECT_EQ(Unique.Duplicates, 1);
    EXPECT_EQ(Column(u"Field0"_s), (QStringList{u"Иван"_s, u"Пётр"_s}));
    // One information box gives the duplicate count.
    ASSERT_EQ(FInteraction.Boxes.size(), 1);
    EXPECT_EQ(FInteraction.Boxes[0].Text, u"Не импортировано дублирующихся номеров: 1."_s);
    EXPECT_EQ(FInteraction.Boxes[0].Title, u"Информация"_s);
    EXPECT_EQ(FInteraction.Boxes[0].Icon, TMsgIcon::Information);

    TImportRequest Keep = Request(File(Text));
    Keep.KeepDuplicates = true;
    const TImportResult Kept = Import(Keep);
    EXPECT_EQ(Kept.Imported, 3);
    EXPECT_EQ(Kept.Duplicates, 0);
    // Keeping duplicates rebuilds the table with a phone index that is not unique.
    EXPECT_FALSE(IsPhoneIndexUnique(FDatabase, u"Customers"_s));
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79001234567"_s, u"+79001234567"_s, u"+79001234568"_s}));
    // The second import adds no box because nothing was skipped.
    EXPECT_EQ(FInteraction.Boxes.size(), 1);
}

TEST_F(ContactImportTest, AppendToTheStandardLayoutReportsTheColumnsItLacks)
{
    AddContacts({u"+79000000001"_s});
    ASSERT_TRUE(TableHasRows(FDatabase, u"Customers"_s));
    // Three lines: a new contact with a birthday, a phone already in the group, and a phone with
    // nothing else. The standard layout has no column for the third field.
    TImportRequest Import = Request(File("89001234567;01.02.1990;Иван\n+79000000001;;Дубль\n89001234568;;\n"));
    Import.Append = true;
    Import.BirthdayColumn = 1;
    const TImportResult Result = this->Import(Import);
    EXPECT_FALSE(Result.TableReplaced);
    EXPECT_EQ(Result.Imported, 2);
    EXPECT_EQ(Result.Duplicates, 1);
    EXPECT_TRUE(Result.NotAllData);
    EXPECT_TRUE(FDatabase.ReadTableDef(u"Customers"_s).HasColumn(u"LName"_s));
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79000000001"_s, u"+79001234567"_s, u"+79001234568"_s}));
    EXPECT_EQ(Column(u"Birthday"_s), (QStringList{u"<null>"_s, u"1990-02-01"_s, u"<null>"_s}));
    EXPECT_EQ(FGroups.tblCustomersGrid().RecordCount(), 3);
    ASSERT_EQ(FInteraction.Boxes.size(), 1);
    // The two parts of the report are separated by a blank line, that is, two CRLFs.
    EXPECT_EQ(FInteraction.Boxes[0].Text,
              u"Не импортировано дублирующихся номеров: 1.\r\n\r\nНе все данные были импортированы, так как некоторые "
              u"значения не соответствуют формату колонок или соответствующие им колонки не найдены."_s);
}

TEST_F(ContactImportTest, AppendIntoImportedColumnsConvertsByTheirTypes)
{
    // The first import, without Append, sets the types: 12 gives BigInt, the date gives Date and x
    // gives Text.
    Import(Request(File("89001234567;12;01.02.1990;x\n")));
    ASSERT_EQ(TypeOf(u"Field0"_s), TColumnType::BigInt);
    ASSERT_EQ(TypeOf(u"Field1"_s), TColumnType::Date);
    // " 13 " is trimmed to 13, while abc and the impossible date 31.02.1991 become NULL. That sets
    // NotAllData, but both rows are still imported.
    TImportRequest Append = Request(File("89001234568; 13 ;02.03.1991;y\n89001234569;abc;31.02.1991;z\n"));
    Append.Append = true;
    const TImportResult Result = Import(Append);
    EXPECT_EQ(Result.Imported, 2);
    EXPECT_TRUE(Result.NotAllData);
    EXPECT_EQ(Column(u"Field0"_s), (QStringList{u"12"_s, u"13"_s, u"<null>"_s}));
    EXPECT_EQ(Column(u"Field1"_s), (QStringList{u"1990-02-01"_s, u"1991-03-02"_s, u"<null>"_s}));
    EXPECT_EQ(Column(u"Field2"_s), (QStringList{u"x"_s, u"y"_s, u"z"_s}));
}

TEST_F(ContactImportTest, BlackListRowsGetTodayAndTheirReason)
{
    // The black list is the last tab.
    FGroups.OpenGroup(int(FGroups.Tabs().size()) - 1);
    ASSERT_TRUE(FGroups.IsBlackListCurrent());
    // Comma-separated with a header. ReasonColumn 1 sends Причина to Reason, and Прочее has no
    // place among the black list's four columns.
    TImportRequest Import = Request(File("Телефон,Причина,Прочее\n89001234567,Жалоба,x\n89001234568,,y\n"));
    Import.Header = true;
    Import.ReasonColumn = 1;
    const TImportResult Result = this->Import(Import);
    EXPECT_EQ(Result.Imported, 2);
    EXPECT_FALSE(Result.NotAllData);
    const QString Today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    // CreatedDate is filled with the import's date, not read from the file.
    EXPECT_EQ(Column(u"CreatedDate"_s), (QStringList{Today, Today}));
    EXPECT_EQ(Column(u"Reason"_s), (QStringList{u"Жалоба"_s, u"<null>"_s}));
    EXPECT_EQ(FDatabase.ReadTableDef(u"BlackList"_s).Columns.size(), 4);
    EXPECT_EQ(Titles(), (QStringList{u"Код"_s, u"A - Телефон"_s, u"B - Дата добавления"_s, u"C - Причина"_s}));
}

TEST_F(ContactImportTest, UnreadableOrEmptyFilesChangeNothing)
{
    AddContacts({u"+79000000001"_s});
    TImportResult Result;
    // A missing file returns false, while a file of blank lines and a file with only a header
    // return true and import nothing.
    EXPECT_FALSE(ImportFile(FGroups, Request(FFolder.filePath(u"missing.csv"_s)), &FInteraction, &Result));
    EXPECT_TRUE(ImportFile(FGroups, Request(File("\n  \n\r\n")), &FInteraction, &Result));
    TImportRequest HeaderOnly = Request(File("Телефон;Имя\n\n"));
    HeaderOnly.Header = true;
    EXPECT_TRUE(ImportFile(FGroups, HeaderOnly, &FInteraction, &Result));
    EXPECT_FALSE(Result.TableReplaced);
    EXPECT_EQ(Column(u"Phone"_s), QStringList{u"+79000000001"_s});
    EXPECT_TRUE(FDatabase.ReadTableDef(u"Customers"_s).HasColumn(u"LName"_s));
    // None of the three attempts shows a box.
    EXPECT_TRUE(FInteraction.Boxes.isEmpty());
}

TEST_F(ContactImportTest, PhonesAreNormalisedAsEverywhereElse)
{
    const QStringList Spellings = {u"8 (900) 123-45-67"_s,
                                   u"tel. +7 900 1234568"_s,
                                   u"+380 44 123 45 67"_s,
                                   u"900 12"_s,
                                   u"8-800"_s,
                                   u"+"_s,
                                   u"79001234569"_s,
                                   u"89 001234570"_s,
                                   u"abc"_s,
                                   u"1234567"_s,
                                   u"12345678"_s,
                                   u"+1"_s};
    // The same spellings are imported with code 7 and with no code. Each row's expected phone is
    // what NormalizePhone gives for that code, and an empty result is stored as NULL.
    for (const QString &Code : {u"7"_s, QString()}) {
        QByteArray Text;
        // Each line carries its index as a second field, so a spelling that gives no phone still
        // makes a row.
        for (int I = 0; I < Spellings.size(); ++I)
            Text += Spellings[I].toUtf8() + ";" + QByteArray::number(I) + "\n";
        TImportRequest Import = Request(File(Text));
        Import.PhoneCode = Code;
        // KeepDuplicates keeps rows whose phones normalise alike, so the column has one entry per
        // spelling, in file order.
        Import.KeepDuplicates = true;
        this->Import(Import);
        QStringList Expected;
        for (const QString &Spelling : Spellings) {
            const QString Phone = NormalizePhone(Spelling, Code);
            Expected.append(Phone.isEmpty() ? u"<null>"_s : Phone);
        }
        EXPECT_EQ(Column(u"Phone"_s), Expected) << Code.toStdString();
    }
}

TEST_F(ContactImportTest, BulkInsertGivesEveryRowItsOwnOutcome)
{
    // Rows are written many to a statement; a statement with a duplicate or a refused value is replayed row by
    // row, so the outcomes still come one per row, in order, and every good row of it is kept.
    QList<std::pair<int, TBulkInsert::TOutcome>> Outcomes;
    QStringList Expected;
    {
        TDbTransaction Transaction(FDatabase);
        TBulkInsert Insert(FDatabase, u"Customers"_s, {u"Phone"_s, u"Birthday"_s, u"Sent"_s},
                           [&](int Tag, TBulkInsert::TOutcome Outcome) {
                               Outcomes.append({Tag, Outcome});
                           });
        for (int I = 0; I < 200; ++I) {
            // Rows 70 and 199 reuse the phone of row 10, so the unique phone index refuses them.
            const QString Phone = u"+7900"_s + QString::number(1000000 + (I == 70 || I == 199 ? 10 : I));
            // Row 100 gets a birthday that is no date, and every third row gets a NULL Sent.
            std::vector<TDbValue> Row = {Phone, I == 100 ? TDbValue(u"not a date"_s) : TDbValue(u"1990-02-01"_s),
                                         I % 3 == 0 ? TDbValue() : TDbValue(qint64(I))};
            if (I != 70 && I != 100 && I != 199)
                Expected.append(Phone);
            Insert.Add(Row, I);
            EXPECT_TRUE(Row[0].IsNull()); // taken over
        }
        // Flush writes the rows still held, the last of them the duplicate row 199, before the
        // commit.
        Insert.Flush();
        Transaction.Commit();
    }
    ASSERT_EQ(Outcomes.size(), 200);
    for (int I = 0; I < 200; ++I) {
        // Outcomes come in tag order, including those of rows replayed one by one.
        EXPECT_EQ(Outcomes[I].first, I);
        const TBulkInsert::TOutcome Want = I == 70 || I == 199 ? TBulkInsert::TOutcome::Duplicate
                                           : I == 100          ? TBulkInsert::TOutcome::Rejected
                                                               : TBulkInsert::TOutcome::Inserted;
        EXPECT_EQ(Outcomes[I].second, Want) << I;
    }
    EXPECT_EQ(Column(u"Phone"_s), Expected);
    // Row 5 keeps its Sent of 5, and row 6, a multiple of 3, has NULL.
    EXPECT_EQ(FDatabase.QueryValue(u"SELECT Sent FROM Customers WHERE Phone = '+79001000005'"_s), TDbValue(qint64(5)));
    EXPECT_TRUE(FDatabase.QueryValue(u"SELECT Sent FROM Customers WHERE Phone = '+79001000006'"_s).IsNull());
}

TEST_F(ContactImportTest, LargeFileCountsDuplicatesAcrossStatements)
{
    QByteArray Text = "Телефон;Имя\n";
    for (int I = 0; I < 300; ++I)
        Text += "8900" + QByteArray::number(1000000 + I % 250) + ";Имя " + QByteArray::number(I) + "\n";
    TImportRequest Import = Request(File(Text));
    Import.Header = true;
    const TImportResult Result = this->Import(Import);
    // The repeats come 250 lines after their first lines, yet each is still counted as a duplicate
    // and left out.
    EXPECT_EQ(Result.Imported, 250);
    EXPECT_EQ(Result.Duplicates, 50);
    EXPECT_FALSE(Result.NotAllData);
    const QStringList Names = Column(u"Field0"_s);
    ASSERT_EQ(Names.size(), 250);
    EXPECT_EQ(Names.front(), u"Имя 0"_s);
    // The first line of each phone is the one kept, so the last name is Имя 249 and not one of the
    // later repeats.
    EXPECT_EQ(Names.back(), u"Имя 249"_s);
}

// The stop flag is read between batches: whichever batch it comes in, of the typing pass or of the writing one,
// the table is as it was before (its rows, columns and layout file), and the progress told before went up to the
// file's lines, read twice in replace mode.
TEST_F(ContactImportTest, StoppedImportLeavesTheTableAsItWas)
{
    AddContacts({u"+79000000001"_s});
    // Refresh makes the grid count the added contact before the imports start.
    FGroups.tblCustomersGrid().Refresh();
    QByteArray Text;
    for (int I = 0; I < 20000; ++I)
        Text += "8900" + QByteArray::number(1000000 + I) + ";Имя " + QByteArray::number(I) + "\n";
    const QString FileName = File(Text);
    // Replace mode's sixth batch is in its writing pass; an append has five batches in all.
    for (const bool Append : {false, true}) {
        // Replace mode stops at the first, third and sixth progress report, and append at the
        // first and fourth.
        for (const int StopAt : Append ? std::vector<int>{1, 4} : std::vector<int>{1, 3, 6}) {
            SCOPED_TRACE((Append ? "append, stop at " : "replace, stop at ") + std::to_string(StopAt));
            std::atomic<bool> Stop = false;
            QList<qint64> Done;
            qint64 Total = 0;
            TImportControl Control;
            Control.Stop = &Stop;
            // Progress gets the line reached and the total line count. The stop is set inside the
            // callback on its StopAt-th call, so the flag is read before the next batch.
            Control.Progress = [&](qint64 Line, qint64 Lines) {
                Done.append(Line);
                Total = Lines;
                if (Done.size() == StopAt)
                    Stop = true;
            };
            TImportRequest Import = Request(FileName);
            Import.Append = Append;
            TImportResult Result;
            EXPECT_TRUE(ImportFile(FGroups, Import, &FInteraction, &Result, Control));
            if (!Append && StopAt == 6) {
                // The writing pass had not reached its sixth batch: replace mode reads the file twice.
                EXPECT_EQ(Total, 40000);
            }
            EXPECT_TRUE(Result.Stopped);
            EXPECT_FALSE(Result.TableReplaced);
            EXPECT_EQ(Result.Imported, 0);
            // No progress is reported after the stop.
            EXPECT_EQ(Done.size(), StopAt);
            EXPECT_TRUE(std::is_sorted(Done.cbegin(), Done.cend()));
            // The added contact, the LName column and the absent Field0 show the table untouched
            // in either mode.
            EXPECT_EQ(Column(u"Phone"_s), QStringList{u"+79000000001"_s});
            EXPECT_TRUE(FDatabase.ReadTableDef(u"Customers"_s).HasColumn(u"LName"_s));
            EXPECT_FALSE(FDatabase.ReadTableDef(u"Customers"_s).HasColumn(u"Field0"_s));
            // The views were left alone and still read the table.
            EXPECT_EQ(FGroups.tblCustomersGrid().RecordCount(), 1);
            FGroups.tblCustomersGrid().Refresh();
            EXPECT_EQ(FGroups.tblCustomersGrid().RecordCount(), 1);
            EXPECT_TRUE(FInteraction.Boxes.isEmpty());
        }
    }
    // Without a stop the same import runs to its end, telling the progress all the way.
    QList<qint64> Done;
    TImportControl Control;
    Control.Progress = [&](qint64 Line, qint64) { Done.append(Line); };
    TImportResult Result;
    EXPECT_TRUE(ImportFile(FGroups, Request(FileName), &FInteraction, &Result, Control));
    EXPECT_EQ(Result.Imported, 20000);
    EXPECT_GE(Done.size(), 8);
    // At least eight reports, and a last line past 20000, because replace mode counts both of its
    // passes.
    EXPECT_GT(Done.back(), 20000);
}

TEST_F(ContactImportTest, ValuesTooLongForTheirColumnAreReportedNotLost)
{
    // A phone longer than its column: the row is imported without it and the report says so.
    const QString Long = QString(25, u'9');
    // The first phone has 25 digits, more than the Phone column holds.
    const TImportResult Result = Import(Request(File((Long + u";Иван\n89001234567;Пётр\n"_s).toUtf8())));
    EXPECT_EQ(Result.Imported, 2);
    EXPECT_TRUE(Result.NotAllData);
    // The long phone is stored as NULL while its Field0 value, Иван, is kept.
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"<null>"_s, u"+79001234567"_s}));
    EXPECT_EQ(Column(u"Field0"_s), (QStringList{u"Иван"_s, u"Пётр"_s}));
}

} // namespace

// Phones a spreadsheet saved as numbers are imported as the numbers they denote; one that is no whole
// number gets no phone rather than a stranger's.
TEST_F(ContactImportTest, PhonesInASpreadsheetsNumberFormKeepTheirDigits)
{
    // The four spellings are an exponent with a dot, one with a decimal comma and a plus sign, a
    // whole number ending in .0, and 79001234570.12, which is no whole number.
    TImportRequest Import = Request(File("7.9001234570E10;Анна\n7,9001234571E+10;Лев\n79001234572.0;Пётр\n"
                                         "7.900123457012E10;Ира\n"));
    // KeepDuplicates keeps every row, so the column lists one entry per line.
    Import.KeepDuplicates = true;
    this->Import(Import);
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79001234570"_s, u"+79001234571"_s, u"+79001234572"_s, u"<null>"_s}));
}

// "Unicode text" as spreadsheets save it: UTF-16 with its byte-order mark, fields separated by tabs.
TEST_F(ContactImportTest, TabSeparatedUnicodeTextKeepsItsColumns)
{
    const QString Text = u"Телефон\tИмя\r\n89001234567\tИванов, Пётр\r\n89001234568\tАнна\r\n"_s;
    QByteArray Bytes("\xFF\xFE");
    // The string's UTF-16 code units are copied as they lie in memory, two bytes each, after the
    // byte-order mark.
    Bytes.append(reinterpret_cast<const char *>(Text.utf16()), Text.size() * 2);
    const QString FileName = File(Bytes);
    const TImportRequest Import = GuessedRequest(FileName);
    ASSERT_TRUE(Import.Header);
    this->Import(Import);
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79001234567"_s, u"+79001234568"_s}));
    // The comma in "Иванов, Пётр" stays inside the field because tabs separate the fields.
    EXPECT_EQ(Column(u"Field0"_s), (QStringList{u"Иванов, Пётр"_s, u"Анна"_s}));
}

// A title row above the column names and a client number before the phone: the import takes the columns and
// the records the preview shows.
TEST_F(ContactImportTest, TitleRowAndPhoneTitleAreReadAsThePreviewReadsThem)
{
    // The first line is a title, the second holds the column names, and a blank line sits between
    // the two contacts.
    const QString FileName = File("Клиенты магазина;;\r\nНомер клиента;Имя;Телефон\r\n12345;Иван;89001234567\r\n"
                                  "\r\n12346;Пётр;8 900 123-45-68\r\n");
    TPhoneList List;
    List.Load(FileName);
    const TImportRequest Import = GuessedRequest(FileName);
    ASSERT_TRUE(Import.Header);
    // The guess finds the phone in the third column, index 2.
    ASSERT_EQ(Import.PhoneColumn, 2);
    const TImportResult Result = this->Import(Import);
    EXPECT_EQ(Result.Imported, 2);
    EXPECT_FALSE(Result.NotAllData);
    // The phone comes first in the layout, and the other columns follow in file order.
    EXPECT_EQ(Titles().mid(1, 3), (QStringList{u"A - Телефон"_s, u"B - Номер клиента"_s, u"C - Имя"_s}));
    QList<QStringList> Imported;
    const QStringList Phones = Column(u"Phone"_s);
    const QStringList Numbers = Column(u"Field0"_s);
    const QStringList Names = Column(u"Field1"_s);
    // Each row is rebuilt in file order (number, name, phone) to compare with the preview, which
    // keeps that order.
    for (qsizetype I = 0; I < Phones.size(); ++I)
        Imported.append({Numbers[I], Names[I], Phones[I]});
    QList<QStringList> Preview = List.PreviewRows(true, Import.PhoneColumn, u"7"_s);
    Preview.removeAll(QStringList{QString()}); // the blank line, which the import skips
    EXPECT_EQ(Imported, Preview);
    EXPECT_EQ(Imported, (QList<QStringList>{{u"12345"_s, u"Иван"_s, u"+79001234567"_s},
                                            {u"12346"_s, u"Пётр"_s, u"+79001234568"_s}}));
}

// A record the reader cannot take (a quoted field that closes past the size limit) stops the import with its
// message, and the group keeps its rows and its columns in either mode.
TEST_F(ContactImportTest, RecordThatCannotBeReadChangesNothing)
{
    AddContacts({u"+79000000001"_s});
    // One quoted field of MaxRecordSize line breaks, opened in the second record, is over the
    // reader's limit.
    const QString FileName =
        File("89001234567;Иван\n89001234568;\"" + QByteArray(MaxRecordSize, '\n') + "\";Пётр\n89001234569;Лев\n");
    for (const bool Append : {true, false}) {
        TImportRequest Import = Request(FileName);
        Import.Append = Append;
        try {
            ImportFile(FGroups, Import, &FInteraction);
            ADD_FAILURE() << "no error";
        } catch (const EImportError &Error) {
            // The message names record 2, the one holding the long field.
            EXPECT_EQ(Error.Message(), EImportError::LongRecordMessage(2));
        }
        EXPECT_EQ(Column(u"Phone"_s), QStringList{u"+79000000001"_s});
        EXPECT_TRUE(FDatabase.ReadTableDef(u"Customers"_s).HasColumn(u"LName"_s));
    }
}

// Python's csv module, an independent writer, quotes a note of twelve lines; the preview and the import read
// it as one field.
TEST_F(ContactImportTest, MultiLineFieldWrittenByPythonsCsvIsOneField)
{
    if (QStandardPaths::findExecutable(u"python3"_s).isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString FileName = FFolder.filePath(u"python.csv"_s);
    QProcess Python;
    Python.start(u"python3"_s, {u"-c"_s,
                                u"import csv, sys\n"
                                u"note = '\\n'.join('строка %d; \"ок\", да' % i for i in range(1, 13))\n"
                                u"with open(sys.argv[1], 'w', newline='', encoding='utf-8-sig') as f:\n"
                                u"    w = csv.writer(f, delimiter=';')\n"
                                u"    w.writerow(['Телефон', 'Заметка', 'Имя'])\n"
                                u"    w.writerow(['89001234567', note, 'Иван'])\n"
                                u"    w.writerow(['89001234568', 'коротко', 'Пётр'])\n"_s,
                                FileName});
    ASSERT_TRUE(Python.waitForFinished(30000));
    ASSERT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
    // The note's twelve lines give 11 line breaks inside the field, plus one line end for each of
    // the 3 rows.
    ASSERT_EQ(ReadBytes(FileName).count('\n'), 11 + 3);

    QStringList Note;
    for (int I = 1; I <= 12; ++I)
        Note.append(u"строка "_s + QString::number(I) + u"; \"ок\", да"_s);
    TPhoneList List;
    List.Load(FileName);
    // The preview and the import both join the note's lines with spaces.
    EXPECT_EQ(List.PreviewRows(true, 0, u"7"_s), (QList<QStringList>{{u"+79001234567"_s, Note.join(u' '), u"Иван"_s},
                                                                     {u"+79001234568"_s, u"коротко"_s, u"Пётр"_s}}));
    Import(GuessedRequest(FileName));
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79001234567"_s, u"+79001234568"_s}));
    EXPECT_EQ(Column(u"Field0"_s), (QStringList{Note.join(u' '), u"коротко"_s}));
    EXPECT_EQ(Column(u"Field1"_s), (QStringList{u"Иван"_s, u"Пётр"_s}));
}

// A workbook cell of sixteen lines: the spreadsheet conversion writes it so that the preview and the import
// read it back whole, and the contacts after it stay as they are.
TEST_F(ContactImportTest, SpreadsheetCellOfManyLinesIsReadBackWhole)
{
    QStringList Note;
    for (int I = 1; I <= 16; ++I)
        Note.append(u"пункт "_s + QString::number(I) + (I % 3 == 0 ? u"; \"важно\""_s : QString()));
    const QString Workbook = FFolder.filePath(u"notes.xlsx"_s);
    // The workbook is written with libxlsxwriter: Иван's phone as a number and Пётр's as text.
    lxw_workbook *Book = workbook_new(QFile::encodeName(Workbook).constData());
    lxw_worksheet *Sheet = workbook_add_worksheet(Book, nullptr);
    const char *Headings[] = {"Имя", "Телефон", "Заметка"};
    for (lxw_col_t C = 0; C < 3; ++C)
        worksheet_write_string(Sheet, 0, C, Headings[C], nullptr);
    worksheet_write_string(Sheet, 1, 0, "Иван", nullptr);
    worksheet_write_number(Sheet, 1, 1, 79001234567.0, nullptr);
    worksheet_write_string(Sheet, 1, 2, Note.join(u'\n').toUtf8().constData(), nullptr);
    worksheet_write_string(Sheet, 2, 0, "Пётр", nullptr);
    worksheet_write_string(Sheet, 2, 1, "+79001234568", nullptr);
    worksheet_write_string(Sheet, 2, 2, "коротко", nullptr);
    ASSERT_EQ(workbook_close(Book), LXW_NO_ERROR);

    // ConvertSpreadsheet turns the workbook into a file that TPhoneList loads; the test removes
    // that file after the import.
    const QString Converted = ConvertSpreadsheet(Workbook);
    const TImportRequest Import = GuessedRequest(Converted);
    EXPECT_TRUE(Import.Header);
    // The phone is found in column 1, after Имя.
    EXPECT_EQ(Import.PhoneColumn, 1);
    TPhoneList List;
    List.Load(Converted);
    const QList<QStringList> Expected = {{u"Иван"_s, u"+79001234567"_s, Note.join(u' ')},
                                         {u"Пётр"_s, u"+79001234568"_s, u"коротко"_s}};
    EXPECT_EQ(List.PreviewRows(true, 1, u"7"_s), Expected);
    this->Import(Import);
    QFile::remove(Converted);
    EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79001234567"_s, u"+79001234568"_s}));
    // With the phone taken out of column 1, Field0 holds the names and Field1 the notes.
    EXPECT_EQ(Column(u"Field0"_s), (QStringList{u"Иван"_s, u"Пётр"_s}));
    EXPECT_EQ(Column(u"Field1"_s), (QStringList{Note.join(u' '), u"коротко"_s}));
}

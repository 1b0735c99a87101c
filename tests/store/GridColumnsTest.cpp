/*
 * Tests grid column naming and layout. ColumnTitle gives each contact column a letter code, from A
 * to Z and then A1 onwards, and ColumnCode reads the code back. BuildDefaultColumns makes a
 * table's default columns with titles, widths and read-only flags. SaveColumnLayout and
 * LoadColumnLayout store and restore a layout in a file whose name ColumnLayoutFileName derives
 * from the database and table. Further tests cover birthday text, the message chosen for a failed
 * post, and the defaults of a new black-list row.
 */
#include "store/GridColumns.h"

#include "ContactStoreFixture.h"
#include "store/GridEditing.h"
#include "store/TableView.h"

#include <QDate>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList Titles(const TGridColumns &Columns)
{
    QStringList Result;
    for (const TGridColumn &Column : Columns)
        Result.append(Column.Title);
    return Result;
}

TEST(ColumnTitleTest, CodesRunFromAToZThenWithTheRound)
{
    const struct
    {
        int Index;
        const char16_t *Code;
    } Cases[] = {{0, u"A"}, {3, u"D"}, {25, u"Z"}, {26, u"A1"}, {27, u"B1"}, {51, u"Z1"}, {52, u"A2"}, {260, u"A10"}};
    for (const auto &Case : Cases) {
        EXPECT_EQ(ColumnTitle(Case.Index, u"Имя"_s), QString::fromUtf16(Case.Code) + u" - Имя"_s);
        EXPECT_EQ(ColumnCode(ColumnTitle(Case.Index, u"  Имя"_s)), QString::fromUtf16(Case.Code));
    }
    // A blank name leaves only the code. ColumnCode keeps the text before the first " - ", and
    // returns text with no separator whole.
    EXPECT_EQ(ColumnTitle(2, u"   "_s), u"C"_s);
    EXPECT_EQ(ColumnTitle(2, u"  Заметка - важная"_s), u"C - Заметка - важная"_s);
    EXPECT_EQ(ColumnCode(u"C - Заметка - важная"_s), u"C"_s);
    EXPECT_EQ(ColumnCode(u"Код"_s), u"Код"_s);
}

TEST(ColumnTitleTest, StatusColumnsAreNotContactColumns)
{
    // The ID and the columns filled by sending are not contact columns; Rest3, Field12 and Reason
    // are.
    for (const QString &Field : {u"ToSend"_s, u"MessageIds"_s, u"ComPort"_s, u"Sent"_s, u"Delivered"_s, u"ID"_s,
                                 u"SentDate"_s, u"SentTime"_s, u"DeliveredString"_s, u"SendError"_s})
        EXPECT_FALSE(IsContactColumn(Field)) << Field.toStdString();
    for (const QString &Field : {u"Phone"_s, u"Birthday"_s, u"FName"_s, u"Rest3"_s, u"Field12"_s, u"Reason"_s})
        EXPECT_TRUE(IsContactColumn(Field)) << Field.toStdString();
}

TEST(DefaultColumnsTest, StandardGroupAndBlackList)
{
    const QStringList Standard = {u"ID"_s,         u"Phone"_s, u"Birthday"_s,  u"SentDate"_s,  u"SentTime"_s,
                                  u"MessageIds"_s, u"Sent"_s,  u"Delivered"_s, u"SendError"_s, u"ComPort"_s,
                                  u"ToSend"_s,     u"LName"_s, u"FName"_s,     u"MName"_s,     u"Notes"_s,
                                  u"Rest0"_s,      u"Rest1"_s, u"Rest2"_s,     u"Rest3"_s,     u"DeliveredString"_s};
    const TGridColumns Columns = BuildDefaultColumns(u"Customers"_s, Standard);
    // "Код" (the ID) comes first with no code and width 0. Codes A onwards follow a fixed order,
    // not field order: LName is C before FName at D, and Rest0 to Rest3 show as "Прочее 1" to
    // "Прочее 4". Status columns come after the contact ones. K is 40 wide and read-only, and L is
    // hidden at width 0. ToSend, MessageIds and ComPort get no column.
    EXPECT_EQ(Titles(Columns),
              (QStringList{u"Код"_s, u"A - Телефон"_s, u"B - День рождения"_s, u"C - Фамилия"_s, u"D - Имя"_s,
                           u"E - Отчество"_s, u"F - Комментарий"_s, u"G - Прочее 1"_s, u"H - Прочее 2"_s,
                           u"I - Прочее 3"_s, u"J - Прочее 4"_s, u"K - Доставлено"_s, u"L - Дата отправки"_s,
                           u"M - Время отправки"_s, u"N - Отправлено частей"_s, u"O - Ошибка отправки"_s}));
    EXPECT_EQ(Columns[0].FieldName, u"ID"_s);
    EXPECT_EQ(Columns[0].Width, 0);
    EXPECT_EQ(Columns[4].FieldName, u"FName"_s);
    EXPECT_EQ(Columns[11].Width, 40);
    EXPECT_TRUE(Columns[11].ReadOnly);
    EXPECT_EQ(Columns[12].Width, 0);

    const TGridColumns Black =
        BuildDefaultColumns(u"BlackList"_s, {u"ID"_s, u"Phone"_s, u"CreatedDate"_s, u"Reason"_s});
    // In BlackList, CreatedDate is read-only and titled "Дата добавления".
    EXPECT_EQ(Titles(Black), (QStringList{u"Код"_s, u"A - Телефон"_s, u"B - Дата добавления"_s, u"C - Причина"_s}));
    EXPECT_TRUE(Black[2].ReadOnly);
}

TEST(DefaultColumnsTest, ManyImportedFieldsGetCodesBeyondZ)
{
    QStringList Fields = {u"ID"_s, u"Phone"_s, u"Birthday"_s, u"Sent"_s, u"DeliveredString"_s};
    for (int K = 0; K < 40; ++K)
        Fields.append(u"Field"_s + QString::number(K));
    const TGridColumns Columns = BuildDefaultColumns(u"Table3"_s, Fields);
    // Position 0 is "Код"; contact column n (0-based) sits at n + 1.
    EXPECT_EQ(Columns[1].Title, u"A - Телефон"_s);
    EXPECT_EQ(Columns[3].Title, u"C - Поле 1"_s);
    EXPECT_EQ(Columns[26].Title, u"Z - Поле 24"_s);
    EXPECT_EQ(Columns[27].Title, u"A1 - Поле 25"_s);
    EXPECT_EQ(Columns[28].Title, u"B1 - Поле 26"_s);
    // Code index 42 gives 42 mod 26 = 16 and round 1, so "Q1". The last column at index 46 gives
    // 20 and round 1, so "U1".
    EXPECT_EQ(Columns[43].Title, u"Q1 - Доставлено"_s);
    EXPECT_EQ(Columns.last().Title, u"U1 - Ошибка отправки"_s);
    EXPECT_EQ(ColumnCode(Columns[27].Title), u"A1"_s);
}

class ColumnLayoutTest : public ContactStoreTest
{
protected:
    // The field list layouts are checked against comes from a Customers view opened with
    // SetDeliveredString(true).
    QStringList Fields()
    {
        TTableView View(FDatabase, StoreTables::Customers);
        View.SetDeliveredString(true);
        View.Open();
        return View.FieldNames();
    }
    // Writes raw bytes to the layout file, so loading can be tested on hand-made content.
    void WriteLayout(const QByteArray &Data)
    {
        QFile File(ColumnLayoutFileName(FDatabase, StoreTables::Customers));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Data);
    }
};

TEST_F(ColumnLayoutTest, RoundTripKeepsEveryProperty)
{
    // Width, visibility, read-only flag, a title with quotes, a tab and a newline, and a changed
    // column order must all survive a save and a load.
    TGridColumns Columns = BuildDefaultColumns(StoreTables::Customers, Fields());
    Columns[1].Width = 123;
    Columns[2].Visible = false;
    Columns[3].ReadOnly = true;
    Columns[4].Title = u"D - Имя \"с кавычками\"\tи\nстроками"_s;
    Columns.swapItemsAt(5, 6);
    ASSERT_TRUE(SaveColumnLayout(FDatabase, StoreTables::Customers, Fields(), Columns));
    TGridColumns Loaded;
    ASSERT_TRUE(LoadColumnLayout(FDatabase, StoreTables::Customers, Fields(), Loaded));
    EXPECT_EQ(Loaded, Columns);
}

TEST_F(ColumnLayoutTest, ColumnsOfMissingFieldsAreDroppedExceptTheFirst)
{
    // After the inserts the list is [Gone0, ID, Phone, Gone1, Birthday, …]. On load, Gone0 at
    // index 0 is kept and Gone1 is dropped, so Birthday moves to index 3.
    TGridColumns Columns = BuildDefaultColumns(StoreTables::Customers, Fields());
    Columns.insert(0, TGridColumn{u"Gone0"_s, u"X"_s, 80, true, false});
    Columns.insert(3, TGridColumn{u"Gone1"_s, u"Y"_s, 80, true, false});
    ASSERT_TRUE(SaveColumnLayout(FDatabase, StoreTables::Customers, Fields(), Columns));
    TGridColumns Loaded;
    ASSERT_TRUE(LoadColumnLayout(FDatabase, StoreTables::Customers, Fields(), Loaded));
    EXPECT_EQ(Loaded.size(), Columns.size() - 1);
    EXPECT_EQ(Loaded[0].FieldName, u"Gone0"_s);
    EXPECT_EQ(Loaded[3].FieldName, u"Birthday"_s);
}

TEST_F(ColumnLayoutTest, UnusableOrMalformedFilesFallBack)
{
    const struct
    {
        const char *Name;
        QByteArray Data;
    } Cases[] = {
        {"garbage", "A - Phone\n\x01\x02"},
        {"other json", R"({"columns": []})"},
        {"wrong version", R"({"format": "PelicastColumns", "version": 7, "columns": []})"},
        {"one missing field",
         R"({"format": "PelicastColumns", "version": 1, "columns": [{"field": "Nope", "title": "A"}]})"},
        {"columns not a list", R"({"format": "PelicastColumns", "version": 1, "columns": 5})"},
        {"only missing", R"({"format": "PelicastColumns", "version": 1, "columns": [{"field": "Phone"}, )"
                         R"({"field": "Gone"}, {"field": "Gone2"}]})"},
    };
    // Loaded starts with one column, so the empty check proves a failed load clears its output.
    // One unbound column alone fails, while Phone with two unbound columns succeeds and keeps only
    // Phone.
    for (const auto &Case : Cases) {
        WriteLayout(Case.Data);
        TGridColumns Loaded{TGridColumn{}};
        const bool Usable = LoadColumnLayout(FDatabase, StoreTables::Customers, Fields(), Loaded);
        if (QByteArray(Case.Name) == "only missing") {
            // One column bound to an existing field is enough.
            EXPECT_TRUE(Usable);
            ASSERT_EQ(Loaded.size(), 1);
            EXPECT_EQ(Loaded[0].FieldName, u"Phone"_s);
        } else {
            EXPECT_FALSE(Usable) << Case.Name;
            EXPECT_TRUE(Loaded.isEmpty()) << Case.Name;
        }
    }
    // With no file, loading fails.
    QFile::remove(ColumnLayoutFileName(FDatabase, StoreTables::Customers));
    TGridColumns Loaded;
    EXPECT_FALSE(LoadColumnLayout(FDatabase, StoreTables::Customers, Fields(), Loaded));
    // A single column bound to nothing is not saved.
    EXPECT_FALSE(SaveColumnLayout(FDatabase, StoreTables::Customers, Fields(), {TGridColumn{u"Nope"_s}}));
    EXPECT_FALSE(QFile::exists(ColumnLayoutFileName(FDatabase, StoreTables::Customers)));
}

TEST(BirthdayTextTest, ShortDateFormatOrEmpty)
{
    // Only dd.MM.yyyy is read. Blank text gives Null, while impossible dates and other formats
    // throw EDataEditError with the date message. ADD_FAILURE catches a bad text that was
    // accepted.
    EXPECT_EQ(BirthdayFromText(u"17.05.1990"_s).ToDate(), QDate(1990, 5, 17));
    EXPECT_TRUE(BirthdayFromText(u"  "_s).IsNull());
    for (const QString &Bad : {u"31.02.1990"_s, u"1990-05-17"_s, u"17/05/1990"_s, u"завтра"_s}) {
        try {
            BirthdayFromText(Bad);
            ADD_FAILURE() << Bad.toStdString();
        } catch (const EDataEditError &Error) {
            EXPECT_EQ(Error.Message(), u"Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy"_s);
        }
    }
}

TEST(PostErrorTest, DateFormatWinsOverUnique)
{
    // A message naming the date format wins even when UNIQUE is also named. UNIQUE alone gives the
    // duplicate-phone text, and anything else is shown after "Ошибка: ".
    EXPECT_EQ(PostErrorMessage(EDatabaseError(u"UNIQUE constraint failed and date format"_s)),
              u"Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy"_s);
    EXPECT_EQ(PostErrorMessage(EDatabaseError(u"UNIQUE constraint failed: Customers.Phone"_s)),
              u"Повторный номер телефона"_s);
    EXPECT_EQ(PostErrorMessage(EDatabaseError(u"disk I/O error"_s)), u"Ошибка: disk I/O error"_s);
}

TEST_F(ColumnLayoutTest, NewBlackListRowGetsTodayAsCreatedDate)
{
    TTableView View(FDatabase, StoreTables::BlackList);
    View.Open();
    View.Append();
    // InitNewRow fills CreatedDate with today's date, and Post keeps it.
    InitNewRow(View);
    EXPECT_EQ(View.Value(u"CreatedDate"_s).ToDate(), QDate::currentDate());
    View.SetValue(u"Phone"_s, u"+79001234567"_s);
    View.Post();
    EXPECT_EQ(View.Value(u"CreatedDate"_s).ToDate(), QDate::currentDate());

    View.Append();
    InitNewRow(View);
    // A new row with nothing typed after InitNewRow is cancelled, returning true and going back to
    // Browse. Once Phone is set, CancelEmptyNewRow returns false and leaves the row, and Cancel
    // drops it; the count of 1 shows neither extra row was stored.
    EXPECT_TRUE(CancelEmptyNewRow(View));
    EXPECT_EQ(View.State(), TTableView::TState::Browse);
    View.Append();
    View.SetValue(u"Phone"_s, u"+7"_s);
    EXPECT_FALSE(CancelEmptyNewRow(View));
    View.Cancel();
    EXPECT_EQ(View.RecordCount(), 1);

    TTableView Customers(FDatabase, StoreTables::Customers);
    Customers.Open();
    Customers.Append();
    InitNewRow(Customers); // no CreatedDate: nothing to do
    EXPECT_TRUE(Customers.Value(u"Phone"_s).IsNull());
}

} // namespace

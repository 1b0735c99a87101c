/*
 * Checks the round trip of cell text in the editable grid. Text typed into a cell of table Typed
 * is parsed by column type in SetCellText, posted, read back and turned into display text by
 * CellDisplayText. Unreadable text must throw EDataEditError without changing the row. The CSV
 * export must write the same display text the grid shows. The fixture holds a single row and
 * leaves the view in edit mode.
 */
#include "ContactStoreFixture.h"
#include "store/ContactExport.h"
#include "store/GridEditing.h"
#include "store/ImportValues.h"

#include <QDate>
#include <QFile>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace {

class GridCellTextTest : public ContactStoreTest
{
protected:
    void SetUp() override
    {
        ContactStoreTest::SetUp();
        // One column per value type the grid handles, plus a text column. Inserting one row gives
        // every case the same row to edit.
        FDatabase.Execute(u"CREATE TABLE Typed (ID INTEGER PRIMARY KEY AUTOINCREMENT, Phone VARCHAR(50), "
                          "Day DATE, Clock TIME, Count INTEGER, Amount DOUBLE, Flag BOOLEAN, Note VARCHAR(50))"_s);
        FDatabase.Execute(u"INSERT INTO Typed (Phone) VALUES ('+79001234567')"_s);
        FView.Open();
        FView.Edit();
    }

    TTableView FView{FDatabase, u"Typed"_s};
};

// What the person types, what the grid shows after the row is stored and read back.
TEST_F(GridCellTextTest, TypedTextsAreStoredAndShownAgain)
{
    // Decimals are shown with the locale's separator, so expected texts are built from it; typed
    // input accepts both "1,5" and "0.25".
    const QString Comma = QString(LocaleDecimalSeparator());
    struct TCase
    {
        const char *Field;
        QString Typed;
        QString Shown;
    };
    const TCase Cases[] = {
        {"Day", u"07.03.1985"_s, u"07.03.1985"_s},
        {"Day", u" 29.02.2000 "_s, u"29.02.2000"_s},
        {"Day", u""_s, u""_s},
        {"Clock", u"9:05"_s, u"09:05:00"_s},
        {"Clock", u"23:59:58"_s, u"23:59:58"_s},
        {"Count", u" 42 "_s, u"42"_s},
        {"Count", u"-7"_s, u"-7"_s},
        {"Amount", u"1,5"_s, u"1"_s + Comma + u"5"_s},
        {"Amount", u"0.25"_s, u"0"_s + Comma + u"25"_s},
        {"Flag", u"да"_s, u"Да"_s},
        {"Flag", u"НЕТ"_s, u"Нет"_s},
        {"Note", u"  Иванов, Пётр "_s, u"  Иванов, Пётр "_s},
        {"Note", u""_s, u""_s},
        {"Phone", u"'; DROP TABLE Typed; --"_s, u"'; DROP TABLE Typed; --"_s},
    };
    // Each case posts and refreshes, so the shown value is read back from the database, not the
    // edit buffer. The final count proves every case updated the one row rather than adding rows.
    // The SQL-like Phone text is stored and shown verbatim.
    for (const TCase &Case : Cases) {
        const QString Field = QString::fromUtf8(Case.Field);
        FView.Edit();
        SetCellText(FView, Field, Case.Typed);
        FView.Post();
        FView.Refresh();
        const std::optional<TColumnDef> Column = FView.Column(Field);
        ASSERT_TRUE(Column);
        EXPECT_EQ(CellDisplayText(FView.Value(Field), Column->Type), Case.Shown)
            << Case.Field << " " << Case.Typed.toStdString();
    }
    EXPECT_EQ(FDatabase.QueryValue(u"SELECT count(*) FROM Typed"_s).ToInt64(), 1);
}

TEST_F(GridCellTextTest, UnreadableTextsAreRefusedAndTheRowKeepsItsValue)
{
    // Count is set to 5 first. After every refused text it is still 5 and the view is still in
    // Edit, so a refusal neither writes the field nor ends the edit.
    SetCellText(FView, u"Count"_s, u"5"_s);
    const std::pair<const char *, QString> Cases[] = {
        {"Day", u"31.02.2000"_s}, {"Day", u"2000-01-01"_s}, {"Clock", u"25:00"_s},     {"Count", u"4,5"_s},
        {"Count", u"двадцать"_s}, {"Amount", u"1.2.3"_s},   {"Flag", u"может быть"_s},
    };
    for (const auto &[Field, Typed] : Cases)
        EXPECT_THROW(SetCellText(FView, QString::fromUtf8(Field), Typed), EDataEditError) << Field;
    EXPECT_EQ(FView.Value(u"Count"_s).ToInt64(), 5);
    EXPECT_EQ(FView.State(), TTableView::TState::Edit);
}

// The grid and the CSV export show a row the same way.
TEST_F(GridCellTextTest, GridShowsWhatTheExportWrites)
{
    // The edit left by SetUp is cancelled, so Refresh reads the values the UPDATE wrote.
    FView.Cancel();
    FDatabase.Execute(u"UPDATE Typed SET Day = '1985-03-07', Clock = '09:05:00', Count = 42, Amount = 1.5, "
                      "Flag = 1, Note = 'a' WHERE ID = 1"_s);
    FView.Refresh();
    TGridColumns Columns;
    QList<int> Choice;
    QStringList Shown;
    // Choice holds the index of each exported column in order. Shown passes the grid text through
    // CsvQuote, so it matches the file's quoting.
    for (const QString &Field : {u"Day"_s, u"Clock"_s, u"Count"_s, u"Amount"_s, u"Flag"_s, u"Note"_s}) {
        Choice.append(int(Columns.size()));
        Columns.append({Field, u"X - "_s + Field});
        Shown.append(CsvQuote(CellDisplayText(FView.Value(Field), FView.Column(Field)->Type)));
    }
    const QString FileName = FFolder.filePath(u"typed.csv"_s);
    ExportToCsv(FView, Columns, Choice, FileName);
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QStringList Lines = QString::fromUtf8(File.readAll()).split(u"\r\n"_s);
    ASSERT_GE(Lines.size(), 2);
    EXPECT_EQ(Lines[1], Shown.join(u','));
}

} // namespace

/*
 * Drives the contact filter dialog with simulated keys and clicks, and checks the SQL condition
 * and the readable wording it builds. It also checks how an expression read back refills the rows,
 * that the birthday option is hidden in black-list mode, and which filter name survives each way
 * of closing. Fields() supplies six columns of text, date, integer and float type, and the enum
 * names their positions. Fill sets a row's field, operator line and value, going through Choose so
 * every selection arrives as key presses. The last test runs a produced expression against a real
 * table to show that typed values match literally.
 */
#include "ui/FilterDialog.h"

#include "store/ContactGroups.h"
#include "store/Schema.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The first string is what the lists and the readable wording show, the second the column named in
// expressions (the delivery column appears there as Delivered), the third the column type.
QList<TFilterField> Fields()
{
    return {
        {u"A - Телефон"_s, u"Phone"_s, TColumnType::Text},
        {u"B - День рождения"_s, u"Birthday"_s, TColumnType::Date},
        {u"D - Имя"_s, u"FName"_s, TColumnType::Text},
        {u"K - Доставлено"_s, u"DeliveredString"_s, TColumnType::Text},
        {u"N - Отправлено частей"_s, u"Sent"_s, TColumnType::Integer},
        {u"P - Сумма"_s, u"Amount"_s, TColumnType::Float},
    };
}

// Field positions in Fields().
enum : int
{
    Phone,
    Birthday,
    FName,
    Delivered,
    Sent,
    Amount
};

// Chooses the line of a closed list with the keyboard, as a person does: the first line, then down.
void Choose(QComboBox *Box, int Line)
{
    Box->setFocus();
    QTest::keyClick(Box, Qt::Key_Home);
    for (int I = 0; I < Line; ++I)
        QTest::keyClick(Box, Qt::Key_Down);
    // A fatal assertion here ends only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(Box->currentIndex(), Line);
}

// A condition typed into a row: the field (its position in Fields(); the list has the empty line first),
// the operator's line and the value.
void Fill(TfrmFilter &Dialog, int Row, int Field, int Operator, const QString &Value)
{
    Choose(Dialog.FieldBox(Row), Field + 1);
    Choose(Dialog.OperatorBox(Row), Operator);
    TypeText(Dialog.ValueField(Row), Value);
}

class FilterDialogTest : public ::testing::Test
{
protected:
    // The message-box record is reset both before and after, so no test sees boxes left by
    // another.
    void SetUp() override { TMessageBoxes::Reset(); }
    void TearDown() override { TMessageBoxes::Reset(); }

    static void Press(TfrmFilter &Dialog, QDialogButtonBox::StandardButton Button)
    {
        // Clicks the requested standard button of the first QDialogButtonBox child, so accept or
        // reject runs through the dialog's own handling.
        QTest::mouseClick(Dialog.findChild<QDialogButtonBox *>()->button(Button), Qt::LeftButton);
    }
};

TEST_F(FilterDialogTest, ChoosingAFieldFillsItsOperatorsAndClearsTheValue)
{
    // The second argument false is contacts mode (true is the black list, as in
    // BlackListHasNoBirthdayBox); no save callback is given.
    TfrmFilter Dialog(Fields(), false, {});
    Dialog.show();
    EXPECT_EQ(Dialog.windowTitle(), u"Фильтр контактов"_s);
    for (int Row = 0; Row < FilterRowCount; ++Row) {
        SCOPED_TRACE(Row);
        EXPECT_EQ(Dialog.FieldBox(Row)->currentText(), QString());
        // The six fields plus the empty first line: 7 entries.
        EXPECT_EQ(Dialog.FieldBox(Row)->count(), Fields().size() + 1);
        EXPECT_EQ(Dialog.OperatorBox(Row)->count(), 0);
        EXPECT_FALSE(Dialog.OperatorBox(Row)->isEnabled());
        EXPECT_FALSE(Dialog.ValueField(Row)->isEnabled());
    }
    // Before any row is filled the dialog is in all-conditions mode and produces an empty
    // expression.
    EXPECT_TRUE(Dialog.AllConditionsButton()->isChecked());
    EXPECT_TRUE(Dialog.FilterExpr().isEmpty());

    Fill(Dialog, 1, FName, 3, u"Иван"_s);
    EXPECT_TRUE(Dialog.OperatorBox(1)->isEnabled());
    EXPECT_TRUE(Dialog.ValueField(1)->isEnabled());
    EXPECT_EQ(Dialog.OperatorBox(1)->count(), 8);
    EXPECT_EQ(Dialog.OperatorBox(1)->currentText(), u"Не содержит"_s);

    // Another field: its operators, the first selected, the value gone. The delivery flag has two.
    Choose(Dialog.FieldBox(1), Delivered + 1);
    EXPECT_EQ(Dialog.OperatorBox(1)->count(), 2);
    EXPECT_EQ(Dialog.OperatorBox(1)->itemText(0), u"Равно"_s);
    EXPECT_EQ(Dialog.OperatorBox(1)->itemText(1), u"Не равно"_s);
    EXPECT_EQ(Dialog.OperatorBox(1)->currentIndex(), 0);
    EXPECT_TRUE(Dialog.ValueField(1)->text().isEmpty());

    // The empty line takes the condition away again.
    TypeText(Dialog.ValueField(1), u"да"_s);
    Choose(Dialog.FieldBox(1), 0);
    EXPECT_EQ(Dialog.OperatorBox(1)->count(), 0);
    EXPECT_FALSE(Dialog.OperatorBox(1)->isEnabled());
    EXPECT_FALSE(Dialog.ValueField(1)->isEnabled());
    EXPECT_TRUE(Dialog.ValueField(1)->text().isEmpty());
    // With its only filled row emptied again, the dialog's rows equal a default TFilterRows.
    EXPECT_EQ(Dialog.Rows(), TFilterRows());
}

TEST_F(FilterDialogTest, TypedRowsGiveTheExpressionAndTheWords)
{
    // One row to fill: row index, field position, operator line and typed value.
    struct TCondition
    {
        int Row, Field, Operator;
        QString Value;
    };
    // Each case gives the rows to fill, whether to switch to any-of and tick the birthday box, and
    // the exact expression and wording expected.
    const struct
    {
        const char *Name;
        std::vector<TCondition> Conditions;
        bool AnyOf;
        bool Birthday;
        QString Expression, Words;
    } Cases[] = {
        {"contains",
         {{0, Phone, 2, u"911"_s}},
         false,
         false,
         u"Phone LIKE '%911%' ESCAPE '\\'"_s,
         u"[A - Телефон] Содержит '911'"_s},
        {"a row left empty is skipped, one of",
         {{0, FName, 0, u"Иван"_s}, {2, Sent, 4, u"1"_s}},
         true,
         false,
         u"FName = 'Иван' OR Sent > '1'"_s,
         u"[D - Имя] Равно 'Иван' ИЛИ [N - Отправлено частей] Больше '1'"_s},
        {"delivery flag",
         {{0, Delivered, 1, u" да "_s}},
         false,
         false,
         u"Delivered <> TRUE"_s,
         u"[K - Доставлено] Не равно ' да '"_s},
        {"number column unquoted",
         {{0, Amount, 6, u"2.5"_s}},
         false,
         false,
         u"Amount < 2.5"_s,
         u"[P - Сумма] Меньше 2.5"_s},
        {"quotes, wildcards and a comment are data",
         {{0, FName, 2, u"O'Brien %_;--"_s}},
         false,
         false,
         u"FName LIKE '%O''Brien \\%\\_;--%' ESCAPE '\\'"_s,
         u"[D - Имя] Содержит 'O''Brien %_;--'"_s},
        {"birthday with a condition",
         {{0, FName, 0, u"Иван"_s}},
         false,
         true,
         u"(FName = 'Иван') AND "_s + BirthdayTodayExpression(),
         u"[D - Имя] Равно 'Иван' И Поздравить с днем рождения"_s},
        {"birthday alone", {}, false, true, BirthdayTodayExpression(), u"Поздравить с днем рождения"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TfrmFilter Dialog(Fields(), false, {});
        Dialog.show();
        // Rows are filled by index; in the second case row 1 stays empty and adds no term, so only
        // rows 0 and 2 are joined.
        for (const TCondition &Condition : Case.Conditions)
            Fill(Dialog, Condition.Row, Condition.Field, Condition.Operator, Condition.Value);
        if (Case.AnyOf)
            QTest::mouseClick(Dialog.AnyConditionButton(), Qt::LeftButton, {}, QPoint(4, 4));
        if (Case.Birthday)
            QTest::mouseClick(Dialog.HappyBirthdayBox(), Qt::LeftButton, {}, QPoint(4, 4));
        // Operator lines used here: 0 equal, 1 not equal, 2 contains, 3 does not contain, 4
        // greater, 6 less. Contains becomes LIKE with % on both sides and ESCAPE '\'. A quote in
        // the value is doubled and % and _ get a backslash, so they match themselves, and ;--
        // stays inside the literal. The Sent value stays quoted while the float Amount is written
        // bare.
        EXPECT_EQ(Dialog.FilterExpr(), Case.Expression);
        // The wording keeps the doubled quote but drops the backslashes; the delivery value typed
        // with spaces turns into TRUE in the expression yet appears in the wording as typed.
        EXPECT_EQ(Dialog.FilterHumanExpr(), Case.Words);

        // The expression fills a new dialog with the same rows.
        TfrmFilter Again(Fields(), false, {});
        // Round trip: the produced expression parsed into a new dialog must rebuild the same rows
        // and options, so FilterExpr returns the identical text.
        Again.SetFilterExpr(Dialog.FilterExpr());
        EXPECT_EQ(Again.FilterExpr(), Case.Expression);
        // With one condition AND and OR read the same, so any-of comes back checked only when more
        // than one condition was joined by OR.
        EXPECT_EQ(Again.AnyConditionButton()->isChecked(), Case.AnyOf && Case.Conditions.size() > 1);
        EXPECT_EQ(Again.HappyBirthdayBox()->isChecked(), Case.Birthday);
    }
}

TEST_F(FilterDialogTest, SetExpressionFillsTheWidgetsAndClearsRowsAfterTheLast)
{
    TfrmFilter Dialog(Fields(), false, {});
    Dialog.show();
    // Rows 0 and 3 are filled first to show that SetFilterExpr replaces them: row 3 lies past the
    // two parsed conditions and must end up cleared.
    Fill(Dialog, 0, Phone, 0, u"1"_s);
    Fill(Dialog, 3, Sent, 4, u"2"_s);
    Dialog.SetFilterExpr(u"FName NOT LIKE '%Пётр%' ESCAPE '\\' OR Delivered = FALSE"_s);
    EXPECT_EQ(Dialog.FieldBox(0)->currentText(), u"D - Имя"_s);
    EXPECT_EQ(Dialog.OperatorBox(0)->currentText(), u"Не содержит"_s);
    EXPECT_EQ(Dialog.ValueField(0)->text(), u"Пётр"_s);
    EXPECT_EQ(Dialog.FieldBox(1)->currentText(), u"K - Доставлено"_s);
    EXPECT_EQ(Dialog.OperatorBox(1)->currentText(), u"Равно"_s);
    // Delivered = FALSE comes back as the operator equal with the value Нет.
    EXPECT_EQ(Dialog.ValueField(1)->text(), u"Нет"_s);
    // The OR in the expression selects any-of mode.
    EXPECT_TRUE(Dialog.AnyConditionButton()->isChecked());
    for (int Row = 2; Row < FilterRowCount; ++Row) {
        SCOPED_TRACE(Row);
        EXPECT_EQ(Dialog.FieldBox(Row)->currentIndex(), 0);
        EXPECT_FALSE(Dialog.ValueField(Row)->isEnabled());
        EXPECT_TRUE(Dialog.ValueField(Row)->text().isEmpty());
    }
}

TEST_F(FilterDialogTest, BlackListHasNoBirthdayBox)
{
    // true selects black-list mode.
    TfrmFilter Dialog(Fields(), true, {});
    Dialog.show();
    EXPECT_TRUE(Dialog.IsBlackList());
    EXPECT_FALSE(Dialog.HappyBirthdayBox()->isVisible());
    // An expression with the birthday part: its conditions only.
    Dialog.SetFilterExpr(u"(Phone = '1') AND "_s + BirthdayTodayExpression());
    EXPECT_FALSE(Dialog.HappyBirthdayBox()->isChecked());
    // Only the bare condition remains, without the parentheses the birthday form adds.
    EXPECT_EQ(Dialog.FilterExpr(), u"Phone = '1'"_s);

    TfrmFilter Contacts(Fields(), false, {});
    Contacts.show();
    EXPECT_TRUE(Contacts.HappyBirthdayBox()->isVisible());
}

// The name the dialog hands back: kept on "ОК" with the rows as they were, dropped when they changed or
// on any other close; "Сохранить..." gives the rows a new name.
TEST_F(FilterDialogTest, NameFollowsTheRows)
{
    // The expression the dialog opens with: one contains condition on Phone in row 0.
    const QString Saved = u"Phone LIKE '%911%' ESCAPE '\\'"_s;
    struct TSaveCall
    {
        QString Name, Expression, Words;
    };
    std::vector<TSaveCall> Calls;
    // Records each call, then renames the filter and reports success; the name arrives by
    // reference so the callback can replace it.
    const TfrmFilter::TSaveFilter SaveAs = [&](QString &Name, const QString &Expression, const QString &Words) {
        Calls.push_back({Name, Expression, Words});
        Name = u"Москва"_s;
        return true;
    };
    const struct
    {
        const char *Name;
        std::function<void(TfrmFilter &)> Act;
        QString FinalName;
        int SaveCalls;
    } Cases[] = {
        {"OK unchanged", [](TfrmFilter &D) { Press(D, QDialogButtonBox::Ok); }, u"Питер"_s, 0},
        {"OK changed",
         [](TfrmFilter &D) {
             // Backspace changes row 0's value, so the rows no longer match those the name was
             // loaded with and OK drops the name.
             QTest::keyClick(D.ValueField(0), Qt::Key_Backspace);
             Press(D, QDialogButtonBox::Ok);
         },
         QString(), 0},
        {"Cancel", [](TfrmFilter &D) { Press(D, QDialogButtonBox::Cancel); }, QString(), 0},
        {"Escape", [](TfrmFilter &D) { QTest::keyClick(&D, Qt::Key_Escape); }, QString(), 0},
        {"changed, saved, OK",
         [](TfrmFilter &D) {
             // Filling row 1 changes the rows; Save hands them to the callback with the old name,
             // the callback renames them Москва, and since nothing changes after saving, OK keeps
             // that name.
             Fill(D, 1, FName, 0, u"Иван"_s);
             QTest::mouseClick(D.SaveButton(), Qt::LeftButton);
             Press(D, QDialogButtonBox::Ok);
         },
         u"Москва"_s, 1},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Calls.clear();
        TfrmFilter Dialog(Fields(), false, SaveAs);
        Dialog.SetFilterName(u"Питер"_s);
        Dialog.SetFilterExpr(Saved);
        // The action is registered before exec because exec blocks until the dialog closes;
        // WhenModal runs it once the dialog is shown modally.
        WhenModal<TfrmFilter>([&](TfrmFilter &Shown) { Case.Act(Shown); });
        Dialog.exec();
        EXPECT_EQ(Dialog.FilterName(), Case.FinalName);
        ASSERT_EQ(int(Calls.size()), Case.SaveCalls);
        if (!Calls.empty()) {
            EXPECT_EQ(Calls[0].Name, u"Питер"_s);
            // Row 1 joins with AND, the dialog's default all-conditions mode.
            EXPECT_EQ(Calls[0].Expression, Saved + u" AND FName = 'Иван'"_s);
            EXPECT_EQ(Calls[0].Words, u"[A - Телефон] Содержит '911' И [D - Имя] Равно 'Иван'"_s);
        }
    }
}

// What the dialog writes is what the engine filters by: a value full of SQL's own characters finds the
// one contact that holds it literally.
TEST_F(FilterDialogTest, TypedValueFiltersTheRealTableLiterally)
{
    // A fresh database in a temporary folder, with schema version and tables written, so the
    // filter runs against the real Customers table.
    QTemporaryDir Folder;
    TDatabase Database;
    Database.Create(Folder.filePath(u"Pelicast.db"_s));
    WriteSchemaVersion(Database);
    EnsureTables(Database);
    const QStringList Names = {u"O'Brien %_;--"_s, u"OXBrien abc;--"_s, u"O'Brien"_s, u"Иван"_s};
    // Each row gets its own phone, 7900000000 plus its index, and the names are bound as
    // parameters so they are stored exactly as written.
    for (int I = 0; I < Names.size(); ++I)
        Database.Execute(u"INSERT INTO Customers (Phone, FName, Sent) VALUES (:P, :N, 0)"_s,
                         {{u":P"_s, QString::number(7900000000 + I)}, {u":N"_s, Names[I]}});
    TContactGroups Groups(Database);
    Groups.LoadGroupTabs();

    const struct
    {
        int Operator;
        QString Value;
        QStringList Found;
    } Cases[] = {
        {2, u"%_;--"_s, {u"O'Brien %_;--"_s}},
        {0, u"O'Brien"_s, {u"O'Brien"_s}},
        {3, u"'"_s, {u"OXBrien abc;--"_s, u"Иван"_s}},
    };
    // Contains %_;-- finds only the first name; left unescaped, % and _ would act as wildcards and
    // also match the second name through c;--. Equal to O'Brien finds only that exact name, not
    // the longer one that starts with it. Does-not-contain on a quote finds the two names without
    // an apostrophe.
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Value.toStdString());
        TfrmFilter Dialog(Fields(), false, {});
        Dialog.show();
        Fill(Dialog, 0, FName, Case.Operator, Case.Value);
        // An empty filter name, the dialog's expression and its wording; the grid is then read in
        // its own order.
        Groups.ApplyFilter(QString(), Dialog.FilterExpr(), Dialog.FilterHumanExpr());
        TTableView &Grid = Groups.tblCustomersGrid();
        QStringList Found;
        for (Grid.First(); !Grid.Eof(); Grid.Next())
            Found += Grid.Value(u"FName"_s).ToString();
        EXPECT_EQ(Found, Case.Found);
    }
}

} // namespace

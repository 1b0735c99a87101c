/*
 * Tests the phone-cleaning UI at three levels: the rule dialog that edits one rule in the stored
 * form "old;code new", the cleaning dialog that lists, ticks, orders, adds and edits rules and
 * hands back a cleaning choice, and the "Чистка..." action on the Contacts page, which cleans a
 * sandbox database. Modal dialogs are answered by WhenModal callbacks registered before the click
 * that opens them. Message boxes are recorded and answered from a queue in TMessageBoxes, which
 * each fixture resets so nothing carries over between tests. The page tests insert contacts with
 * SQL, trigger the action, then compare the stored rows and the grid.
 */
#include "app/AccountWizard.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "store/ContactGroups.h"
#include "store/CountryCodes.h"
#include "store/TableView.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/SandboxFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowSandboxTest.h"
#include "ui/AccountWizardDialog.h"
#include "ui/ContactGridModel.h"
#include "ui/ContactsPage.h"
#include "ui/ConvertPhonesDialog.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/PhoneConversionRuleDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/WindowInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Clicks the Ok button of the dialog's button box with the mouse, so the dialog's own checks on Ok
// run as they would for a user.
void PressOk(QDialog &Dialog)
{
    QTest::mouseClick(Dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Item texts in row order, in the displayed form such as "44 на +38044".
QStringList ListTexts(const QListWidget *List)
{
    QStringList Texts;
    for (int I = 0; I < List->count(); ++I)
        Texts.append(List->item(I)->text());
    return Texts;
}

// One flag per row; anything but fully checked counts as false.
QList<bool> ListTicks(const QListWidget *List)
{
    QList<bool> Ticks;
    for (int I = 0; I < List->count(); ++I)
        Ticks.append(List->item(I)->checkState() == Qt::Checked);
    return Ticks;
}

// Resets the message box record before and after each test, so a queued answer or a shown box
// never leaks into the next test.
class PhoneCleaningDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { TMessageBoxes::Reset(); }
    void TearDown() override { TMessageBoxes::Reset(); }

    // The rule dialog answered with the digits typed (key by key, through the fields' own checks) and the
    // code item chosen; what it held when it opened is kept.
    void AnswerRuleDialog(const QString &OldDigits, int CodeItem, const QString &NewDigits, bool Ok = true)
    {
        // The lambda copies the arguments, so they outlive this call; the callback runs only when
        // a rule dialog later becomes modal.
        WhenModal<TfrmPhoneConversionRule>([=, this](TfrmPhoneConversionRule &Dialog) {
            // Kept so a test can check what Add or Edit passed in, for example ";7 " for a new
            // rule.
            OpenedWith = Dialog.PhoneConversionRule();
            // Cleared first because typed keys would otherwise be added to the digits the dialog
            // opened with.
            Dialog.OldDigitsField()->clear();
            TypeText(Dialog.OldDigitsField(), OldDigits);
            Dialog.CodeBox()->setCurrentIndex(CodeItem);
            Dialog.NewDigitsField()->clear();
            TypeText(Dialog.NewDigitsField(), NewDigits);
            // Ok goes through the button so the dialog's refusal checks run; otherwise the dialog
            // is cancelled.
            if (Ok)
                PressOk(Dialog);
            else
                Dialog.reject();
        });
    }

    // Empty until a rule dialog opens in the current test.
    QString OpenedWith;
};

// --- The rule dialog -----------------------------------------------------------------------------------

TEST_F(PhoneCleaningDialogsTest, RuleDialogRefusesABlankDigitFieldAndFocusesIt)
{
    struct TCase
    {
        const char *Name;
        QString OldTyped; // typed key by key: the field keeps only the digits
        QString NewTyped;
        bool Accepted;
        // Which field should hold focus after the refusal.
        bool FocusOnOld;
    };
    // "ab -" and "(-)" contain no digits, so the filtered field ends up blank just as if nothing
    // were typed, and must be refused the same way.
    const TCase Cases[] = {
        {"NoOldDigits", QString(), u"8122"_s, false, true},
        {"NoNewDigits", u"2"_s, QString(), false, false},
        {"OldDigitsNotDigits", u"ab -"_s, u"8122"_s, false, true},
        {"NewDigitsNotDigits", u"2"_s, u"(-)"_s, false, false},
        {"BothGiven", u"2"_s, u"8122"_s, true, false},
    };
    // Each case builds a fresh dialog so focus and field contents start clean.
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Reset per case so Shown() holds only this case's box.
        TMessageBoxes::Reset();
        TfrmPhoneConversionRule Dialog;
        // Item 0 of this list is code 7, as the accepted rule "2;7 8122" shows.
        Dialog.SetPhoneCodes(CountryCodeItems());
        Dialog.show();
        TypeText(Dialog.OldDigitsField(), Case.OldTyped);
        TypeText(Dialog.NewDigitsField(), Case.NewTyped);
        // The refusal box is modal; the queued answer lets it return instead of blocking.
        if (!Case.Accepted)
            TMessageBoxes::QueueAnswer(TMsgResult::Ok);
        PressOk(Dialog);
        // A refused Ok leaves the dialog open.
        EXPECT_EQ(Dialog.isVisible(), !Case.Accepted);
        if (Case.Accepted) {
            EXPECT_EQ(Dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(TMessageBoxes::Shown().empty());
            // Built as old digits, ';', the code of the chosen item, a space, then the new digits:
            // "2" + ";" + "7" + " " + "8122".
            EXPECT_EQ(Dialog.PhoneConversionRule(), u"2;7 8122"_s);
            continue;
        }
        ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
        EXPECT_EQ(TMessageBoxes::Shown().front().Text, u"Правило перевода номеров задано неверно!"_s);
        EXPECT_EQ(TMessageBoxes::Shown().front().Title, u"Ошибка"_s);
        EXPECT_EQ(TMessageBoxes::Shown().front().Icon, TMsgIcon::Error);
        // Focus lands on whichever field was left blank.
        EXPECT_EQ(Dialog.focusWidget(), Case.FocusOnOld ? Dialog.OldDigitsField() : Dialog.NewDigitsField());
    }
}

TEST_F(PhoneCleaningDialogsTest, RuleDialogReadsAndWritesTheStoredForm)
{
    TfrmPhoneConversionRule Dialog;
    Dialog.SetPhoneCodes(CountryCodeItems());
    Dialog.show();
    EXPECT_EQ(Dialog.windowTitle(), u"Правило перевода номеров"_s);
    EXPECT_EQ(Dialog.CodeBox()->currentIndex(), 0);
    // Split into old digits "44", code "38", which selects "+38 (Украина)", and new digits "044".
    Dialog.SetPhoneConversionRule(u"44;38 044"_s);
    EXPECT_EQ(Dialog.OldDigitsField()->text(), u"44"_s);
    EXPECT_EQ(Dialog.CodeBox()->currentText(), u"+38 (Украина)"_s);
    EXPECT_EQ(Dialog.NewDigitsField()->text(), u"044"_s);
    // Reading back gives exactly the form that was set.
    EXPECT_EQ(Dialog.PhoneConversionRule(), u"44;38 044"_s);
    // A code the list does not offer falls back to its first item.
    Dialog.SetPhoneConversionRule(u"2;3 8122"_s);
    EXPECT_EQ(Dialog.CodeBox()->currentIndex(), 0);
    EXPECT_EQ(Dialog.PhoneConversionRule(), u"2;7 8122"_s);
}

// --- The cleaning dialog -------------------------------------------------------------------------------

TEST_F(PhoneCleaningDialogsTest, CleaningDialogShowsTheChoiceAndEnablesItsButtonsByTheSelection)
{
    TfrmConvertPhones Dialog;
    TPhoneCleaningChoice Choice;
    Choice.PhoneCode = u"38"_s;
    // Stored forms; each is shown as old digits, "на", "+", then the code and new digits.
    Choice.Rules = {u"2;7 8122"_s, u"3;7 8123"_s, u"44;38 044"_s};
    Dialog.SetChoice(Choice);
    Dialog.show();
    EXPECT_EQ(Dialog.windowTitle(), u"Чистка номеров"_s);
    // The other choice fields are left at their defaults.
    EXPECT_TRUE(Dialog.FixCharsBox()->isChecked());
    EXPECT_TRUE(Dialog.FixCodeBox()->isChecked());
    EXPECT_FALSE(Dialog.RemoveDuplicatesBox()->isChecked());
    EXPECT_EQ(Dialog.CodeBox()->currentText(), u"+38 (Украина)"_s);
    EXPECT_EQ(Dialog.PhoneCode(), u"38"_s);
    EXPECT_EQ(ListTexts(Dialog.RulesList()), (QStringList{u"2 на +78122"_s, u"3 на +78123"_s, u"44 на +38044"_s}));
    // Every rule given through SetChoice starts ticked.
    EXPECT_EQ(ListTicks(Dialog.RulesList()), (QList<bool>{true, true, true}));

    // The code list follows its option.
    EXPECT_TRUE(Dialog.CodeBox()->isEnabled());
    // Unticking the fix-code option disables the code list, and ticking it again enables it.
    QTest::mouseClick(Dialog.FixCodeBox(), Qt::LeftButton);
    EXPECT_FALSE(Dialog.CodeBox()->isEnabled());
    QTest::mouseClick(Dialog.FixCodeBox(), Qt::LeftButton);
    EXPECT_TRUE(Dialog.CodeBox()->isEnabled());

    // Up and down by the rule selected: (row, up, down).
    const struct
    {
        int Row;
        bool Up, Down;
    } Selections[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const auto &Selection : Selections) {
        Dialog.RulesList()->setCurrentRow(Selection.Row);
        EXPECT_EQ(Dialog.UpButton()->isEnabled(), Selection.Up) << Selection.Row;
        EXPECT_EQ(Dialog.DownButton()->isEnabled(), Selection.Down) << Selection.Row;
        EXPECT_TRUE(Dialog.EditButton()->isEnabled());
        EXPECT_TRUE(Dialog.DeleteButton()->isEnabled());
    }

    // A rule unticked, then moved to the top: its tick goes with it, and only ticked rules are cleaned with.
    Dialog.RulesList()->item(1)->setCheckState(Qt::Unchecked);
    Dialog.RulesList()->setCurrentRow(1);
    QTest::mouseClick(Dialog.UpButton(), Qt::LeftButton);
    // PhoneConversionRules gives every rule in list order, ticked or not.
    EXPECT_EQ(Dialog.PhoneConversionRules(), (QStringList{u"3;7 8123"_s, u"2;7 8122"_s, u"44;38 044"_s}));
    EXPECT_EQ(ListTicks(Dialog.RulesList()), (QList<bool>{false, true, true}));
    // The selection moves with the rule, so Up turns off.
    EXPECT_EQ(Dialog.RulesList()->currentRow(), 0);
    EXPECT_FALSE(Dialog.UpButton()->isEnabled());
    // Two clicks take "3;7 8123" from row 0 to row 2.
    QTest::mouseClick(Dialog.DownButton(), Qt::LeftButton);
    QTest::mouseClick(Dialog.DownButton(), Qt::LeftButton);
    EXPECT_EQ(Dialog.PhoneConversionRules(), (QStringList{u"2;7 8122"_s, u"44;38 044"_s, u"3;7 8123"_s}));
    EXPECT_EQ(Dialog.RulesList()->currentRow(), 2);
    Dialog.RemoveDuplicatesBox()->setChecked(true);
    Dialog.FixCharsBox()->setChecked(false);
    TPhoneCleaningChoice Read;
    Dialog.ReadChoice(Read);
    EXPECT_FALSE(Read.FixPhoneChars);
    EXPECT_TRUE(Read.FixPhoneCode);
    EXPECT_TRUE(Read.RemoveDuplicates);
    // Only ticked rules reach OldPhones and NewPhones, in list order, with the new side written as
    // "+" plus code plus digits: "2;7 8122" gives "2" and "+78122"; the unticked "3;7 8123" is
    // left out.
    EXPECT_EQ(Read.OldPhones, (QStringList{u"2"_s, u"44"_s}));
    EXPECT_EQ(Read.NewPhones, (QStringList{u"+78122"_s, u"+38044"_s}));

    // Deleting the last rule selects the one now last; an empty list has nothing to edit, delete or move.
    QTest::mouseClick(Dialog.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(Dialog.RulesList()->currentRow(), 1);
    EXPECT_FALSE(Dialog.DownButton()->isEnabled());
    QTest::mouseClick(Dialog.DeleteButton(), Qt::LeftButton);
    QTest::mouseClick(Dialog.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(Dialog.RulesList()->count(), 0);
    // With no rows, only Add stays enabled.
    for (QPushButton *Button : {Dialog.EditButton(), Dialog.DeleteButton(), Dialog.UpButton(), Dialog.DownButton()})
        EXPECT_FALSE(Button->isEnabled()) << Button->text().toStdString();
    EXPECT_TRUE(Dialog.AddButton()->isEnabled());
}

TEST_F(PhoneCleaningDialogsTest, AddedRuleGoesBeforeTheSelectedOneAndAnExistingPrefixIsRefused)
{
    TfrmConvertPhones Dialog;
    // Both rules start ticked; the first is unticked below to check that insertion leaves existing
    // ticks alone.
    Dialog.SetPhoneConversionRules({u"2;7 8122"_s, u"3;7 8123"_s});
    Dialog.show();
    Dialog.RulesList()->item(0)->setCheckState(Qt::Unchecked);
    // The new rule is expected to land at this row, pushing the selected one down.
    Dialog.RulesList()->setCurrentRow(1);
    // Code item 1 is "+38 (Украина)", so the rule becomes "44;38 044".
    AnswerRuleDialog(u"44"_s, 1, u"044"_s);
    QTest::mouseClick(Dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(OpenedWith, u";7 "_s); // a new rule: empty fields, the first code
    EXPECT_EQ(Dialog.PhoneConversionRules(), (QStringList{u"2;7 8122"_s, u"44;38 044"_s, u"3;7 8123"_s}));
    EXPECT_EQ(ListTexts(Dialog.RulesList())[1], u"44 на +38044"_s);
    // The new rule is ticked and becomes the selection.
    EXPECT_EQ(ListTicks(Dialog.RulesList()), (QList<bool>{false, true, true}));
    EXPECT_EQ(Dialog.RulesList()->currentRow(), 1);
    EXPECT_TRUE(TMessageBoxes::Shown().empty());

    // The same leading digits with another code and other digits: refused, nothing added.
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    AnswerRuleDialog(u"2"_s, 1, u"999"_s);
    QTest::mouseClick(Dialog.AddButton(), Qt::LeftButton);
    ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxes::Shown().front().Text, u"Замена для заданного набора цифр номера уже существует!"_s);
    EXPECT_EQ(TMessageBoxes::Shown().front().Icon, TMsgIcon::Error);
    EXPECT_EQ(Dialog.PhoneConversionRules().size(), 3);

    // Cancelled: nothing added.
    AnswerRuleDialog(u"5"_s, 0, u"1"_s, false);
    QTest::mouseClick(Dialog.AddButton(), Qt::LeftButton);
    EXPECT_EQ(Dialog.PhoneConversionRules().size(), 3);
}

TEST_F(PhoneCleaningDialogsTest, EditedRuleStaysInPlaceWithItsTick)
{
    TfrmConvertPhones Dialog;
    Dialog.SetPhoneConversionRules({u"2;7 8122"_s, u"3;7 8123"_s});
    Dialog.show();
    // Unticked so the test can show that editing keeps the row's tick.
    Dialog.RulesList()->item(1)->setCheckState(Qt::Unchecked);
    Dialog.RulesList()->setCurrentRow(1);
    AnswerRuleDialog(u"35"_s, 1, u"0355"_s);
    QTest::mouseClick(Dialog.EditButton(), Qt::LeftButton);
    EXPECT_EQ(OpenedWith, u"3;7 8123"_s);
    EXPECT_EQ(Dialog.PhoneConversionRules(), (QStringList{u"2;7 8122"_s, u"35;38 0355"_s}));
    EXPECT_EQ(ListTexts(Dialog.RulesList())[1], u"35 на +380355"_s);
    // The edited row stays at index 1 and stays unticked.
    EXPECT_EQ(ListTicks(Dialog.RulesList()), (QList<bool>{true, false}));

    // Its own leading digits are allowed; another rule's are not (a double click edits too).
    AnswerRuleDialog(u"35"_s, 0, u"1"_s);
    // Centre of row 1 in viewport coordinates; the click selects it and the double click opens the
    // editor on it.
    const QPoint Second = Dialog.RulesList()->visualItemRect(Dialog.RulesList()->item(1)).center();
    QTest::mouseClick(Dialog.RulesList()->viewport(), Qt::LeftButton, {}, Second);
    QTest::mouseDClick(Dialog.RulesList()->viewport(), Qt::LeftButton, {}, Second);
    // Item 0 is code 7, so the rule becomes "35;7 1".
    EXPECT_EQ(Dialog.PhoneConversionRules()[1], u"35;7 1"_s);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    // "2" belongs to row 0, so this edit is refused and row 1 keeps "35;7 1".
    AnswerRuleDialog(u"2"_s, 0, u"1"_s);
    QTest::mouseClick(Dialog.EditButton(), Qt::LeftButton);
    EXPECT_EQ(TMessageBoxes::Shown().size(), 1u);
    EXPECT_EQ(Dialog.PhoneConversionRules(), (QStringList{u"2;7 8122"_s, u"35;7 1"_s}));
}

TEST_F(PhoneCleaningDialogsTest, CancelStillGivesBackTheRulesAndTheCode)
{
    TPhoneCleaningChoice Choice;
    Choice.PhoneCode = u"7"_s;
    Choice.Rules = {u"2;7 8122"_s};
    // Choosing code item 1 and adding a rule happen inside the cleaning dialog, which is then
    // cancelled.
    WhenModal<TfrmConvertPhones>([this](TfrmConvertPhones &Dialog) {
        Dialog.CodeBox()->setCurrentIndex(1);
        AnswerRuleDialog(u"44"_s, 1, u"044"_s);
        // Deferred to the dialog's running event loop; the click returns only after the nested
        // rule dialog is answered, and the cancel follows.
        QTimer::singleShot(0, &Dialog, [&Dialog] {
            QTest::mouseClick(Dialog.AddButton(), Qt::LeftButton);
            Dialog.reject();
        });
    });
    // Ask reports the cancel with false, yet it still writes the chosen code and the edited rules
    // back into Choice.
    EXPECT_FALSE(TfrmConvertPhones::Ask(Choice, nullptr));
    EXPECT_EQ(Choice.PhoneCode, u"38"_s);
    EXPECT_EQ(Choice.Rules, (QStringList{u"44;38 044"_s, u"2;7 8122"_s}));
}

// --- "Чистка..." on the Contacts page --------------------------------------------------------------------

// The main window on the sandbox operator in a temporary home, opened on its Contacts page.
class PhoneCleaningPageTest : public WindowSandboxTest
{
protected:
    // Order matters: the base fixture first, then the session, then the window built on that
    // session.
    void SetUp() override
    {
        WindowSandboxTest::SetUp();
        StartOnceBefore();
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
        TfrmMain::TOptions Options;
        Options.Sandbox = true;
        Options.SandboxCode = TfrmAccountWizard::SandboxCodes(Sandbox.get());
        Window = std::make_unique<TfrmMain>(*Session, Interaction, Progress, Options);
        // Start must succeed before the page can be used; an ASSERT here ends the test.
        ASSERT_TRUE(Window->Start());
        Window->show();
        // Waits until the window is on screen so actions and clicks reach real widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    // The window holds the session by reference, so it is destroyed first, and both go before the
    // base teardown.
    void TearDown() override
    {
        Window.reset();
        Session.reset();
        WindowSandboxTest::TearDown();
    }

    // Inserts all phones in one transaction, reusing one prepared statement reset after each row,
    // then refreshes the page so the grid shows them.
    void AddContacts(const QStringList &Phones)
    {
        TDatabase &Database = Session->Database();
        TDbTransaction Transaction(Database);
        TDbStatement Insert(Database, u"INSERT INTO Customers (Phone) VALUES (:Phone)"_s);
        for (const QString &Phone : Phones) {
            Insert.Bind(u":Phone"_s, Phone);
            Insert.Execute();
            Insert.Reset();
        }
        Transaction.Commit();
        Page()->Refresh();
    }
    // ORDER BY ID gives insertion order, matching the order given to AddContacts.
    QStringList StoredPhones()
    {
        QStringList Phones;
        for (const auto &Row : Session->Database().Query(u"SELECT Phone FROM Customers ORDER BY ID"_s).Rows)
            Phones.append(Row.front().ToString());
        return Phones;
    }
    // The Phone column is found by field name, because its position depends on the group's
    // columns; returns an empty string if the group has none.
    QString GridPhone(int Row) const
    {
        const TGridColumns &Columns = Session->Groups().Columns();
        for (int I = 0; I < Columns.size(); ++I)
            if (Columns[I].FieldName == u"Phone"_s)
                return Page()->GridModel()->data(Page()->GridModel()->index(Row, I)).toString();
        return {};
    }
    // Finds the action by its visible text; nullptr if the page has none.
    QAction *CleaningAction() const
    {
        for (QAction *Action : Page()->findChildren<QAction *>())
            if (Action->text() == u"Чистка..."_s)
                return Action;
        return nullptr;
    }

    TContactsPage *Page() const { return Window->ContactsPage(); }

    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TfrmMain> Window;
};

TEST_F(PhoneCleaningPageTest, ToolbarCleansTheGroupAndReportsTheDuplicate)
{
    QAction *Cleaning = CleaningAction();
    ASSERT_NE(Cleaning, nullptr);
    // An empty group: no dialog.
    bool Opened = false;
    QTimer Guard;
    QObject::connect(&Guard, &QTimer::timeout, [&Opened] {
        if (auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            Opened = true;
            Dialog->reject();
        }
    });
    Guard.start(10);
    Cleaning->trigger();
    Guard.stop();
    EXPECT_FALSE(Opened);

    // With the rule below, the first phone becomes "+79001234567", duplicating the second, and
    // "23-45-67" gives digits "234567", whose leading "2" becomes "+78122": "+7812234567".
    AddContacts({u"8 (900) 123-45-67"_s, u"+79001234567"_s, u"23-45-67"_s});
    Session->State().SetPhoneConversionRules({u"2;7 8122"_s});
    WhenModal<TfrmConvertPhones>([](TfrmConvertPhones &Dialog) {
        Dialog.RemoveDuplicatesBox()->setChecked(true);
        PressOk(Dialog);
    });
    // Answer for the box that reports the removed duplicate.
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    Cleaning->trigger();
    // Of the two equal numbers only one is kept, so three rows become two.
    EXPECT_EQ(StoredPhones(), (QStringList{u"+79001234567"_s, u"+7812234567"_s}));
    ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxes::Shown().front().Text, u"Удалено дублирующихся номеров: 1."_s);
    EXPECT_EQ(TMessageBoxes::Shown().front().Title, u"Информация"_s);
    EXPECT_EQ(Page()->GridModel()->rowCount(), 2);
    EXPECT_EQ(GridPhone(1), u"+7812234567"_s);
    // A group this small is cleaned without the progress window.
    EXPECT_FALSE(Page()->PhoneCleaning().RanInProgressWindow());
}

// A large group goes through the progress window; its stop button ends the run before the next row, the
// rows before it cleaned and the others as they were; the grid shows the group again afterwards.
TEST_F(PhoneCleaningPageTest, StopButtonEndsALargeCleaningWithTheGroupConsistent)
{
    // Every phone is distinct and cleans to "+7900" followed by its seven digits.
    constexpr int Count = 30000;
    QStringList Typed;
    for (int I = 0; I < Count; ++I)
        Typed.append(u"8 (900) %1"_s.arg(1000000 + I));
    AddContacts(Typed);
    WhenModal<TfrmConvertPhones>([](TfrmConvertPhones &Dialog) { PressOk(Dialog); });
    bool GridFrozen = false;
    QTimer Watch;
    // Once the progress window shows an enabled stop button, notes whether the grid is frozen at
    // that moment, then stops the run.
    QObject::connect(&Watch, &QTimer::timeout, [&] {
        TfrmProgress *Window = Progress.CurrentWindow();
        if (Window != nullptr && Window->isVisible() && Window->StopButtonVisible() &&
            Window->StopButton()->isEnabled()) {
            GridFrozen = Page()->GridModel()->IsFrozen();
            Window->StopButton()->click();
        }
    });
    Watch.start(10);
    // Returns only after the run has ended.
    CleaningAction()->trigger();
    Watch.stop();

    const TPhoneCleaningResult &Result = Page()->PhoneCleaning().LastResult();
    EXPECT_TRUE(Page()->PhoneCleaning().RanInProgressWindow());
    EXPECT_TRUE(GridFrozen);
    ASSERT_TRUE(Result.Stopped);
    EXPECT_LT(Result.Changed, Count);
    // Recorded in the test output so the stop point can be seen.
    RecordProperty("RowsCleanedBeforeTheStop", int(Result.Changed));
    const QStringList Stored = StoredPhones();
    ASSERT_EQ(Stored.size(), Count);
    for (int I = 0; I < Count; ++I) {
        const QString Digits = QString::number(1000000 + I);
        // Rows are cleaned in ID order: the first Changed rows are cleaned and the rest keep their
        // typed form.
        const QString Expected = I < Result.Changed ? u"+7900"_s + Digits : u"8 (900) "_s + Digits;
        // Stops at the first mismatch so one fault does not produce thousands of failures.
        if (Stored[I] != Expected) {
            ADD_FAILURE() << "row " << I << ": " << Stored[I].toStdString();
            break;
        }
    }
    // A stopped run reports nothing, not even removed duplicates.
    EXPECT_TRUE(TMessageBoxes::Shown().empty());
    EXPECT_FALSE(Page()->GridModel()->IsFrozen());
    EXPECT_EQ(Page()->GridModel()->rowCount(), Count);
    // Row 0 is checked only when the run changed at least one row before the stop.
    if (Result.Changed > 0) {
        EXPECT_EQ(GridPhone(0), u"+79001000000"_s);
    }
    // Changed is below Count, so the last row is never reached and keeps its typed form.
    EXPECT_EQ(GridPhone(Count - 1), u"8 (900) "_s + QString::number(1000000 + Count - 1));
}

} // namespace

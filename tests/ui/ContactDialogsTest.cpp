/*
 * Tests three dialogs around contacts: the editable list of saved names, the column choice and the
 * database encryption settings. The list dialog reports to its owner through rename and delete
 * callbacks, which TListOwner records and answers. Message boxes are answered from answers queued
 * in TMessageBoxes beforehand, and each box shown is recorded there. Dialogs the code opens
 * modally itself are handled by WhenModal handlers registered before the click or call that opens
 * them, because that click returns only after the dialog has closed.
 */
#include "tests/ui/UiTestSupport.h"
#include "ui/DbSettingsDialog.h"
#include "ui/EditListDialog.h"
#include "ui/FieldSelectionDialog.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

class ContactDialogsTest : public ::testing::Test
{
protected:
    // Resetting both before and after each test clears queued answers and the record of shown
    // boxes, so an answer left unused in one test cannot answer a box in the next, nor can a box
    // be counted twice.
    void SetUp() override { TMessageBoxes::Reset(); }
    void TearDown() override { TMessageBoxes::Reset(); }

    static void Press(QDialog &Dialog, QDialogButtonBox::StandardButton Button)
    {
        // findChild and button give null when there is no button box or no such button, so the
        // dialog must own a box with that standard button.
        QTest::mouseClick(Dialog.findChild<QDialogButtonBox *>()->button(Button), Qt::LeftButton);
    }
};

// --- The list of saved names ---------------------------------------------------------------------------

// The owner's side of the list: the calls it got, what it answers, and the names it keeps.
struct TListOwner
{
    struct TCall
    {
        // The row the dialog reported for the name, counted from 0.
        int Position;
        QString OldName, NewName;
    };
    std::vector<TCall> Renames;
    // Delete calls leave NewName empty; both vectors keep the calls in the order they came.
    std::vector<TCall> Deletes;
    // Returned by both callbacks; false tells the dialog to keep the name as it was.
    bool Agree = true;

    TfrmEditList::TOnRename OnRename()
    {
        // The lambda captures this, so the owner must outlive the dialog it is handed to. NewName
        // is recorded before the '&' is stripped: "Бе&та-2" is recorded as sent, while the dialog
        // shows the returned "Бета-2".
        return [this](int Position, const QString &OldName, QString &NewName) {
            Renames.push_back({Position, OldName, NewName});
            NewName.remove(u'&'); // the name as the owner stores it
            return Agree;
        };
    }
    TfrmEditList::TOnDelete OnDelete()
    {
        return [this](int Position, const QString &Name) {
            Deletes.push_back({Position, Name, QString()});
            return Agree;
        };
    }
};

// Answers the program's name dialog, whichever dialog class shows it: its one field gets Answer (nullopt:
// cancelled); its label and the proposal it held are handed back.
void AnswerNameDialog(std::optional<QString> Answer, QString *Label = nullptr, QString *Proposal = nullptr)
{
    // Captured by copy, so Label and Proposal must still point to live strings when the dialog
    // opens.
    WhenModal<QDialog>([=](QDialog &Dialog) {
        QLineEdit *Field = Dialog.findChild<QLineEdit *>();
        ASSERT_NE(Field, nullptr);
        if (Label) {
            QStringList Texts;
            // Only non-empty captions are joined with '|', so a dialog with one caption yields
            // exactly that caption, such as "Новое название:".
            for (const QLabel *Caption : Dialog.findChildren<QLabel *>())
                if (!Caption->text().isEmpty())
                    Texts += Caption->text();
            *Label = Texts.join(u'|');
        }
        if (Proposal)
            *Proposal = Field->text();
        // A cancelled answer rejects without touching the field, so Proposal still holds the text
        // the dialog proposed.
        if (!Answer) {
            Dialog.reject();
            return;
        }
        Field->setText(*Answer);
        Dialog.accept();
    });
}

TEST_F(ContactDialogsTest, ListShowsTheFirstNameAndWorksOnlyWithNames)
{
    TListOwner Owner;
    TfrmEditList Dialog(u"Список фильтров:"_s, {u"Альфа"_s, u"Бета"_s}, Owner.OnRename(), Owner.OnDelete());
    Dialog.show();
    EXPECT_EQ(Dialog.windowTitle(), u"Список"_s);
    EXPECT_NE(Dialog.findChild<QLabel *>(), nullptr);
    EXPECT_EQ(Dialog.findChild<QLabel *>()->text(), u"Список фильтров:"_s);
    // On opening, the first name is current, so both buttons work at once.
    EXPECT_EQ(Dialog.NameList()->currentRow(), 0);
    EXPECT_TRUE(Dialog.DeleteButton()->isEnabled());
    EXPECT_TRUE(Dialog.RenameButton()->isEnabled());
    QTest::mouseClick(Dialog.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(Dialog.isVisible());

    // With no names there is no current row, and both buttons that act on a name are disabled.
    TfrmEditList Empty(u"Список фильтров:"_s, {}, Owner.OnRename(), Owner.OnDelete());
    Empty.show();
    EXPECT_FALSE(Empty.DeleteButton()->isEnabled());
    EXPECT_FALSE(Empty.RenameButton()->isEnabled());
}

TEST_F(ContactDialogsTest, RenameAsksWithTheNameDialogAndShowsTheOwnersName)
{
    TListOwner Owner;
    TfrmEditList Dialog(u"Список:"_s, {u"Альфа"_s, u"Бета"_s, u"Гамма"_s}, Owner.OnRename(), Owner.OnDelete());
    Dialog.show();
    Dialog.NameList()->setCurrentRow(1);
    QString Label, Proposal;
    // Registered before the click, because the rename click opens the name dialog modally.
    AnswerNameDialog(u"Бе&та-2"_s, &Label, &Proposal);
    QTest::mouseClick(Dialog.RenameButton(), Qt::LeftButton);
    EXPECT_EQ(Label, u"Новое название:"_s);
    EXPECT_EQ(Proposal, u"Бета"_s);
    ASSERT_EQ(Owner.Renames.size(), 1u);
    EXPECT_EQ(Owner.Renames[0].Position, 1);
    EXPECT_EQ(Owner.Renames[0].OldName, u"Бета"_s);
    EXPECT_EQ(Owner.Renames[0].NewName, u"Бе&та-2"_s);
    // The list shows the name as the owner returned it, not as it was typed.
    EXPECT_EQ(Dialog.Names(), (QStringList{u"Альфа"_s, u"Бета-2"_s, u"Гамма"_s}));
    EXPECT_EQ(Dialog.NameList()->item(1)->text(), u"Бета-2"_s);
    EXPECT_EQ(Dialog.NameList()->currentRow(), 1);

    // A double click on a name renames it too: the events of a real one (QTest's own double click sends
    // the second press alone).
    Owner.Agree = false;
    AnswerNameDialog(u"Дельта"_s, nullptr, &Proposal);
    QWidget *Viewport = Dialog.NameList()->viewport();
    const QPoint Third = Dialog.NameList()->visualItemRect(Dialog.NameList()->item(2)).center();
    // The single click makes the third row current; the double click and the release that follow
    // complete the press, release, double-press, release sequence of a real double click.
    QTest::mouseClick(Viewport, Qt::LeftButton, {}, Third);
    QTest::mouseDClick(Viewport, Qt::LeftButton, {}, Third);
    QTest::mouseRelease(Viewport, Qt::LeftButton, {}, Third);
    EXPECT_EQ(Proposal, u"Гамма"_s);
    ASSERT_EQ(Owner.Renames.size(), 2u);
    EXPECT_EQ(Owner.Renames[1].Position, 2);
    // The owner refused: the list keeps the name. A cancelled name dialog does not reach the owner.
    EXPECT_EQ(Dialog.Names(), (QStringList{u"Альфа"_s, u"Бета-2"_s, u"Гамма"_s}));
    // The cancelled dialog must leave the owner's record at two calls.
    AnswerNameDialog(std::nullopt);
    QTest::mouseClick(Dialog.RenameButton(), Qt::LeftButton);
    EXPECT_EQ(Owner.Renames.size(), 2u);
}

TEST_F(ContactDialogsTest, DeleteAsksAndKeepsThePositionOrTakesTheLast)
{
    TListOwner Owner;
    TfrmEditList Dialog(u"Список:"_s, {u"A"_s, u"B"_s, u"C"_s}, Owner.OnRename(), Owner.OnDelete());
    Dialog.show();
    Dialog.NameList()->setCurrentRow(1);

    // "No" in the confirmation box stops the delete before the owner is asked.
    TMessageBoxes::QueueAnswer(TMsgResult::No);
    QTest::mouseClick(Dialog.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
    const TMessageBoxes::TShownBox Box = TMessageBoxes::Shown().front();
    EXPECT_EQ(Box.Text, u"Удалить \"B\"?"_s);
    EXPECT_EQ(Box.Title, u"Подтверждение"_s);
    EXPECT_EQ(Box.Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Box.Icon, TMsgIcon::Question);
    EXPECT_TRUE(Owner.Deletes.empty());

    const struct
    {
        QStringList Left;
        int Current;
    } Steps[] = {{{u"A"_s, u"C"_s}, 1}, {{u"A"_s}, 0}, {{}, -1}};
    for (const auto &Step : Steps) {
        TMessageBoxes::QueueAnswer(TMsgResult::Yes);
        QTest::mouseClick(Dialog.DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(Dialog.Names(), Step.Left);
        EXPECT_EQ(Dialog.NameList()->count(), Step.Left.size());
        EXPECT_EQ(Dialog.NameList()->currentRow(), Step.Current);
    }
    ASSERT_EQ(Owner.Deletes.size(), 3u);
    EXPECT_EQ(Owner.Deletes[0].Position, 1);
    EXPECT_EQ(Owner.Deletes[0].OldName, u"B"_s);
    EXPECT_EQ(Owner.Deletes[1].OldName, u"C"_s);
    EXPECT_EQ(Owner.Deletes[2].OldName, u"A"_s);
    // An emptied list disables the buttons just as a list that started empty does.
    EXPECT_FALSE(Dialog.DeleteButton()->isEnabled());
    EXPECT_FALSE(Dialog.RenameButton()->isEnabled());

    // The owner refusing keeps the name.
    TListOwner Refusing;
    Refusing.Agree = false;
    TfrmEditList Kept(u"Список:"_s, {u"A"_s}, Refusing.OnRename(), Refusing.OnDelete());
    Kept.show();
    // The user confirms, so the refusal comes from the owner alone.
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    QTest::mouseClick(Kept.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(Refusing.Deletes.size(), 1u);
    EXPECT_EQ(Kept.Names(), QStringList{u"A"_s});
    EXPECT_EQ(Kept.NameList()->currentRow(), 0);
}

// --- The column choice ---------------------------------------------------------------------------------

TEST_F(ContactDialogsTest, ColumnChoiceTicksTheShownColumnsAndGivesTheTickedPositions)
{
    // The expected ticked positions 1 and 3 are the two entries whose fourth value is true; the
    // width of the second entry has no effect on being ticked.
    TGridColumns Columns = {
        {u"ID"_s, u"Код"_s, 0, false, true},
        {u"Phone"_s, u"A - Телефон"_s, 120, true, false},
        {u"Birthday"_s, u"B - День рождения"_s, 0, false, false},
        {u"SendError"_s, u"O - Ошибка отправки"_s, 0, true, true}, // shown, though without width
    };
    TfrmFieldSelection Dialog(TfrmFieldSelection::ExportTitle(), Columns);
    Dialog.show();
    EXPECT_EQ(Dialog.windowTitle(), u"Выбор колонок для экспорта данных"_s);
    ASSERT_EQ(Dialog.FieldList()->count(), Columns.size());
    for (int I = 0; I < Columns.size(); ++I)
        EXPECT_EQ(Dialog.FieldList()->item(I)->text(), Columns[I].Title);
    EXPECT_EQ(Dialog.FieldList()->currentRow(), 0);
    // Positions come in list order, ascending, counted from 0.
    EXPECT_EQ(Dialog.GetSelectedFields(), (QList<int>{1, 3}));

    // The space bar ticks the current line.
    Dialog.FieldList()->setCurrentRow(2);
    QTest::keyClick(Dialog.FieldList(), Qt::Key_Space);
    EXPECT_EQ(Dialog.GetSelectedFields(), (QList<int>{1, 2, 3}));
    // Clear unticks every line and Select all ticks all four, whatever was ticked before.
    QTest::mouseClick(Dialog.ClearButton(), Qt::LeftButton);
    EXPECT_TRUE(Dialog.GetSelectedFields().isEmpty());
    QTest::mouseClick(Dialog.SelectAllButton(), Qt::LeftButton);
    EXPECT_EQ(Dialog.GetSelectedFields(), (QList<int>{0, 1, 2, 3}));
    Press(Dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(TfrmFieldSelection::ColumnsTitle(), u"Выбор колонок"_s);
}

// --- The encryption dialog -----------------------------------------------------------------------------

TEST_F(ContactDialogsTest, EncryptionFieldsWorkOnlyWhileTheBoxIsTicked)
{
    // Both starting states: the encryption box starts as ticked as the password flag passed in,
    // and the fields are usable only when it is.
    for (const bool HasPassword : {false, true}) {
        SCOPED_TRACE(HasPassword);
        TfrmDbSettings Dialog(HasPassword);
        Dialog.show();
        EXPECT_EQ(Dialog.windowTitle(), u"Шифрование базы данных"_s);
        EXPECT_EQ(Dialog.EncryptBox()->isChecked(), HasPassword);
        EXPECT_EQ(Dialog.PasswordField()->isEnabled(), HasPassword);
        EXPECT_EQ(Dialog.ConfirmationField()->isEnabled(), HasPassword);
        EXPECT_TRUE(Dialog.PasswordField()->text().isEmpty());
        EXPECT_EQ(Dialog.PasswordField()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Dialog.ConfirmationField()->echoMode(), QLineEdit::Password);
    }
    TfrmDbSettings Dialog(false);
    Dialog.show();
    Dialog.activateWindow();
    // The window must be active for the focus check after the click; the click at (4, 4) lands
    // inside the check box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    QTest::mouseClick(Dialog.EncryptBox(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(Dialog.PasswordField()->isEnabled());
    EXPECT_TRUE(Dialog.ConfirmationField()->isEnabled());
    EXPECT_TRUE(Dialog.PasswordField()->hasFocus());
}

TEST_F(ContactDialogsTest, EncryptionOkChecksThePasswordWhileTheBoxIsTicked)
{
    const QString Missing = u"Пароль должен быть задан!"_s;
    // The mismatch text carries a CRLF line break between its two sentences.
    const QString Mismatch = u"Пароль подтвержден неверно!\r\nПароль и подтверждение должны совпадать."_s;
    const struct
    {
        const char *Name;
        bool Encrypt;
        QString Password, Confirmation;
        QString Error; // empty: accepted
    } Cases[] = {
        {"cleared: nothing checked", false, QString(), u"x"_s, QString()},
        {"no password", true, QString(), QString(), Missing},
        {"confirmation differs", true, u"тайна"_s, u"тайн"_s, Mismatch},
        {"same twice", true, u"тайна"_s, u"тайна"_s, QString()},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Reset for each case, so Shown holds only the box of the current case.
        TMessageBoxes::Reset();
        TfrmDbSettings Dialog(true);
        Dialog.show();
        Dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
        TypeText(Dialog.PasswordField(), Case.Password);
        TypeText(Dialog.ConfirmationField(), Case.Confirmation);
        // Focus is moved away from the password field, so its focus after an error shows that the
        // dialog put it back there.
        Dialog.ConfirmationField()->setFocus();
        // Set after typing: the fields are enabled because the dialog started ticked, and the
        // first case unticks the box to show that the password is then not checked.
        Dialog.EncryptBox()->setChecked(Case.Encrypt);
        // Queued for every case, though only the two failing cases show a box; the next case's
        // reset drops an unused answer.
        TMessageBoxes::QueueAnswer(TMsgResult::Ok);
        Press(Dialog, QDialogButtonBox::Ok);
        if (Case.Error.isEmpty()) {
            EXPECT_EQ(Dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(TMessageBoxes::Shown().empty());
            EXPECT_EQ(Dialog.Choice().Encrypt, Case.Encrypt);
            // An unticked box reports an empty password even when text was typed.
            EXPECT_EQ(Dialog.Choice().Password, Case.Encrypt ? Case.Password : QString());
            continue;
        }
        EXPECT_TRUE(Dialog.isVisible());
        ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
        EXPECT_EQ(TMessageBoxes::Shown().front().Text, Case.Error);
        EXPECT_EQ(TMessageBoxes::Shown().front().Title, u"Ошибка"_s);
        EXPECT_EQ(TMessageBoxes::Shown().front().Icon, TMsgIcon::Error);
        EXPECT_TRUE(Dialog.PasswordField()->hasFocus());
    }
}

TEST_F(ContactDialogsTest, EncryptionAskGivesTheAnswerOnOkOnly)
{
    WhenModal<TfrmDbSettings>([](TfrmDbSettings &Dialog) {
        Dialog.EncryptBox()->setChecked(true);
        TypeText(Dialog.PasswordField(), u"тайна"_s);
        TypeText(Dialog.ConfirmationField(), u"тайна"_s);
        // Return in the confirmation field accepts the dialog, as the OK button would.
        QTest::keyClick(Dialog.ConfirmationField(), Qt::Key_Return);
    });
    // Ask shows the dialog modally with no parent and gives a choice only when OK was pressed.
    const std::optional<TDbEncryptionChoice> Choice = TfrmDbSettings::Ask(false, nullptr);
    ASSERT_TRUE(Choice.has_value());
    EXPECT_TRUE(Choice->Encrypt);
    EXPECT_EQ(Choice->Password, u"тайна"_s);

    WhenModal<TfrmDbSettings>([](TfrmDbSettings &Dialog) {
        Dialog.EncryptBox()->setChecked(false);
        // Escape rejects the dialog, so Ask gives no value even though the box was changed.
        QTest::keyClick(&Dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(TfrmDbSettings::Ask(true, nullptr).has_value());
}

} // namespace

/*
 * Drives the message page of a started session through its widgets, in a temporary data home over
 * a sandboxed gateway. The fixture starts the session, adds two contacts, opens the first group
 * and shows the page with the template editor focused. Each test then types, pastes or triggers
 * menu items and dialogs, and checks the editor, the composer's template, the example, the counter
 * and alphabet labels, the stored templates, the sender address box and the sandbox's requests.
 * Modal dialogs and message boxes are answered ahead of time: WhenModal handlers and queued
 * TMessageBoxes answers must be registered before the action that opens them.
 */
#include "ui/MessagePage.h"

#include "app/AppSession.h"
#include "app/GatewayLogin.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "store/GridColumns.h"
#include "store/Schema.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/core/QtPrinters.h"
#include "tests/support/SandboxFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowSandboxTest.h"
#include "ui/AddSenderAddressDialog.h"
#include "ui/EditListDialog.h"
#include "ui/MessageBoxes.h"
#include "ui/NameDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/SendMessageDialog.h"
#include "ui/SenderAddressCombo.h"
#include "ui/TemplateEditor.h"
#include "ui/WindowInteraction.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A started session in a temporary home with the Message page over its first group.
class MessagePageTest : public WindowSandboxTest
{
protected:
    void SetUp() override
    {
        // The sandbox base comes up first, so the session below is built over its deployment and
        // interaction objects.
        WindowSandboxTest::SetUp();
        StartOnceBefore();
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
        // Startup must end Ready, or no test here has a session to drive, so the fixture stops at
        // once.
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
        // The two contacts are inserted straight into the database before the group is opened, so
        // the grid shows them in this order; tests expect "Анна" as the current contact and
        // "Борис" after one Next().
        AddContact(u"+79000000001"_s, u"Анна"_s);
        AddContact(u"+79000000002"_s, u"Борис"_s);
        Session->Groups().OpenGroup(0);
        Page = std::make_unique<TMessagePage>(*Session);
        // Dialogs and message boxes opened through the interaction get the page as their parent
        // window.
        Interaction.SetParentWindow(Page.get());
        Page->resize(900, 600);
        Page->SessionStarted();
        Page->show();
        // Key clicks and tooltips need a window that is really on screen, so the fixture stops if
        // it is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
        Page->activateWindow();
        // Keys sent with QTest go to the widget that has the focus, so the editor is focused last.
        Editor()->setFocus();
    }
    void TearDown() override
    {
        // The page was built over the session, so it is destroyed first, then the session, then
        // the sandbox.
        Page.reset();
        Session.reset();
        WindowSandboxTest::TearDown();
    }

    void AddContact(const QString &Phone, const QString &Name)
    {
        // Only Phone and FName are set; any other column of the row keeps its default.
        TDbStatement Insert(Session->Database(), u"INSERT INTO Customers (Phone, FName) VALUES (:Phone, :Name)"_s);
        Insert.Bind(u":Phone"_s, Phone);
        Insert.Bind(u":Name"_s, Name);
        Insert.Execute();
    }

    TTemplateEditor *Editor() const { return Page->Editor(); }
    // The example, the counter and the alphabet line follow the template's edits on the next turn of the
    // event loop: true once the example shows Text.
    bool ExampleShows(const QString &Text) const
    {
        // WaitUntil turns the event loop until the condition holds, so a refill posted for the
        // next turn is seen; the result is false if it never holds.
        return WaitUntil([&] { return Page->Example()->toPlainText() == Text; });
    }
    // Puts Text in the editor as one edit and the cursor at its end.
    void SetText(const QString &Text)
    {
        Editor()->SetText(Text);
        // Without this the cursor would stay wherever SetText left it, and the next typed text
        // could land elsewhere.
        Editor()->moveCursor(QTextCursor::End);
    }
    void Paste(const QString &Text)
    {
        QApplication::clipboard()->setText(Text);
        // Ctrl+V goes through the editor's own paste, so the length limit and undo grouping apply
        // as for a person's paste.
        QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    }
    void Undo() { QTest::keyClick(Editor(), Qt::Key_Z, Qt::ControlModifier); }
    QString StoredTemplate(const QString &Name)
    {
        TDbStatement Select(Session->Database(), u"SELECT Template FROM Templates WHERE Name = :Name"_s);
        Select.Bind(u":Name"_s, Name);
        return Select.Step() ? Select.ColumnValue(0).ToString() : u"<none>"_s;
    }
    int TemplateRows() { return Session->Database().QueryValue(u"SELECT COUNT(*) FROM Templates"_s).ToInteger(); }
    QStringList MenuCaptions(QMenu *Menu)
    {
        QStringList Captions;
        // Separators and hidden actions are skipped, so the list holds only the captions a person
        // can see.
        for (QAction *Item : Menu->actions())
            if (!Item->isSeparator() && Item->isVisible())
                Captions.append(Item->text());
        return Captions;
    }
    QAction *MenuItem(QMenu *Menu, const QString &Caption)
    {
        // Matches the exact caption, hidden items included; null when none matches.
        for (QAction *Item : Menu->actions())
            if (Item->text() == Caption)
                return Item;
        return nullptr;
    }
    QStringList BoxItems() const
    {
        QStringList Items;
        for (int I = 0; I < Page->SenderAddressBox()->count(); ++I)
            Items.append(Page->SenderAddressBox()->itemText(I));
        return Items;
    }
    static QStringList BoxTexts()
    {
        QStringList Texts;
        // Collects every box shown since the last reset, in the order shown.
        for (const TMessageBoxes::TShownBox &Box : TMessageBoxes::Shown())
            Texts.append(Box.Text);
        return Texts;
    }
    // The address box opened as the person opens it, and closed again.
    void OpenAddressBox()
    {
        // Showing the popup is what asks the gateway for the list; hiding it at once leaves the
        // box as a person would after a glance.
        Page->SenderAddressBox()->showPopup();
        Page->SenderAddressBox()->hidePopup();
    }
    // Answers the next name dialog with Name.
    static void AnswerName(const QString &Name)
    {
        // The handler runs when the next name dialog opens, so this must be called before the
        // action that opens it; Name is captured by value because the dialog opens after this
        // returns.
        WhenModal<TfrmName>([Name](TfrmName &Dialog) {
            Dialog.NameField()->setText(Name);
            Dialog.accept();
        });
    }

    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TMessagePage> Page;
};

} // namespace

TEST_F(MessagePageTest, TypingUpdatesTheCounterTheAlphabetAndTheExample)
{
    // The three alphabet lines: GSM, Unicode, and Unicode with the suffix for a text typed mostly
    // in non-Latin letters.
    const QString Gsm = u"Алфавит: GSM (160 символов в СМС)"_s;
    const QString Ucs2 = u"Алфавит: Юникод (70 символов в СМС)"_s;
    const QString Cyrillic = u"Алфавит: Юникод (70 символов в СМС): текст набран не латиницей"_s;
    struct TCase
    {
        const char *Name;
        QString Typed;
        QString Counter;
        QString Alphabet;
        QString Example;
        bool Comment;
    } const Cases[] = {
        {"Latin", u"Hello!"_s, u"Символов: 6, частей: 1"_s, Gsm, u"Hello!"_s, false},
        {"Cyrillic", u"Привет"_s, u"Символов: 6, частей: 1"_s, Ucs2, u"Привет"_s, false},
        {"ExtensionCharacter", u"a{b}"_s, u"Символов: 4, частей: 1"_s, Ucs2, u"a{b}"_s, false},
        {"Latin160", QString(160, u'x'), u"Символов: 160, частей: 1"_s, Gsm, QString(160, u'x'), false},
        {"Latin161", QString(161, u'x'), u"Символов: 161, частей: 2"_s, Gsm, QString(161, u'x'), false},
        {"Cyrillic70", QString(70, u'ж'), u"Символов: 70, частей: 1"_s, Cyrillic, QString(70, u'ж'), false},
        {"Cyrillic71", QString(71, u'ж'), u"Символов: 71, частей: 2"_s, Cyrillic, QString(71, u'ж'), false},
        {"Placeholder", u"((d)), hi"_s, u"Символов: не менее 4, частей: не менее 1"_s, Ucs2, u"Анна, hi"_s, true},
    };
    for (const TCase &Case : Cases) {
        // Clearing first keeps every case independent of the one before.
        Editor()->clear();
        TypeText(Editor(), Case.Typed);
        EXPECT_EQ(Editor()->Text(), Case.Typed) << Case.Name;
        EXPECT_EQ(Session->Composer().Template(), Case.Typed) << Case.Name;
        // The example follows on the next turn of the event loop, so it is waited for before the
        // labels are read.
        EXPECT_TRUE(ExampleShows(Case.Example)) << Case.Name << ": " << Page->Example()->toPlainText().toStdString();
        EXPECT_EQ(Page->CounterLabel()->text(), Case.Counter) << Case.Name;
        EXPECT_EQ(Page->AlphabetLabel()->text(), Case.Alphabet) << Case.Name;
        EXPECT_EQ(Page->ExampleComment()->isVisible(), Case.Comment) << Case.Name;
    }
}

TEST_F(MessagePageTest, ExampleFollowsTheGridContactAndTransliteration)
{
    SetText(u"((D)), привет"_s);
    // The first row of the grid is "Анна", so she fills the placeholder.
    EXPECT_TRUE(ExampleShows(u"Анна, привет"_s));
    Session->Groups().tblCustomersGrid().Next();
    // Moving the grid alone does not change the example; Refresh makes the page read the current
    // row again.
    Page->Refresh();
    EXPECT_EQ(Page->Example()->toPlainText(), u"Борис, привет"_s);

    Page->TransliterateBox()->click();
    EXPECT_TRUE(Session->Composer().TransliterateMessage());
    // Transliteration changes both the name and the text, and with only Latin left the alphabet
    // turns to GSM.
    EXPECT_EQ(Page->Example()->toPlainText(), u"Boris, privet"_s);
    EXPECT_EQ(Page->AlphabetLabel()->text(), u"Алфавит: GSM (160 символов в СМС)"_s);
    // ", privet" is eight characters; the placeholder's length is not known, so the counter says
    // "at least".
    EXPECT_EQ(Page->CounterLabel()->text(), u"Символов: не менее 8, частей: не менее 1"_s);
}

TEST_F(MessagePageTest, TheEditorRefusesThe3001stCharacterTypedOrPasted)
{
    // One short of the limit: the first of "bc" fits, the second would be the 3001st.
    const QString Full(2999, u'a');
    SetText(Full);
    TypeText(Editor(), u"bc"_s);
    EXPECT_EQ(Editor()->Text(), Full + u"b"_s);
    // A line break is a character too, so Return is refused as well.
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(Editor()->Text(), Full + u"b"_s);
    // One undo takes away the "b" and nothing else, proving the refused keys added no step.
    Undo();
    EXPECT_EQ(Editor()->Text(), Full) << "the refused keys left no undo step of their own";

    SetText(QString(2990, u'a'));
    // Twenty characters pasted after 2990: only the first ten fit.
    Paste(u"0123456789ABCDEFGHIJ"_s);
    EXPECT_EQ(Editor()->Text(), QString(2990, u'a') + u"0123456789"_s);
    Undo();
    EXPECT_EQ(Editor()->Text(), QString(2990, u'a')) << "the cut paste is one undo step";

    // A selection makes room for what replaces it.
    QTextCursor Cursor = Editor()->textCursor();
    // After the undo the text is 2990 characters; the last five are selected, so 2985 stay and
    // fifteen of the pasted characters fit.
    Cursor.movePosition(QTextCursor::End);
    Cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 5);
    Editor()->setTextCursor(Cursor);
    Paste(u"ABCDEFGHIJKLMNOPQRSTU"_s);
    EXPECT_EQ(Editor()->Text(), QString(2985, u'a') + u"ABCDEFGHIJKLMNO"_s);

    // A surrogate pair that does not fit whole is left out, line breaks count as one character each.
    SetText(QString(2996, u'a'));
    // "\r\n" goes in as one line break, so b, the break and c take three places and reach 2999;
    // the emoji needs two and is dropped whole.
    Paste(u"b\r\nc\U0001F600"_s);
    EXPECT_EQ(Editor()->Text(), QString(2996, u'a') + u"b\nc"_s);
    EXPECT_EQ(Session->Composer().Template().size(), 2999);

    // A template loaded from elsewhere is cut too.
    SetText(QString(3005, u'z'));
    // Text set from code is cut to the same limit as typed text.
    EXPECT_EQ(Editor()->Text().size(), TTemplateEditor::MaxLength);
}

TEST_F(MessagePageTest, InsertFieldPutsTheCodeAtTheCursor)
{
    // The menu is filled on demand, so it is filled before its captions are read.
    Page->FillInsertFieldMenu();
    const QStringList Captions = MenuCaptions(Page->InsertFieldMenu());
    ASSERT_GE(Captions.size(), 6);
    QStringList Codes;
    for (const QString &Caption : Captions)
        Codes.append(Caption.section(u" - "_s, 0, 0));
    EXPECT_EQ(Codes.mid(0, 6), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
    for (const TGridColumn &Column : Session->Groups().Columns()) {
        // Only contact columns may be offered; a non-contact column's title must not appear among
        // the captions.
        if (!IsContactColumn(Column.FieldName)) {
            EXPECT_FALSE(Captions.contains(Column.Title)) << Column.Title.toStdString();
        }
    }

    SetText(u"Привет, !"_s);
    QTextCursor Cursor = Editor()->textCursor();
    // Position 8 is right after "Привет, ", before the "!".
    Cursor.setPosition(8);
    Editor()->setTextCursor(Cursor);
    // The action at the code's index is taken, so the menu's order must match the captions' order.
    Page->InsertFieldMenu()->actions().at(Codes.indexOf(u"D"_s))->trigger();
    EXPECT_EQ(Editor()->Text(), u"Привет, ((D))!"_s);
    // The five characters of "((D))" put the cursor at 8 + 5 = 13, right after the code.
    EXPECT_EQ(Editor()->textCursor().position(), 13);
    EXPECT_TRUE(ExampleShows(u"Привет, Анна!"_s));

    // A selection is replaced; a placeholder that does not fit is not inserted at all.
    Cursor.setPosition(8);
    // Positions 8 to 13 hold "((D))", which is replaced.
    Cursor.setPosition(13, QTextCursor::KeepAnchor);
    Editor()->setTextCursor(Cursor);
    Page->InsertField(u"C"_s);
    EXPECT_EQ(Editor()->Text(), u"Привет, ((C))!"_s);
    SetText(QString(2997, u'a'));
    // 2997 + 5 = 3002 is over the limit, so nothing is inserted, not even part of the code.
    Page->InsertField(u"D"_s);
    EXPECT_EQ(Editor()->Text(), QString(2997, u'a'));
}

TEST_F(MessagePageTest, TemplatesAreSavedOverwrittenLoadedRenamedAndDeleted)
{
    Page->BuildTemplatesMenu();
    // With no templates stored only the save item is visible.
    EXPECT_EQ(MenuCaptions(Page->TemplatesMenu()), QStringList{u"Сохранить..."_s});

    SetText(u"Первый"_s);
    AnswerName(u"Акция & скидки"_s);
    MenuItem(Page->TemplatesMenu(), u"Сохранить..."_s)->trigger();
    // The name is stored without its "&", leaving two spaces; later steps use this stored name.
    EXPECT_EQ(StoredTemplate(u"Акция  скидки"_s), u"Первый"_s);

    // Saved again under its name: asked before overwriting; No keeps the old text, Yes replaces it.
    SetText(u"Второй"_s);
    // The overwrite question gets No first and Yes the second time; the answers are queued before
    // each save.
    TMessageBoxes::QueueAnswer(TMsgResult::No);
    AnswerName(u"Акция  скидки"_s);
    Page->SaveTemplate();
    EXPECT_EQ(StoredTemplate(u"Акция  скидки"_s), u"Первый"_s);
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    AnswerName(u"Акция  скидки"_s);
    Page->SaveTemplate();
    // Both saves under the existing name asked once each, and nothing else was shown.
    ASSERT_EQ(TMessageBoxes::Shown().size(), 2u);
    EXPECT_EQ(TMessageBoxes::Shown().back().Text,
              u"Шаблон с таким названием уже существует. Переписать существующий шаблон?"_s);
    EXPECT_EQ(StoredTemplate(u"Акция  скидки"_s), u"Второй"_s);
    // Overwriting replaced the row in place rather than adding one.
    EXPECT_EQ(TemplateRows(), 1);

    SetText(u"Третий\nс переводом строки"_s);
    AnswerName(u"Б"_s);
    Page->SaveTemplate();
    Page->BuildTemplatesMenu();
    EXPECT_EQ(MenuCaptions(Page->TemplatesMenu()),
              (QStringList{u"Акция  скидки"_s, u"Б"_s, u"Сохранить..."_s, u"Редактировать список..."_s}));

    MenuItem(Page->TemplatesMenu(), u"Акция  скидки"_s)->trigger();
    EXPECT_EQ(Editor()->Text(), u"Второй"_s);
    EXPECT_EQ(Session->Composer().Template(), u"Второй"_s);
    EXPECT_TRUE(ExampleShows(u"Второй"_s));
    // The template was loaded as one edit, so one undo brings back the text before the load.
    Undo();
    EXPECT_EQ(Editor()->Text(), u"Третий\nс переводом строки"_s) << "loading a template is one undo step";

    // The list dialog: "Б" renamed to "Акция  скидки" is refused, then to "В"; "Акция  скидки" deleted.
    QStringList ListedNames;
    WhenModal<TfrmEditList>([&](TfrmEditList &Dialog) {
        // The names are read as the dialog opens, before the rename and delete below change them.
        ListedNames = Dialog.Names();
        Dialog.NameList()->setCurrentRow(1);
        // The Ok answers the refusal of a name already taken; the second rename then succeeds.
        TMessageBoxes::QueueAnswer(TMsgResult::Ok);
        AnswerName(u"Акция  скидки"_s);
        Dialog.RenameButton()->click();
        AnswerName(u"В"_s);
        Dialog.RenameButton()->click();
        Dialog.NameList()->setCurrentRow(0);
        // Yes answers the delete question for the row chosen just before.
        TMessageBoxes::QueueAnswer(TMsgResult::Yes);
        Dialog.DeleteButton()->click();
        Dialog.CloseButton()->click();
    });
    // The WhenModal handler above runs inside this call and closes the dialog, so the checks below
    // see its end result.
    Page->EditTemplateList();
    EXPECT_EQ(ListedNames, (QStringList{u"Акция  скидки"_s, u"Б"_s}));
    EXPECT_TRUE(std::any_of(
        TMessageBoxes::Shown().begin(), TMessageBoxes::Shown().end(),
        [](const TMessageBoxes::TShownBox &Box) { return Box.Text == u"Все шаблоны должны иметь разные имена."_s; }));
    EXPECT_EQ(StoredTemplate(u"В"_s), u"Третий\nс переводом строки"_s);
    EXPECT_EQ(StoredTemplate(u"Акция  скидки"_s), u"<none>"_s);
    EXPECT_EQ(TemplateRows(), 1);
    Page->BuildTemplatesMenu();
    EXPECT_EQ(MenuCaptions(Page->TemplatesMenu()),
              (QStringList{u"В"_s, u"Сохранить..."_s, u"Редактировать список..."_s}));
}

TEST_F(MessagePageTest, HighlightMarksExactlyTheCharactersOutsideTheGsmAlphabet)
{
    // Block 0 is "Aб{c`d" and block 1 is "ё", the emoji, "x" and "~"; the emoji takes two UTF-16
    // units.
    SetText(u"Aб{c`d\nё\U0001F600x~"_s);
    struct TFormat
    {
        int Block;
        int Start;
        int Length;
        QColor Colour;
        bool operator==(const TFormat &) const = default;
    };
    QList<TFormat> Formats;
    int BlockNumber = 0;
    // Collects every format range of every block with the background colour it paints.
    for (QTextBlock Block = Editor()->document()->begin(); Block.isValid(); Block = Block.next(), ++BlockNumber)
        for (const QTextLayout::FormatRange &Range : Block.layout()->formats())
            Formats.append({BlockNumber, Range.start, Range.length, Range.format.background().color()});
    const QColor Unicode = TTemplateEditor::UnicodeColor();
    const QColor Extension = TTemplateEditor::ExtensionColor();
    // Neighbours of one kind show as one range (ё and the emoji).
    const QList<TFormat> Expected{
        {0, 1, 1, Unicode}, {0, 2, 1, Extension}, {0, 4, 1, Unicode}, {1, 0, 3, Unicode}, {1, 4, 1, Extension}};
    ASSERT_EQ(Formats.size(), Expected.size());
    for (qsizetype I = 0; I < Formats.size(); ++I)
        EXPECT_TRUE(Formats[I] == Expected[I]) << "format " << I << " starts at " << Formats[I].Start;

    // The tooltip's character is the one under the position, a surrogate pair whole.
    EXPECT_EQ(Editor()->MarkedCharacterAt(0), QString());
    EXPECT_EQ(Editor()->MarkedCharacterAt(1), u"б"_s);
    EXPECT_EQ(Editor()->MarkedCharacterAt(9), u"\U0001F600"_s);
    // Both halves of the pair give the whole emoji.
    EXPECT_EQ(Editor()->MarkedCharacterAt(8), u"\U0001F600"_s);
}

TEST_F(MessagePageTest, ToolTipTellsThePartsWithAndWithoutTheCharacter)
{
    // 150 GSM letters, then ё, then a placeholder that adds no known length.
    SetText(QString(150, u'a') + u"ё((D))"_s);
    const QRect Where = Editor()->cursorRect([&] {
        QTextCursor Cursor = Editor()->textCursor();
        // Position 150 is the start of ё; two pixels to its right the help event lands on it.
        Cursor.setPosition(150);
        return Cursor;
    }());
    const QPoint Local(Where.x() + 2, Where.center().y());
    QHelpEvent Help(QEvent::ToolTip, Local, Editor()->viewport()->mapToGlobal(Local));
    QApplication::sendEvent(Editor(), &Help);
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_TRUE(QToolTip::text().contains(u"«ё» (U+0451)"_s)) << QToolTip::text().toStdString();
    // With ё the 151 characters are Unicode and take three parts; without it the 150 fit one GSM
    // part.
    EXPECT_TRUE(QToolTip::text().contains(u"с этим символом 3, без него 1"_s)) << QToolTip::text().toStdString();
    // Without a tariff there is no price; the account's tariff prices the mailing of the group's two contacts,
    // each message at least as long as the text without its placeholder.
    EXPECT_FALSE(QToolTip::text().contains(u"руб."_s)) << QToolTip::text().toStdString();
    // With two contacts, three parts each make six and one part each makes two; 15.00 and 5.00 are
    // both 2.50 per part.
    Session->State().SetTariff(Currency::FromUnits(25000));
    // The visible tooltip is hidden so the next help event shows a fresh one with the price.
    QToolTip::hideText();
    QApplication::sendEvent(Editor(), &Help);
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible() && QToolTip::text().contains(u"руб."_s); }));
    // Prices use the locale's decimal point, so the expected text is built with it.
    const QString Separator = QLocale().decimalPoint();
    EXPECT_TRUE(QToolTip::text().endsWith(u"Рассылка по группе (контактов: 2): с этим символом не менее 15"_s +
                                          Separator + u"00 руб., без него не менее 5"_s + Separator + u"00 руб."_s))
        << QToolTip::text().toStdString();
}

// The marks follow each edit in the middle of the text: the ranges after it move with their characters, a
// character typed and erased again leaves the marks as they were, a line break splits them between blocks.
TEST_F(MessagePageTest, MarksFollowEditsInTheMiddleOfTheText)
{
    // The ranges of every block as "block:start+length:u" (Unicode) or "...:e" (extension table).
    const auto Ranges = [this] {
        QStringList Found;
        int Number = 0;
        for (QTextBlock Block = Editor()->document()->begin(); Block.isValid(); Block = Block.next(), ++Number)
            for (const QTextLayout::FormatRange &Range : Block.layout()->formats()) {
                // Strong marks paint a background, light ones an underline, so the colour is read
                // from whichever the range has.
                const QColor Colour = Range.format.hasProperty(QTextFormat::BackgroundBrush)
                                          ? Range.format.background().color()
                                          : Range.format.underlineColor();
                const bool Unicode =
                    Colour == TTemplateEditor::UnicodeColor() || Colour == TTemplateEditor::UnicodeColor().darker(130);
                Found.append(
                    u"%1:%2+%3:%4"_s.arg(Number).arg(Range.start).arg(Range.length).arg(Unicode ? u"u"_s : u"e"_s));
            }
        return Found;
    };
    const auto MoveTo = [this](int Position) {
        QTextCursor Cursor = Editor()->textCursor();
        Cursor.setPosition(Position);
        Editor()->setTextCursor(Cursor);
    };
    struct TStep
    {
        const char *Name;
        int Position; // where the cursor goes first
        QString Typed;
        bool Erase; // Backspace after typing
        QStringList Expected;
    } const Steps[] = {
        {"LatinBeforeTheMarks", 1, u"x"_s, false, {u"0:5+1:e"_s, u"0:7+1:e"_s}},
        {"CyrillicBetweenThem", 6, u"ж"_s, false, {u"0:5+1:e"_s, u"0:6+1:u"_s, u"0:8+1:e"_s}},
        {"CyrillicErasedAgain", 7, QString(), true, {u"0:5+1:e"_s, u"0:7+1:e"_s}},
        {"NextToItsKind", 5, u"ё"_s, false, {u"0:5+1:u"_s, u"0:6+1:e"_s, u"0:8+1:e"_s}},
        {"JoinsTheRun", 5, u"щ"_s, false, {u"0:5+2:u"_s, u"0:7+1:e"_s, u"0:9+1:e"_s}},
        {"LineBreakInTheRun", 6, u"\n"_s, false, {u"0:5+1:u"_s, u"1:0+1:u"_s, u"1:1+1:e"_s, u"1:3+1:e"_s}},
        {"LineBreakErased", 7, QString(), true, {u"0:5+2:u"_s, u"0:7+1:e"_s, u"0:9+1:e"_s}},
    };
    // In "abc {d}" the braces at 4 and 6 are extension characters.
    SetText(u"abc {d}"_s);
    // The steps below run in order, each starting from the text the step before left.
    ASSERT_EQ(Ranges(), (QStringList{u"0:4+1:e"_s, u"0:6+1:e"_s}));
    for (const TStep &Step : Steps) {
        MoveTo(Step.Position);
        if (Step.Typed == u"\n")
            QTest::keyClick(Editor(), Qt::Key_Return);
        else if (!Step.Typed.isEmpty())
            TypeText(Editor(), Step.Typed);
        if (Step.Erase)
            QTest::keyClick(Editor(), Qt::Key_Backspace);
        EXPECT_EQ(Ranges(), Step.Expected) << Step.Name << ": " << Editor()->Text().toStdString();
        // None of these texts has enough Unicode letters for the light marks.
        EXPECT_EQ(Editor()->MarkStyle(), TAlphabetMarks::TMarkStyle::Strong) << Step.Name;
    }
}

// The example is changed in place after each edit: whatever was typed, erased or replaced, the phone shows
// exactly what a fresh expansion of the whole template gives, from its start.
TEST_F(MessagePageTest, ExampleFollowsEveryEditOfALongTemplate)
{
    // 400 x's, " ((D)) " and 400 y's make a template long enough that an edit in the middle is far
    // from either end.
    const QString Long = QString(400, u'x') + u" ((D)) "_s + QString(400, u'y');
    struct TCase
    {
        const char *Name;
        QString Template;
        QString Example;
    } const Cases[] = {
        {"Long", Long, QString(400, u'x') + u" Анна "_s + QString(400, u'y')},
        {"OneMoreInTheMiddle", QString(200, u'x') + u"z"_s + Long.mid(200),
         QString(200, u'x') + u"z"_s + QString(200, u'x') + u" Анна "_s + QString(400, u'y')},
        {"LineBreaks", u"a\n((D))\n\nb"_s, u"a\nАнна\n\nb"_s},
        {"LineBreakGone", u"a\n((D))\nb"_s, u"a\nАнна\nb"_s},
        {"SurrogatePairs", u"\U0001F600((D))\U0001F601"_s, u"\U0001F600Анна\U0001F601"_s},
        {"AnotherPairOfOneHalf", u"\U0001F600((D))\U0001F602"_s, u"\U0001F600Анна\U0001F602"_s},
        {"Repeated", u"((D))((D))"_s, u"АннаАнна"_s},
        {"Empty", QString(), QString()},
        {"AgainAfterEmpty", u"((D))!"_s, u"Анна!"_s},
    };
    for (const TCase &Case : Cases) {
        SetText(Case.Template);
        EXPECT_TRUE(ExampleShows(Case.Example)) << Case.Name;
        // The example keeps one block per line, so an erased line break leaves no empty block
        // behind.
        EXPECT_EQ(Page->Example()->blockCount(), Case.Example.count(u'\n') + 1) << Case.Name;
        // The example's cursor stays at its start, so the phone shows the message from its
        // beginning.
        EXPECT_EQ(Page->Example()->textCursor().position(), 0) << Case.Name;
    }
    // Typed key by key into the middle of the long template.
    SetText(Long);
    QTextCursor Cursor = Editor()->textCursor();
    Cursor.setPosition(100);
    Editor()->setTextCursor(Cursor);
    TypeText(Editor(), u"ж"_s);
    // The q is erased at once, so only "ж" and the line break stay at position 100.
    QTest::keyClick(Editor(), Qt::Key_Return);
    TypeText(Editor(), u"q"_s);
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    EXPECT_TRUE(ExampleShows(QString(100, u'x') + u"ж\n"_s + QString(300, u'x') + u" Анна "_s + QString(400, u'y')));
}

// Keys that come faster than the event loop turns (a held key, a quick typist) are in the template at once;
// the example is refilled once after them, with their last text.
TEST_F(MessagePageTest, BurstOfKeysRefillsTheExampleOnceWithTheLastText)
{
    SetText(u"((D)): "_s);
    ASSERT_TRUE(ExampleShows(u"Анна: "_s));
    // Counts every change of the example's document from here on.
    QSignalSpy Refills(Page->Example()->document(), &QTextDocument::contentsChanged);
    TypeText(Editor(), u"добрый"_s);
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    TypeText(Editor(), u"й день"_s);
    // The template takes every key at once, the Backspace too.
    EXPECT_EQ(Session->Composer().Template(), u"((D)): добрый день"_s);
    EXPECT_TRUE(ExampleShows(u"Анна: добрый день"_s)) << Page->Example()->toPlainText().toStdString();
    // ": добрый день" is thirteen characters; the placeholder is not counted.
    EXPECT_EQ(Page->CounterLabel()->text(), u"Символов: не менее 13, частей: не менее 1"_s);
    // The whole burst refilled the example once.
    EXPECT_EQ(Refills.count(), 1);
}

// A text written in Cyrillic has its letters underlined rather than painted, and the alphabet line says why
// it is Unicode; a few stray characters keep the strong marks. The style follows typing, every line with it.
TEST_F(MessagePageTest, ManyUnicodeLettersGetTheLightMarks)
{
    const auto Painted = [this] {
        QList<bool> Backgrounds;
        for (QTextBlock Block = Editor()->document()->begin(); Block.isValid(); Block = Block.next())
            for (const QTextLayout::FormatRange &Range : Block.layout()->formats()) {
                // Each range is either painted or underlined, never both or neither.
                EXPECT_NE(Range.format.hasProperty(QTextFormat::BackgroundBrush), Range.format.fontUnderline());
                Backgrounds.append(Range.format.hasProperty(QTextFormat::BackgroundBrush));
            }
        return Backgrounds;
    };
    // Nine letters, a run on each line, so two ranges.
    SetText(u"Заказ\nгото"_s); // nine letters
    TypeText(Editor(), u"в"_s);
    // Ten letters still get the strong, painted marks.
    EXPECT_EQ(Editor()->MarkStyle(), TAlphabetMarks::TMarkStyle::Strong);
    EXPECT_EQ(Painted(), QList<bool>({true, true}));
    EXPECT_TRUE(ExampleShows(Editor()->Text()));
    EXPECT_EQ(Page->AlphabetLabel()->text(), u"Алфавит: Юникод (70 символов в СМС)"_s);

    // The eleventh letter turns the style to light for the whole text.
    TypeText(Editor(), u"ы"_s); // the eleventh letter
    EXPECT_EQ(Editor()->MarkStyle(), TAlphabetMarks::TMarkStyle::Light);
    EXPECT_EQ(Painted(), QList<bool>({false, false})) << "the first line is marked again too";
    EXPECT_TRUE(ExampleShows(Editor()->Text()));
    EXPECT_EQ(Page->AlphabetLabel()->text(), u"Алфавит: Юникод (70 символов в СМС): текст набран не латиницей"_s);

    // Back to ten letters the strong marks return on every line.
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    EXPECT_EQ(Editor()->MarkStyle(), TAlphabetMarks::TMarkStyle::Strong);
    EXPECT_EQ(Painted(), QList<bool>({true, true}));
}

// Opening the address box asks the gateway for the account's addresses and keeps the remembered one; the
// refill is no choice of the person's (the change handler does not run); choosing an entry only makes it
// the sender address; an unreachable gateway leaves "TESTSMS" alone.
TEST_F(MessagePageTest, AddressBoxListsTheAccountsAddressesWhenOpened)
{
    // The demo account gets two approved addresses in the sandbox before the page asks for them.
    Sandbox->ApproveAddress(DemoUser(), u"SHOP"_s);
    Sandbox->ApproveAddress(DemoUser(), u"89001234567"_s);
    Session->State().SetCredentials(DemoUser(), DemoPassword());
    Session->State().SetSenderAddressText(u"89001234567"_s); // as the settings file left it
    int Notified = 0;
    // Counts the state's notices of a new address list.
    Session->State().View().SenderAddressesChanged = [&Notified] { ++Notified; };
    // A refill must not look like a choice, so any index change here would mean the change handler
    // could run.
    QSignalSpy Changes(Page->SenderAddressBox(), &QComboBox::currentIndexChanged);
    const int Asked = RequestCount(u"GetSenderAddresses"_s);

    OpenAddressBox();
    EXPECT_EQ(RequestCount(u"GetSenderAddresses"_s), Asked + 1);
    // "TESTSMS" comes first, then the account's addresses as approved.
    EXPECT_EQ(BoxItems(), QStringList({u"TESTSMS"_s, u"SHOP"_s, u"89001234567"_s}));
    EXPECT_EQ(Page->SenderAddressBox()->currentText(), u"89001234567"_s);
    EXPECT_EQ(Page->SenderAddressHeading()->text(), u"89001234567"_s);
    EXPECT_EQ(Changes.count(), 0);
    EXPECT_EQ(Notified, 1); // the refresh's own notice, no second one from the box
    EXPECT_EQ(Session->State().SenderAddressBox().Text, u"89001234567"_s);

    // The person chooses "SHOP": no request, the address of messages and of the picture.
    Page->SenderAddressBox()->setCurrentIndex(1);
    EXPECT_EQ(RequestCount(u"GetSenderAddresses"_s), Asked + 1);
    EXPECT_EQ(Session->State().GetGatewayProperties().Address, u"SHOP"_s);
    EXPECT_EQ(Page->SenderAddressHeading()->text(), u"SHOP"_s);
    OpenAddressBox();
    // A later refill keeps the address just chosen.
    EXPECT_EQ(Page->SenderAddressBox()->currentText(), u"SHOP"_s);

    TSandboxFault Down;
    Down.Kind = TSandboxFault::TKind::HttpStatus;
    Down.Operation = u"GetSenderAddresses"_s;
    // The next address request fails with an HTTP status.
    Sandbox->InjectFault(Down);
    OpenAddressBox();
    // A failed request leaves only "TESTSMS", chosen, and shows no message box.
    EXPECT_EQ(BoxItems(), QStringList({u"TESTSMS"_s}));
    EXPECT_EQ(Page->SenderAddressBox()->currentText(), u"TESTSMS"_s);
    EXPECT_EQ(Page->SenderAddressHeading()->text(), u"TESTSMS"_s);
    EXPECT_EQ(Session->State().SenderAddressBox().Text, u"TESTSMS"_s);
    EXPECT_TRUE(TMessageBoxes::Shown().empty());
}

// The state's notice (login, logout, settings) shows its list; a route without sender addresses hides the
// box and its link and asks the gateway for nothing.
TEST_F(MessagePageTest, AddressBoxFollowsTheStateAndHidesWithoutSenderAddresses)
{
    // The index 2 chooses "B" in the list.
    Session->State().SetSenderAddresses({u"TESTSMS"_s, u"A"_s, u"B"_s}, 2);
    Page->ShowSenderAddresses();
    EXPECT_EQ(BoxItems(), QStringList({u"TESTSMS"_s, u"A"_s, u"B"_s}));
    EXPECT_EQ(Page->SenderAddressBox()->currentText(), u"B"_s);
    EXPECT_TRUE(Page->SenderAddressBox()->isVisible());
    EXPECT_TRUE(Page->AddAddressLink()->isVisible());

    // A modem route has no sender addresses, so the box, its link and its heading all hide.
    Page->SetSenderType(TSenderType::stGSMModem);
    EXPECT_FALSE(Page->SenderAddressBox()->isVisible());
    EXPECT_FALSE(Page->AddAddressLink()->isVisible());
    EXPECT_FALSE(Page->SenderAddressHeading()->isVisible());
    const int Asked = RequestCount(u"GetSenderAddresses"_s);
    // With no box to fill, a refresh sends no request.
    Page->RefreshSenderAddresses();
    EXPECT_EQ(RequestCount(u"GetSenderAddresses"_s), Asked);

    Page->SetSenderType(TSenderType::stSMSGateway);
    EXPECT_TRUE(Page->SenderAddressBox()->isVisible());
    // Back on the gateway the box shows again with the address chosen before.
    EXPECT_EQ(Page->SenderAddressHeading()->text(), u"B"_s);
}

// "Добавить адрес отправителя": every refused address shows its error and keeps the dialog open with the
// focus in the field; the accepted one goes to the moderator as typed, and the list is not asked again.
TEST_F(MessagePageTest, NewSenderAddressIsCheckedThenSentToTheModerator)
{
    Session->State().SetCredentials(DemoUser(), DemoPassword());
    // The common error text; the international phone case adds a hint after it.
    const QString Wrong = u"Адрес задан неверно!\r\nВ адресе может быть до 11 латинских символов (за исключением "
                          u"~\"'`^#{}[]|\\ и + в начале) или до 15 цифр."_s;
    const struct
    {
        const char *Name;
        QString Typed;
        QString Error;
    } Refused[] = {
        {"Blank", u"   "_s, u"Адрес должен быть задан!"_s},
        {"InternationalPhone", u"+79001234567"_s,
         Wrong + u"\r\n\r\nДля номера телефона в качестве адреса вместо телефонного кода страны используйте 8 в "
                 u"начале номера, например, 89001234567."_s},
        {"TwelveLatinLetters", u"ABCDEFGHIJKL"_s, Wrong},
        {"SixteenDigits", u"1234567890123456"_s, Wrong},
        {"ForbiddenCharacter", u"Shop#1"_s, Wrong},
    };
    QStringList Failures;
    QString Heading;
    WhenModal<TfrmAddSenderAddress>([&](TfrmAddSenderAddress &Dialog) {
        Heading = Dialog.windowTitle();
        for (const auto &Case : Refused) {
            // Every case starts with no boxes shown and one Ok queued for its error box.
            TMessageBoxes::Reset();
            TMessageBoxes::QueueAnswer(TMsgResult::Ok);
            Dialog.AddressField()->setText(Case.Typed);
            Dialog.accept();
            // A case fails unless exactly its error was shown, titled "Ошибка", with the dialog
            // still open and the field focused; failures are collected since EXPECT does not stop
            // the loop here.
            if (BoxTexts() != QStringList{Case.Error} || !Dialog.isVisible() ||
                Dialog.focusWidget() != Dialog.AddressField() || TMessageBoxes::Shown().back().Title != u"Ошибка"_s)
                Failures.append(QString::fromLatin1(Case.Name) + u": "_s + BoxTexts().join(u" | "_s));
        }
        TMessageBoxes::Reset();
        // The Ok answers the box that tells the address went to the moderator.
        TMessageBoxes::QueueAnswer(TMsgResult::Ok); // the information
        Dialog.AddressField()->setText(u"Shop-24.ru"_s);
        Dialog.accept();
    });
    const int Asked = RequestCount(u"GetSenderAddresses"_s);
    // Activating the link opens the dialog; the handler above runs inside this emit.
    emit Page->AddAddressLink()->linkActivated(u"add"_s);

    EXPECT_EQ(Heading, u"Добавление адреса отправителя"_s);
    EXPECT_TRUE(Failures.isEmpty()) << Failures.join(u"\n"_s).toStdString();
    // The address reaches the sandbox account exactly as typed.
    EXPECT_EQ(Sandbox->Account(DemoUser())->PendingAddresses, QStringList({u"Shop-24.ru"_s}));
    EXPECT_EQ(RequestCount(u"AddSenderAddressWithModeration"_s), 1);
    EXPECT_EQ(BoxTexts(), QStringList({u"Адрес \"Shop-24.ru\" отправлен модератору для проверки. Когда он будет "
                                       u"добавлен или отклонен, вы получите письмо по электронной почте."_s}));
    // Adding the address does not ask for the list again.
    EXPECT_EQ(RequestCount(u"GetSenderAddresses"_s), Asked);

    // Cancelled: nothing goes to the gateway.
    WhenModal<TfrmAddSenderAddress>([](TfrmAddSenderAddress &Dialog) {
        Dialog.AddressField()->setText(u"OTHER"_s);
        // Rejecting the dialog sends nothing.
        Dialog.reject();
    });
    Page->AddSenderAddress();
    EXPECT_EQ(RequestCount(u"AddSenderAddressWithModeration"_s), 1);
}

// "Отправить тестовое СМС": the dialog holds the current contact's phone and message, refuses an empty
// phone, and sends one SMS to the number typed; the group's rows are not touched.
TEST_F(MessagePageTest, TestSmsSendsOneMessageAndWritesNothing)
{
    Session->State().SetCredentials(DemoUser(), DemoPassword());
    // Every row gets a send mark and an old error, so any write by the test SMS would show below.
    Session->Database().Execute(u"UPDATE Customers SET Sent = 5, SendError = 'old'"_s);
    SetText(u"((D)), привет!"_s);
    QString Prefilled;
    bool StayedOpen = false;
    WhenModal<TfrmSendMessage>([&](TfrmSendMessage &Dialog) {
        // The dialog is prefilled with the current contact's phone and the expanded message.
        Prefilled = Dialog.Phone() + u" "_s + Dialog.Text();
        Dialog.PhoneField()->clear();
        // Accepting with an empty phone shows the error and leaves the dialog open.
        Dialog.accept();
        StayedOpen = Dialog.isVisible() && Dialog.focusWidget() == Dialog.PhoneField();
        Dialog.PhoneField()->setText(u"8 (900) 555-44-33"_s);
        Dialog.TextField()->setPlainText(u"Проверка"_s);
        // The second accept sends with the typed phone and text, replacing what was prefilled.
        Dialog.accept();
    });
    // The two answers are queued in the order the boxes come: the empty-phone error, then the
    // success notice.
    TMessageBoxes::QueueAnswer(TMsgResult::Ok); // the empty phone
    TMessageBoxes::QueueAnswer(TMsgResult::Ok); // sent
    QTest::mouseClick(Page->TestSmsButton(), Qt::LeftButton);

    EXPECT_EQ(Prefilled, u"+79000000001 Анна, привет!"_s);
    EXPECT_TRUE(StayedOpen);
    EXPECT_EQ(BoxTexts(), QStringList({u"Номер телефона должен быть задан!"_s, u"Сообщение успешно отправлено."_s}));
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 1);
    // The typed phone reaches the gateway as digits only, with the leading 8 turned into 7.
    EXPECT_EQ(Messages[0].Phone, u"79005554433"_s);
    EXPECT_EQ(Messages[0].Text, u"Проверка"_s);
    // Both rows still hold exactly what the UPDATE set, so the test SMS wrote nothing to the
    // group.
    EXPECT_EQ(Session->Database()
                  .QueryValue(u"SELECT count(*) FROM Customers WHERE Sent = 5 AND SendError = 'old' AND SentDate IS "
                              u"NULL AND MessageIds IS NULL"_s)
                  .ToInteger(),
              2);
}

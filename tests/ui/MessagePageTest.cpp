#include "ui/MessagePage.h"

#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "store/GridColumns.h"
#include "store/Schema.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/SandboxFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/EditListDialog.h"
#include "ui/MessageBoxes.h"
#include "ui/NameDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/TemplateEditor.h"
#include "ui/WindowInteraction.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A started session in a temporary home with the Message page over its first group.
class MessagePageTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ResetProxySettings();
        TMessageBoxes::Reset();
        QDir().mkpath(SettingsFolder());
        // Not the first start: no account wizard in the way.
        {
            TAppSession Earlier(Deployment, Interaction, nullptr);
            ASSERT_EQ(Earlier.Startup({}), TAppSession::TStartupEnd::Ready);
            Earlier.Close();
        }
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
        AddContact(u"+79000000001"_s, u"Анна"_s);
        AddContact(u"+79000000002"_s, u"Борис"_s);
        Session->Groups().OpenGroup(0);
        Page = std::make_unique<TMessagePage>(*Session);
        Interaction.SetParentWindow(Page.get());
        Page->resize(900, 600);
        Page->SessionStarted();
        Page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Page.get()));
        Page->activateWindow();
        Editor()->setFocus();
    }
    void TearDown() override
    {
        Page.reset();
        Session.reset();
        TMessageBoxes::Reset();
        ResetProxySettings();
    }

    void AddContact(const QString &Phone, const QString &Name)
    {
        TDbStatement Insert(Session->Database(), u"INSERT INTO Customers (Phone, FName) VALUES (:Phone, :Name)"_s);
        Insert.Bind(u":Phone"_s, Phone);
        Insert.Bind(u":Name"_s, Name);
        Insert.Execute();
    }

    TTemplateEditor *Editor() const { return Page->Editor(); }
    // Puts Text in the editor as one edit and the cursor at its end.
    void SetText(const QString &Text)
    {
        Editor()->SetText(Text);
        Editor()->moveCursor(QTextCursor::End);
    }
    void Paste(const QString &Text)
    {
        QApplication::clipboard()->setText(Text);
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
        for (QAction *Item : Menu->actions())
            if (!Item->isSeparator() && Item->isVisible())
                Captions.append(Item->text());
        return Captions;
    }
    QAction *MenuItem(QMenu *Menu, const QString &Caption)
    {
        for (QAction *Item : Menu->actions())
            if (Item->text() == Caption)
                return Item;
        return nullptr;
    }
    // Answers the next name dialog with Name.
    static void AnswerName(const QString &Name)
    {
        WhenModal<TfrmName>([Name](TfrmName &Dialog) {
            Dialog.NameField()->setText(Name);
            Dialog.accept();
        });
    }

    TTemporaryDataHome Home;
    TWindowInteraction Interaction;
    TWindowProgressHost Progress;
    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TMessagePage> Page;
};

} // namespace

TEST_F(MessagePageTest, TypingUpdatesTheCounterTheAlphabetAndTheExample)
{
    const QString Gsm = u"Алфавит: GSM (160 символов в СМС)"_s;
    const QString Ucs2 = u"Алфавит: Юникод (70 символов в СМС)"_s;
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
        {"Cyrillic70", QString(70, u'ж'), u"Символов: 70, частей: 1"_s, Ucs2, QString(70, u'ж'), false},
        {"Cyrillic71", QString(71, u'ж'), u"Символов: 71, частей: 2"_s, Ucs2, QString(71, u'ж'), false},
        {"Placeholder", u"((d)), hi"_s, u"Символов: не менее 4, частей: не менее 1"_s, Ucs2, u"Анна, hi"_s, true},
    };
    for (const TCase &Case : Cases) {
        Editor()->clear();
        TypeText(Editor(), Case.Typed);
        EXPECT_EQ(Editor()->Text(), Case.Typed) << Case.Name;
        EXPECT_EQ(Session->Composer().Template(), Case.Typed) << Case.Name;
        EXPECT_EQ(Page->CounterLabel()->text(), Case.Counter) << Case.Name;
        EXPECT_EQ(Page->AlphabetLabel()->text(), Case.Alphabet) << Case.Name;
        EXPECT_EQ(Page->Example()->toPlainText(), Case.Example) << Case.Name;
        EXPECT_EQ(Page->ExampleComment()->isVisible(), Case.Comment) << Case.Name;
    }
}

TEST_F(MessagePageTest, ExampleFollowsTheGridContactAndTransliteration)
{
    SetText(u"((D)), привет"_s);
    EXPECT_EQ(Page->Example()->toPlainText(), u"Анна, привет"_s);
    Session->Groups().tblCustomersGrid().Next();
    Page->Refresh();
    EXPECT_EQ(Page->Example()->toPlainText(), u"Борис, привет"_s);

    Page->TransliterateBox()->click();
    EXPECT_TRUE(Session->Composer().TransliterateMessage());
    EXPECT_EQ(Page->Example()->toPlainText(), u"Boris, privet"_s);
    EXPECT_EQ(Page->AlphabetLabel()->text(), u"Алфавит: GSM (160 символов в СМС)"_s);
    EXPECT_EQ(Page->CounterLabel()->text(), u"Символов: не менее 8, частей: не менее 1"_s);
}

TEST_F(MessagePageTest, TheEditorRefusesThe3001stCharacterTypedOrPasted)
{
    const QString Full(2999, u'a');
    SetText(Full);
    TypeText(Editor(), u"bc"_s);
    EXPECT_EQ(Editor()->Text(), Full + u"b"_s);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(Editor()->Text(), Full + u"b"_s);
    Undo();
    EXPECT_EQ(Editor()->Text(), Full) << "the refused keys left no undo step of their own";

    SetText(QString(2990, u'a'));
    Paste(u"0123456789ABCDEFGHIJ"_s);
    EXPECT_EQ(Editor()->Text(), QString(2990, u'a') + u"0123456789"_s);
    Undo();
    EXPECT_EQ(Editor()->Text(), QString(2990, u'a')) << "the cut paste is one undo step";

    // A selection makes room for what replaces it.
    QTextCursor Cursor = Editor()->textCursor();
    Cursor.movePosition(QTextCursor::End);
    Cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 5);
    Editor()->setTextCursor(Cursor);
    Paste(u"ABCDEFGHIJKLMNOPQRSTU"_s);
    EXPECT_EQ(Editor()->Text(), QString(2985, u'a') + u"ABCDEFGHIJKLMNO"_s);

    // A surrogate pair that does not fit whole is left out, line breaks count as one character each.
    SetText(QString(2996, u'a'));
    Paste(u"b\r\nc\U0001F600"_s);
    EXPECT_EQ(Editor()->Text(), QString(2996, u'a') + u"b\nc"_s);
    EXPECT_EQ(Session->Composer().Template().size(), 2999);

    // A template loaded from elsewhere is cut too.
    SetText(QString(3005, u'z'));
    EXPECT_EQ(Editor()->Text().size(), TTemplateEditor::MaxLength);
}

TEST_F(MessagePageTest, InsertFieldPutsTheCodeAtTheCursor)
{
    Page->FillInsertFieldMenu();
    const QStringList Captions = MenuCaptions(Page->InsertFieldMenu());
    ASSERT_GE(Captions.size(), 6);
    QStringList Codes;
    for (const QString &Caption : Captions)
        Codes.append(Caption.section(u" - "_s, 0, 0));
    EXPECT_EQ(Codes.mid(0, 6), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s}));
    for (const TGridColumn &Column : Session->Groups().Columns()) {
        if (!IsContactColumn(Column.FieldName)) {
            EXPECT_FALSE(Captions.contains(Column.Title)) << Column.Title.toStdString();
        }
    }

    SetText(u"Привет, !"_s);
    QTextCursor Cursor = Editor()->textCursor();
    Cursor.setPosition(8);
    Editor()->setTextCursor(Cursor);
    Page->InsertFieldMenu()->actions().at(Codes.indexOf(u"D"_s))->trigger();
    EXPECT_EQ(Editor()->Text(), u"Привет, ((D))!"_s);
    EXPECT_EQ(Editor()->textCursor().position(), 13);
    EXPECT_EQ(Page->Example()->toPlainText(), u"Привет, Анна!"_s);

    // A selection is replaced; a placeholder that does not fit is not inserted at all.
    Cursor.setPosition(8);
    Cursor.setPosition(13, QTextCursor::KeepAnchor);
    Editor()->setTextCursor(Cursor);
    Page->InsertField(u"C"_s);
    EXPECT_EQ(Editor()->Text(), u"Привет, ((C))!"_s);
    SetText(QString(2997, u'a'));
    Page->InsertField(u"D"_s);
    EXPECT_EQ(Editor()->Text(), QString(2997, u'a'));
}

TEST_F(MessagePageTest, TemplatesAreSavedOverwrittenLoadedRenamedAndDeleted)
{
    Page->BuildTemplatesMenu();
    EXPECT_EQ(MenuCaptions(Page->TemplatesMenu()), QStringList{u"Сохранить..."_s});

    SetText(u"Первый"_s);
    AnswerName(u"Акция & скидки"_s);
    MenuItem(Page->TemplatesMenu(), u"Сохранить..."_s)->trigger();
    EXPECT_EQ(StoredTemplate(u"Акция  скидки"_s), u"Первый"_s);

    // Saved again under its name: asked before overwriting; No keeps the old text, Yes replaces it.
    SetText(u"Второй"_s);
    TMessageBoxes::QueueAnswer(TMsgResult::No);
    AnswerName(u"Акция  скидки"_s);
    Page->SaveTemplate();
    EXPECT_EQ(StoredTemplate(u"Акция  скидки"_s), u"Первый"_s);
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    AnswerName(u"Акция  скидки"_s);
    Page->SaveTemplate();
    ASSERT_EQ(TMessageBoxes::Shown().size(), 2u);
    EXPECT_EQ(TMessageBoxes::Shown().back().Text,
              u"Шаблон с таким названием уже существует. Переписать существующий шаблон?"_s);
    EXPECT_EQ(StoredTemplate(u"Акция  скидки"_s), u"Второй"_s);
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
    EXPECT_EQ(Page->Example()->toPlainText(), u"Второй"_s);
    Undo();
    EXPECT_EQ(Editor()->Text(), u"Третий\nс переводом строки"_s) << "loading a template is one undo step";

    // The list dialog: "Б" renamed to "Акция  скидки" is refused, then to "В"; "Акция  скидки" deleted.
    QStringList ListedNames;
    WhenModal<TfrmEditList>([&](TfrmEditList &Dialog) {
        ListedNames = Dialog.Names();
        Dialog.NameList()->setCurrentRow(1);
        TMessageBoxes::QueueAnswer(TMsgResult::Ok);
        AnswerName(u"Акция  скидки"_s);
        Dialog.RenameButton()->click();
        AnswerName(u"В"_s);
        Dialog.RenameButton()->click();
        Dialog.NameList()->setCurrentRow(0);
        TMessageBoxes::QueueAnswer(TMsgResult::Yes);
        Dialog.DeleteButton()->click();
        Dialog.CloseButton()->click();
    });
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
    EXPECT_EQ(Editor()->MarkedCharacterAt(8), u"\U0001F600"_s);
}

TEST_F(MessagePageTest, ToolTipTellsThePartsWithAndWithoutTheCharacter)
{
    SetText(QString(150, u'a') + u"ё((D))"_s);
    const QRect Where = Editor()->cursorRect([&] {
        QTextCursor Cursor = Editor()->textCursor();
        Cursor.setPosition(150);
        return Cursor;
    }());
    const QPoint Local(Where.x() + 2, Where.center().y());
    QHelpEvent Help(QEvent::ToolTip, Local, Editor()->viewport()->mapToGlobal(Local));
    QApplication::sendEvent(Editor(), &Help);
    ASSERT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_TRUE(QToolTip::text().contains(u"«ё» (U+0451)"_s)) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().contains(u"с этим символом 3, без него 1"_s)) << QToolTip::text().toStdString();
}

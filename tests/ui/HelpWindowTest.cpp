#include "ui/HelpWindow.h"

#include "core/Platform.h"
#include "tests/support/SourceTree.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Translations.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Languages[] = {u"ru"_s, u"en"_s};

// The page of a language as it is built into the program.
QString HelpText(const QString &Language)
{
    QFile File(THelpWindow::HelpSource(Language).mid(3));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << File.fileName().toStdString();
    return QString::fromUtf8(File.readAll());
}

// Every capture of Pattern's first group in Text.
QStringList Captures(const QString &Text, const QString &Pattern)
{
    QStringList Result;
    const QRegularExpression Expression(Pattern, QRegularExpression::DotMatchesEverythingOption |
                                                     QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpressionMatch &Match : Expression.globalMatch(Text))
        Result.append(Match.captured(1));
    return Result;
}

// The h2 and h3 headings of the page's source, read with a pattern rather than a document: "2 Title" or
// "3 Title", in page order.
QStringList SourceHeadings(const QString &Text)
{
    QStringList Result;
    const QRegularExpression Heading(u"<h([23])[^>]*>(.*?)</h\\1>"_s, QRegularExpression::DotMatchesEverythingOption |
                                                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression Tag(u"<[^>]*>"_s);
    for (const QRegularExpressionMatch &Match : Heading.globalMatch(Text)) {
        QString Title = Match.captured(2).remove(Tag);
        Title.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&quot;"_s, u"\""_s);
        Title.replace(u"&nbsp;"_s, u" "_s).replace(u"&amp;"_s, u"&"_s);
        Result.append(Match.captured(1) + u" "_s + Title.simplified());
    }
    return Result;
}

// The contents as "2 Title" for a section and "3 Title" for a subsection, in tree order.
QStringList ContentsEntries(const QTreeWidget &Contents)
{
    QStringList Result;
    for (int I = 0; I < Contents.topLevelItemCount(); ++I) {
        const QTreeWidgetItem *Section = Contents.topLevelItem(I);
        Result.append(u"2 "_s + Section->text(0));
        for (int J = 0; J < Section->childCount(); ++J)
            Result.append(u"3 "_s + Section->child(J)->text(0));
    }
    return Result;
}

QList<QTreeWidgetItem *> AllEntries(const QTreeWidget &Contents)
{
    QList<QTreeWidgetItem *> Result;
    for (int I = 0; I < Contents.topLevelItemCount(); ++I) {
        Result.append(Contents.topLevelItem(I));
        for (int J = 0; J < Contents.topLevelItem(I)->childCount(); ++J)
            Result.append(Contents.topLevelItem(I)->child(J));
    }
    return Result;
}

// Where the heading at Position stands in the visible part of the page, in pixels from its top.
int HeadingOffset(const QTextBrowser &Browser, int Position)
{
    QTextDocument *Document = Browser.document();
    const QRectF Heading = Document->documentLayout()->blockBoundingRect(Document->findBlock(Position));
    return qRound(Heading.top()) - Browser.verticalScrollBar()->value();
}

class HelpWindowTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        Window = std::make_unique<THelpWindow>(GetParam());
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    std::unique_ptr<THelpWindow> Window;
};

} // namespace

// The contents hold every h2 and h3 heading of the page, subsections under their sections, and a click on
// an entry brings its heading to the top of the page (or as far up as the page's end allows).
TEST_P(HelpWindowTest, TheContentsListEveryHeadingAndAClickScrollsToIt)
{
    const QStringList Expected = SourceHeadings(HelpText(GetParam()));
    ASSERT_GT(Expected.size(), 20);
    EXPECT_EQ(ContentsEntries(*Window->Contents()), Expected);

    QTextBrowser *Browser = Window->Browser();
    QScrollBar *Bar = Browser->verticalScrollBar();
    for (QTreeWidgetItem *Entry : AllEntries(*Window->Contents())) {
        SCOPED_TRACE(Entry->text(0).toStdString());
        // From the other end of the page each time, so that every click has to move it.
        Bar->setValue(Bar->value() > Bar->maximum() / 2 ? 0 : Bar->maximum());
        Window->Contents()->scrollToItem(Entry);
        const QRect Place = Window->Contents()->visualItemRect(Entry);
        QTest::mouseClick(Window->Contents()->viewport(), Qt::LeftButton, {}, Place.center());
        const int Position = Entry->data(0, Qt::UserRole).toInt();
        const QTextBlock Block = Browser->document()->findBlock(Position);
        EXPECT_EQ(Block.text().simplified(), Entry->text(0));
        const int Offset = HeadingOffset(*Browser, Position);
        if (Bar->value() < Bar->maximum())
            EXPECT_LE(std::abs(Offset), 1);
        else
            EXPECT_TRUE(Offset >= 0 && Offset < Browser->viewport()->height()) << Offset;
    }
}

// A word of a late section: the contents keep only the sections that hold it, Enter selects its first
// place on the page and brings it into view. A word that is nowhere says so and moves nothing.
TEST_P(HelpWindowTest, SearchFindsALateSectionAndSaysWhenThereIsNothing)
{
    QLineEdit *Field = Window->SearchField();
    QTextBrowser *Browser = Window->Browser();
    Field->setFocus();
    QTest::keyClicks(Field, u"BaudRate"_s);
    EXPECT_TRUE(Window->SearchStatus()->isVisible());
    EXPECT_NE(Window->SearchStatus()->text(), Translate("Ничего не найдено"));
    const QList<QTreeWidgetItem *> Entries = AllEntries(*Window->Contents());
    EXPECT_TRUE(Entries.first()->isHidden()) << "the first section does not mention the word";
    QStringList Shown;
    for (const QTreeWidgetItem *Entry : Entries)
        if (!Entry->isHidden() && Entry->childCount() == 0)
            Shown.append(Entry->text(0));
    EXPECT_FALSE(Shown.isEmpty());

    QTest::keyClick(Field, Qt::Key_Return);
    const QTextCursor First = Browser->textCursor();
    EXPECT_EQ(First.selectedText(), u"BaudRate"_s);
    ASSERT_NE(Window->Contents()->currentItem(), nullptr);
    const int SectionStart = Window->Contents()->currentItem()->data(0, Qt::UserRole).toInt();
    EXPECT_GT(SectionStart, Entries.at(Entries.size() / 2)->data(0, Qt::UserRole).toInt()) << "a late section";
    EXPECT_LT(SectionStart, First.selectionStart());
    EXPECT_TRUE(Shown.contains(Window->Contents()->currentItem()->text(0)));
    EXPECT_GT(Browser->verticalScrollBar()->value(), 0);
    const QRect Place = Browser->cursorRect();
    EXPECT_TRUE(Browser->viewport()->rect().intersects(Place));
    // F3 goes on to a later place.
    QTest::keyClick(Field, Qt::Key_F3);
    EXPECT_GT(Browser->textCursor().selectionStart(), First.selectionStart());
    EXPECT_EQ(Browser->textCursor().selectedText(), u"BaudRate"_s);

    Field->clear();
    for (const QTreeWidgetItem *Entry : Entries)
        EXPECT_FALSE(Entry->isHidden());
    EXPECT_FALSE(Window->SearchStatus()->isVisible());
    QTest::keyClicks(Field, u"qzxwvkj"_s);
    EXPECT_TRUE(Window->SearchStatus()->isVisible());
    EXPECT_EQ(Window->SearchStatus()->text(), Translate("Ничего не найдено"));
    for (const QTreeWidgetItem *Entry : Entries)
        EXPECT_TRUE(Entry->isHidden()) << Entry->text(0).toStdString();
    const int Before = Browser->textCursor().position();
    QTest::keyClick(Field, Qt::Key_Return);
    EXPECT_EQ(Browser->textCursor().position(), Before);
    EXPECT_EQ(Window->SearchStatus()->text(), Translate("Ничего не найдено"));
}

// Every link inside the page leads to an anchor the page has.
TEST_P(HelpWindowTest, EveryLinkInsideThePageHasItsAnchor)
{
    const QString Text = HelpText(GetParam());
    QSet<QString> Anchors;
    for (const QString &Anchor :
         Captures(Text, u"<a\\s[^>]*name=\"([^\"]+)\""_s) + Captures(Text, u"\\sid=\"([^\"]+)\""_s))
        Anchors.insert(Anchor);
    const QStringList Links = Captures(Text, u"href=\"#([^\"]*)\""_s);
    ASSERT_FALSE(Links.isEmpty());
    for (const QString &Link : Links)
        EXPECT_TRUE(Anchors.contains(Link)) << "#" << Link.toStdString();
}

// Every picture the page shows is built into the program and the help window can load it.
TEST_P(HelpWindowTest, EveryPictureIsInTheResources)
{
    const QStringList Pictures = Captures(HelpText(GetParam()), u"<img\\s[^>]*src=\"([^\"]+)\""_s);
    EXPECT_GE(Pictures.size(), 4);
    for (const QString &Picture : Pictures) {
        SCOPED_TRACE(Picture.toStdString());
        const QUrl Address = Window->Browser()->source().resolved(QUrl(Picture));
        EXPECT_EQ(Address.scheme(), u"qrc"_s);
        EXPECT_TRUE(QFile::exists(u":"_s + Address.path()));
        const QVariant Loaded = Window->Browser()->loadResource(QTextDocument::ImageResource, Address);
        QImage Image;
        if (Loaded.typeId() == QMetaType::QImage)
            Image = Loaded.value<QImage>();
        else if (Loaded.typeId() == QMetaType::QByteArray)
            Image.loadFromData(Loaded.toByteArray());
        EXPECT_FALSE(Image.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, HelpWindowTest, ::testing::ValuesIn(Languages),
                         [](const ::testing::TestParamInfo<QString> &Info) { return Info.param.toStdString(); });

namespace {

// What the two pages must share: every anchor in page order, and every h2/h3 heading as its level and anchor
// ("2 start", "3 " for a heading without one), and every picture with its language left out.
struct THelpStructure
{
    QStringList Anchors;
    QStringList Headings;
    QStringList Pictures;
};

THelpStructure StructureOf(const QString &Language)
{
    const QString Text = HelpText(Language);
    THelpStructure Result;
    Result.Anchors = Captures(Text, u"<a\\s[^>]*name=\"([^\"]+)\""_s);
    const QRegularExpression Heading(u"<h([23])[^>]*>(.*?)</h\\1>"_s, QRegularExpression::DotMatchesEverythingOption |
                                                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression Anchor(u"name=\"([^\"]+)\""_s);
    for (const QRegularExpressionMatch &Match : Heading.globalMatch(Text))
        Result.Headings.append(Match.captured(1) + u" "_s + Anchor.match(Match.captured(2)).captured(1));
    for (QString Picture : Captures(Text, u"<img\\s[^>]*src=\"([^\"]+)\""_s))
        Result.Pictures.append(Picture.replace(u"-"_s + Language + u"."_s, u"-*."_s));
    return Result;
}

// The text a reader sees, with line breaks and runs of blanks as single blanks.
QString ReadableText(const QString &Language)
{
    QTextDocument Document;
    Document.setHtml(HelpText(Language));
    return Document.toPlainText().simplified();
}

// The Russian literals of Translate("...") in Text.
QStringList TranslatedLiterals(const QString &Text)
{
    QStringList Result;
    for (QString Literal : Captures(Text, u"Translate\\(\"((?:[^\"\\\\]|\\\\.)*)\"\\)"_s))
        Result.append(Literal.replace(u"\\\""_s, u"\""_s));
    return Result;
}

// The literals a function returns, found by its qualified name among the sources.
QStringList LiteralsOfFunction(const QString &Name, const QStringList &Sources)
{
    const QRegularExpression Definition(u"QString "_s + QRegularExpression::escape(Name) +
                                            u"\\(\\)\\s*(?:const\\s*)?\\{(.*?)\\n\\}"_s,
                                        QRegularExpression::DotMatchesEverythingOption);
    QStringList Result;
    for (const QString &Source : Sources)
        for (const QRegularExpressionMatch &Match : Definition.globalMatch(Source))
            Result += TranslatedLiterals(Match.captured(1));
    return Result;
}

// The titles the program's windows show, read from the windows' sources: what setWindowTitle() is given, when
// that is a Translate() literal or a function returning one, and the ...Title() functions of the dialog
// classes (Tfrm...), which callers hand to the dialog as its title. A title made at run time (the main
// window's, a progress window's) has no fixed text and is left out.
QStringList WindowTitles()
{
    QStringList Sources;
    QStringList WindowSources;
    for (const TSourceFile &File : ProgramSources(QStringLiteral(PELICAST_SOURCE_DIR))) {
        if (!File.Path.endsWith(u".cpp"_s))
            continue;
        Sources.append(File.Code);
        if (File.Path.startsWith(u"src/ui/"_s))
            WindowSources.append(File.Code);
    }
    const QRegularExpression Literal(u"^Translate\\(\"[^\"]*\"\\)$"_s);
    const QRegularExpression Function(u"^(\\w+(?:::\\w+)+)\\(\\)$"_s);
    const QRegularExpression DialogTitle(u"QString (Tfrm\\w+::\\w*Title)\\(\\)"_s);
    QStringList Titles;
    for (const QString &Source : WindowSources) {
        for (QString Argument : Captures(Source, u"setWindowTitle\\(([^;]*)\\);"_s)) {
            Argument = Argument.trimmed();
            if (Literal.match(Argument).hasMatch())
                Titles += TranslatedLiterals(Argument);
            else if (const QRegularExpressionMatch Call = Function.match(Argument); Call.hasMatch())
                Titles += LiteralsOfFunction(Call.captured(1), Sources);
        }
        for (const QRegularExpressionMatch &Match : DialogTitle.globalMatch(Source))
            Titles += LiteralsOfFunction(Match.captured(1), Sources);
    }
    Titles.removeDuplicates();
    Titles.sort();
    return Titles;
}

} // namespace

// The Russian and the English page are the same page in two languages: the same anchors, the same sections
// and subsections in the same order with the same anchors, and the same pictures, each in its language.
TEST(HelpPages, BothLanguagesHaveTheSameAnchorsSectionsAndPictures)
{
    const THelpStructure Russian = StructureOf(u"ru"_s);
    const THelpStructure English = StructureOf(u"en"_s);
    ASSERT_GT(Russian.Headings.size(), 20);
    const auto Lines = [](const QStringList &List) { return List.join(u'\n').toStdString(); };
    EXPECT_EQ(Lines(Russian.Anchors), Lines(English.Anchors));
    EXPECT_EQ(Lines(Russian.Headings), Lines(English.Headings));
    EXPECT_EQ(Lines(Russian.Pictures), Lines(English.Pictures));
    EXPECT_EQ(QSet<QString>(Russian.Anchors.begin(), Russian.Anchors.end()).size(), Russian.Anchors.size())
        << "an anchor named twice";
    for (const QString &Picture : Russian.Pictures)
        EXPECT_TRUE(Picture.contains(u"-*."_s)) << Picture.toStdString() << " is not named by its language";
}

// Every window of the program is named in the help by its title: the Russian title in the Russian page and
// its translation from the English catalogue in the English page. A new dialog without its help fails here.
TEST(HelpPages, EveryWindowTitleIsNamedInTheHelpOfEachLanguage)
{
    const QStringList Titles = WindowTitles();
    ASSERT_GE(Titles.size(), 15) << Titles.join(u", "_s).toStdString();
    EXPECT_TRUE(Titles.contains(u"Фильтр контактов"_s));
    EXPECT_TRUE(Titles.contains(u"Выбор колонок для экспорта данных"_s)) << "a title handed in by the caller";
    EXPECT_TRUE(Titles.contains(u"Добавление адреса отправителя"_s)) << "a title returned by a function";

    InstallTranslations(u"en"_s);
    QStringList Translated;
    for (const QString &Title : Titles)
        Translated.append(Translate(Title));
    InstallTranslations(u"ru"_s);

    const QString Russian = ReadableText(u"ru"_s);
    const QString English = ReadableText(u"en"_s);
    for (qsizetype I = 0; I < Titles.size(); ++I) {
        SCOPED_TRACE(Titles[I].toStdString() + " / " + Translated[I].toStdString());
        EXPECT_TRUE(Russian.contains(Titles[I]));
        EXPECT_NE(Translated[I], Titles[I]) << "no English title in the catalogue";
        EXPECT_TRUE(English.contains(Translated[I]));
    }
}

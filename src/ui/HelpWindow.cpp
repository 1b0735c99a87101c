/*
 * Shows the help page in a text browser and builds the contents tree from the page's h2 and h3
 * headings, each entry carrying its heading's document position. BuildContents also collects every
 * section's text in FSections, in document order. SearchChanged filters the tree against those
 * texts and marks occurrences on the page. FindNext walks occurrences from the browser's cursor
 * and uses SectionAt to select the matching entry, while choosing an entry goes through
 * ShowSection to scroll its heading to the top.
 */
#include "ui/HelpWindow.h"

#include "core/Platform.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The document position of a contents entry's heading.
constexpr int PositionRole = Qt::UserRole;
// Occurrences marked on the page at most; the search goes on finding the others.
constexpr int MarkedAtMost = 500;

} // namespace

THelpWindow::THelpWindow(const QString &Language, QWidget *Parent)
    : QDialog(Parent, Qt::Window)
{
    setWindowTitle(Translate("Справка"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *Splitter = new QSplitter(Qt::Horizontal, this);
    Layout->addWidget(Splitter);

    auto *Side = new QWidget(Splitter);
    auto *SideLayout = new QVBoxLayout(Side);
    SideLayout->setContentsMargins(6, 6, 0, 6);
    FSearch = new QLineEdit(Side);
    FSearch->setPlaceholderText(Translate("Найти в справке"));
    FSearch->setToolTip(Translate("Enter или F3 — следующее место, Shift+F3 — предыдущее"));
    FSearch->setClearButtonEnabled(true);
    SideLayout->addWidget(FSearch);
    FStatus = new QLabel(Side);
    FStatus->setWordWrap(true);
    FStatus->hide();
    SideLayout->addWidget(FStatus);
    FContents = new QTreeWidget(Side);
    FContents->setHeaderHidden(true);
    FContents->setColumnCount(1);
    FContents->setIndentation(14);
    FContents->header()->setStretchLastSection(true);
    SideLayout->addWidget(FContents, 1);

    FBrowser = new QTextBrowser(Splitter);
    FBrowser->setOpenExternalLinks(true);
    // Long command lines and file examples wrap rather than widen the whole page beyond the window.
    FBrowser->document()->setDefaultStyleSheet(u"pre { white-space: pre-wrap; }"_s);
    // The source must be set before BuildContents, which reads the loaded document's blocks.
    FBrowser->setSource(QUrl(HelpSource(Language)));
    Splitter->addWidget(Side);
    Splitter->addWidget(FBrowser);
    Splitter->setStretchFactor(1, 1);
    BuildContents();
    // The contents as wide as their longest title needs, within a third of the window.
    constexpr int WindowWidth = 1020;
    // Worked example: a longest title of 250 px under a chapter adds two indentations of 14 px,
    // giving 278 px. The frame, the scroll bar, the left margin of 6 and 8 spare pixels are added,
    // and the sum is capped at 340, a third of 1020.
    int TitlesWidth = 0;
    for (const TSection &Section : std::as_const(FSections)) {
        const int Depth = Section.Item->parent() != nullptr ? 2 : 1;
        TitlesWidth = std::max(TitlesWidth, FContents->fontMetrics().horizontalAdvance(Section.Item->text(0)) +
                                                Depth * FContents->indentation());
    }
    const int ContentsWidth = std::min(TitlesWidth + 2 * FContents->frameWidth() +
                                           FContents->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                           SideLayout->contentsMargins().left() + 8,
                                       WindowWidth / 3);
    Splitter->setSizes({ContentsWidth, WindowWidth - ContentsWidth});

    // Both signals are needed, because currentItemChanged fires only when the current entry
    // changes. Without itemClicked, clicking the entry already current would not scroll back to
    // its heading.
    connect(FContents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *Item) { ShowSection(Item->data(0, PositionRole).toInt()); });
    connect(FContents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Item) {
        if (Item != nullptr)
            ShowSection(Item->data(0, PositionRole).toInt());
    });
    connect(FSearch, &QLineEdit::textChanged, this, &THelpWindow::SearchChanged);
    connect(FSearch, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] { FindNext(); });
    connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this), &QShortcut::activated, this,
            [this] { FindNext(true); });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        FSearch->setFocus();
        FSearch->selectAll();
    });
    resize(WindowWidth, 640);
}

QString THelpWindow::HelpSource(const QString &Language)
{
    const QString Localised = u"qrc:/help/help_"_s + Language + u".html"_s;
    // mid(3) drops the "qrc" scheme and leaves a ":/help/..." resource path that QFile can test.
    // For "en" the test is ":/help/help_en.html"; when that is absent, the Russian page is used.
    return QFile::exists(Localised.mid(3)) ? Localised : u"qrc:/help/help_ru.html"_s;
}

void THelpWindow::BuildContents()
{
    FContents->clear();
    FSections.clear();
    QTreeWidgetItem *Chapter = nullptr;
    for (QTextBlock Block = FBrowser->document()->begin(); Block.isValid(); Block = Block.next()) {
        const int Level = Block.blockFormat().headingLevel();
        // Blocks other than h2 and h3 headings are added to the last section's text. Those before
        // the first heading belong to no section, so the contents filter never sees them.
        if (Level != 2 && Level != 3) {
            if (!FSections.isEmpty())
                FSections.last().Text += u'\n' + Block.text();
            continue;
        }
        const QString Title = Block.text().simplified();
        // A subsection before any section stands on its own.
        auto *Item = Level == 3 && Chapter != nullptr ? new QTreeWidgetItem(Chapter, {Title})
                                                      : new QTreeWidgetItem(FContents, {Title});
        if (Level == 2)
            Chapter = Item;
        // ShowSection and SectionAt read this position back; the entries of FSections are in
        // rising position order.
        Item->setData(0, PositionRole, Block.position());
        Item->setToolTip(0, Title);
        FSections.append({Item, Title});
    }
    FContents->expandAll();
}

void THelpWindow::ShowSection(int Position)
{
    QTextDocument *Document = FBrowser->document();
    QTextCursor Cursor(Document);
    Cursor.setPosition(Position);
    FBrowser->setTextCursor(Cursor);
    // Setting the cursor alone need not bring the heading to the top, so the scroll bar is then
    // set to the heading block's top.
    const QRectF Heading = Document->documentLayout()->blockBoundingRect(Document->findBlock(Position));
    FBrowser->verticalScrollBar()->setValue(qRound(Heading.top()));
}

void THelpWindow::SearchChanged(const QString &Text)
{
    const QString Needle = Text.trimmed();
    QList<QTextEdit::ExtraSelection> Marks;
    if (Needle.isEmpty()) {
        for (const TSection &Section : FSections)
            Section.Item->setHidden(false);
        FBrowser->setExtraSelections(Marks);
        ShowStatus({});
        return;
    }
    // A section stays when it holds the text, and so does the chapter of a subsection that holds it.
    for (const TSection &Section : FSections)
        Section.Item->setHidden(!Section.Text.contains(Needle, Qt::CaseInsensitive));
    for (const TSection &Section : FSections)
        if (!Section.Item->isHidden() && Section.Item->parent() != nullptr)
            Section.Item->parent()->setHidden(false);

    QTextDocument *Document = FBrowser->document();
    QTextCharFormat Marked;
    Marked.setBackground(QColor(0xff, 0xe0, 0x6b));
    int Count = 0;
    // QTextDocument::find without flags is case-insensitive, like the filter above, and each
    // search starts after the previous occurrence. The count goes on past MarkedAtMost: with 700
    // occurrences, 500 are marked and the status says 700.
    for (QTextCursor Found = Document->find(Needle); !Found.isNull(); Found = Document->find(Needle, Found)) {
        if (++Count <= MarkedAtMost)
            Marks.append({Found, Marked});
    }
    FBrowser->setExtraSelections(Marks);
    ShowStatus(Count == 0 ? Translate("Ничего не найдено") : Translate("Найдено совпадений: %1").arg(Count));
}

bool THelpWindow::FindNext(bool Backward)
{
    const QString Needle = FSearch->text().trimmed();
    if (Needle.isEmpty()) {
        FSearch->setFocus();
        return false;
    }
    QTextDocument *Document = FBrowser->document();
    const QTextDocument::FindFlags Flags = Backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The search starts from the browser's cursor, which holds the occurrence last selected, so it
    // steps past that one rather than finding it again.
    QTextCursor Found = Document->find(Needle, FBrowser->textCursor(), Flags);
    if (Found.isNull()) {
        // Round the end of the page to its other end.
        QTextCursor Start(Document);
        if (Backward)
            Start.movePosition(QTextCursor::End);
        Found = Document->find(Needle, Start, Flags);
    }
    if (Found.isNull()) {
        ShowStatus(Translate("Ничего не найдено"));
        return false;
    }
    FBrowser->setTextCursor(Found);
    FBrowser->ensureCursorVisible();
    // The contents follow the place found without moving the page to the section's heading.
    if (QTreeWidgetItem *Section = SectionAt(Found.selectionStart())) {
        // The blocker stops currentItemChanged from reaching ShowSection while the entry changes,
        // and unblocks when this block ends.
        const QSignalBlocker Quiet(FContents);
        FContents->setCurrentItem(Section);
        FContents->scrollToItem(Section);
    }
    return true;
}

QTreeWidgetItem *THelpWindow::SectionAt(int Position) const
{
    QTreeWidgetItem *Result = nullptr;
    for (const TSection &Section : FSections) {
        // Sections are in document order, so the first heading past Position ends the walk. A
        // Position before the first heading gives null.
        if (Section.Item->data(0, PositionRole).toInt() > Position)
            break;
        Result = Section.Item;
    }
    return Result;
}

void THelpWindow::ShowStatus(const QString &Text)
{
    FStatus->setText(Text);
    // An empty text hides the label.
    FStatus->setVisible(!Text.isEmpty());
}

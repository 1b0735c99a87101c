#include "ui/TemplateEditor.h"

#include <QApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

// Colours the characters that are not of the GSM basic alphabet: on a background, or underlined in the same
// colour when the marks of the whole text are light. Only the blocks an edit touches are marked again, and
// a block's layout gets new format ranges only when its marks differ from those it has (neighbours of one
// kind make one range), so a keystroke that leaves the marks where they were does not format the block.
// Each block keeps the count of its marked characters (its user state), which gives the style of the whole
// text without reading it all.
class TAlphabetHighlighter
{
public:
    explicit TAlphabetHighlighter(QTextDocument *Document)
        : FDocument(Document)
    {
        FUnicode.setBackground(TTemplateEditor::UnicodeColor());
        FExtension.setBackground(TTemplateEditor::ExtensionColor());
        for (auto [Format, Colour] : {std::pair{&FLightUnicode, TTemplateEditor::UnicodeColor()},
                                      std::pair{&FLightExtension, TTemplateEditor::ExtensionColor()}}) {
            Format->setUnderlineStyle(QTextCharFormat::SingleUnderline);
            Format->setUnderlineColor(Colour.darker(130));
        }
    }

    TAlphabetMarks::TMarkStyle Style() const { return FStyle; }

    // The document changed (QTextDocument::contentsChange): the blocks from From to From + Added marked
    // again, every block when the style of the whole text changes with it.
    void ContentsChanged(int From, int Added)
    {
        if (FMarking)
            return;
        const QTextBlock Last = FDocument->findBlock(From + Added);
        for (QTextBlock Block = FDocument->findBlock(From); Block.isValid(); Block = Block.next()) {
            MarkBlock(Block);
            if (Block == Last)
                break;
        }
        qsizetype Marked = 0;
        for (QTextBlock Block = FDocument->begin(); Block.isValid(); Block = Block.next())
            Marked += std::max(0, Block.userState());
        const TAlphabetMarks::TMarkStyle Style = Marked > TAlphabetMarks::FewCharacters
                                                     ? TAlphabetMarks::TMarkStyle::Light
                                                     : TAlphabetMarks::TMarkStyle::Strong;
        if (Style == FStyle)
            return;
        FStyle = Style;
        for (QTextBlock Block = FDocument->begin(); Block.isValid(); Block = Block.next())
            MarkBlock(Block);
    }

private:
    const QTextCharFormat &FormatOf(TAlphabetMarks::TKind Kind) const
    {
        const bool Extension = Kind == TAlphabetMarks::TKind::Extension;
        if (FStyle == TAlphabetMarks::TMarkStyle::Light)
            return Extension ? FLightExtension : FLightUnicode;
        return Extension ? FExtension : FUnicode;
    }

    void MarkBlock(QTextBlock &Block)
    {
        const QString Text = Block.text();
        QList<QTextLayout::FormatRange> Ranges;
        const QList<TAlphabetMarks::TMark> Marks = TAlphabetMarks::Marks(Text);
        TAlphabetMarks::TKind RunKind = TAlphabetMarks::TKind::Basic;
        for (const TAlphabetMarks::TMark &Mark : Marks) {
            // Neighbours of one kind make one range: a Cyrillic word is one piece of the layout, not one per
            // letter.
            if (!Ranges.isEmpty() && Mark.Kind == RunKind && Ranges.back().start + Ranges.back().length == Mark.Start)
                Ranges.back().length += int(Mark.Length);
            else
                Ranges.append({int(Mark.Start), int(Mark.Length), FormatOf(Mark.Kind)});
            RunKind = Mark.Kind;
        }
        const int Marked = int(Marks.size());
        Block.setUserState(Marked);
        QTextLayout *Layout = Block.layout();
        if (Layout == nullptr)
            return;
        // Painting reuses the glyphs shaped by the layout rather than shaping every range of the block
        // again on each paint.
        Layout->setCacheEnabled(true);
        if (Layout->formats() == Ranges)
            return;
        Layout->setFormats(Ranges);
        // The block laid out again with its new ranges (within an edit: with the edit's own layout).
        FMarking = true;
        FDocument->markContentsDirty(Block.position(), Block.length());
        FMarking = false;
    }

    QTextDocument *FDocument;
    QTextCharFormat FUnicode;
    QTextCharFormat FExtension;
    QTextCharFormat FLightUnicode;
    QTextCharFormat FLightExtension;
    TAlphabetMarks::TMarkStyle FStyle = TAlphabetMarks::TMarkStyle::Strong;
    // Set while the marks themselves dirty the document, whose change is then not marked again.
    bool FMarking = false;
};

namespace {

// True when every character of a key's text goes into the editor (not a control key's code).
bool IsTypedText(const QString &Text)
{
    if (Text.isEmpty())
        return false;
    for (const QChar C : Text)
        if (!C.isPrint() && C != u'\r' && C != u'\n' && C != u'\t' && !C.isSurrogate())
            return false;
    return true;
}

} // namespace

TTemplateEditor::TTemplateEditor(QWidget *Parent)
    : QPlainTextEdit(Parent)
{
    FHighlighter = std::make_unique<TAlphabetHighlighter>(document());
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int From, int, int Added) { FHighlighter->ContentsChanged(From, Added); });
    setTabChangesFocus(true);
}

TTemplateEditor::~TTemplateEditor()
{
    // The document outlives the marks while the base class is destroyed.
    disconnect(document(), nullptr, this, nullptr);
}

TAlphabetMarks::TMarkStyle TTemplateEditor::MarkStyle() const
{
    return FHighlighter->Style();
}

QColor TTemplateEditor::UnicodeColor()
{
    return QColor(255, 205, 150);
}

QColor TTemplateEditor::ExtensionColor()
{
    return QColor(190, 220, 255);
}

qsizetype TTemplateEditor::Room() const
{
    const QTextCursor Cursor = textCursor();
    const qsizetype Length = document()->characterCount() - 1;
    return std::max<qsizetype>(0, MaxLength - Length + (Cursor.selectionEnd() - Cursor.selectionStart()));
}

QString TTemplateEditor::Fitting(const QString &Text) const
{
    qsizetype Size = std::min(Text.size(), Room());
    if (Size > 0 && Size < Text.size() && Text.at(Size - 1).isHighSurrogate())
        --Size;
    return Text.left(Size);
}

void TTemplateEditor::SetText(const QString &Text)
{
    QString Cut = Text.left(MaxLength);
    if (!Cut.isEmpty() && Cut.size() < Text.size() && Cut.back().isHighSurrogate())
        Cut.chop(1);
    QTextCursor Cursor(document());
    Cursor.beginEditBlock();
    Cursor.select(QTextCursor::Document);
    Cursor.insertText(Cut);
    Cursor.endEditBlock();
    // The document merges typing into the insertion before it while it counts as modified: the new text
    // is where the person starts from, so what is typed next is an undo step of its own.
    document()->setModified(false);
    Cursor.movePosition(QTextCursor::Start);
    setTextCursor(Cursor);
}

bool TTemplateEditor::InsertWhole(const QString &Text)
{
    if (Text.size() > Room()) {
        QApplication::beep();
        return false;
    }
    textCursor().insertText(Text);
    ensureCursorVisible();
    return true;
}

QString TTemplateEditor::MarkedCharacterAt(qsizetype Position) const
{
    const QTextBlock Block = document()->findBlock(int(Position));
    if (!Block.isValid())
        return {};
    const qsizetype InBlock = Position - Block.position();
    const QString Text = Block.text();
    for (const TAlphabetMarks::TMark &Mark : TAlphabetMarks::Marks(Text))
        if (InBlock >= Mark.Start && InBlock < Mark.Start + Mark.Length)
            return Text.mid(Mark.Start, Mark.Length);
    return {};
}

bool TTemplateEditor::event(QEvent *Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto *Help = static_cast<QHelpEvent *>(Event);
        const QPoint Where = viewport()->mapFromGlobal(Help->globalPos());
        const QTextCursor Cursor = cursorForPosition(Where);
        int Position = Cursor.position();
        // The cursor stands at the nearest boundary: the character under the mouse is the one before it
        // when the mouse is left of the boundary.
        if (Where.x() < cursorRect(Cursor).x() && Position > 0)
            --Position;
        const QString Character = MarkedCharacterAt(Position);
        if (!Character.isEmpty() && FToolTipSource)
            QToolTip::showText(Help->globalPos(), FToolTipSource(Character), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QPlainTextEdit::event(Event);
}

void TTemplateEditor::keyPressEvent(QKeyEvent *Event)
{
    const QString Typed = Event->text();
    const bool Command = (Event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    if (!Command && IsTypedText(Typed) && Typed.size() > Room()) {
        const QString Part = Fitting(Typed);
        if (Part.isEmpty())
            QApplication::beep();
        else
            textCursor().insertText(Part);
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

void TTemplateEditor::inputMethodEvent(QInputMethodEvent *Event)
{
    if (Event->commitString().size() > Room()) {
        QInputMethodEvent Cut(Event->preeditString(), Event->attributes());
        Cut.setCommitString(Fitting(Event->commitString()), Event->replacementStart(), Event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&Cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(Event);
}

void TTemplateEditor::insertFromMimeData(const QMimeData *Source)
{
    if (Source == nullptr || !Source->hasText())
        return;
    // Line breaks of any system become one character each before measuring.
    QString Text = Source->text();
    Text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    const QString Part = Fitting(Text);
    if (Part.size() < Text.size())
        QApplication::beep();
    if (!Part.isEmpty()) {
        textCursor().insertText(Part);
        ensureCursorVisible();
    }
}

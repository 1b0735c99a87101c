#include "ui/TemplateEditor.h"

#include <QApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

// Colours the characters that are not of the GSM basic alphabet, block by block: on a background, or
// underlined in the same colour when the marks of the whole text are light.
class TAlphabetHighlighter : public QSyntaxHighlighter
{
public:
    explicit TAlphabetHighlighter(QTextDocument *Document)
        : QSyntaxHighlighter(Document)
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
    // The style for the whole text: the blocks are marked again when it changes.
    void SetStyle(TAlphabetMarks::TMarkStyle Style)
    {
        if (Style == FStyle)
            return;
        FStyle = Style;
        rehighlight();
    }

protected:
    void highlightBlock(const QString &Text) override
    {
        const bool Light = FStyle == TAlphabetMarks::TMarkStyle::Light;
        for (const TAlphabetMarks::TMark &Mark : TAlphabetMarks::Marks(Text)) {
            const bool Extension = Mark.Kind == TAlphabetMarks::TKind::Extension;
            setFormat(int(Mark.Start), int(Mark.Length),
                      Light ? (Extension ? FLightExtension : FLightUnicode) : (Extension ? FExtension : FUnicode));
        }
    }

private:
    QTextCharFormat FUnicode;
    QTextCharFormat FExtension;
    QTextCharFormat FLightUnicode;
    QTextCharFormat FLightExtension;
    TAlphabetMarks::TMarkStyle FStyle = TAlphabetMarks::TMarkStyle::Strong;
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
    FHighlighter = new TAlphabetHighlighter(document());
    // After the highlighter has marked the edited blocks: a change of style marks every block again.
    connect(document(), &QTextDocument::contentsChanged, this,
            [this] { FHighlighter->SetStyle(TAlphabetMarks::MarkStyleOf(Text())); });
    setTabChangesFocus(true);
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

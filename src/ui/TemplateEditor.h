#pragma once

#include "compose/AlphabetMarks.h"

#include <QPlainTextEdit>

#include <functional>
#include <memory>

class TAlphabetHighlighter;

// The editor of the message template. It holds at most MaxLength characters: typing, pasting, dropping
// and input-method text beyond that is cut to the room left (nothing is inserted when there is none), so
// every edit stays one step of the editor's own undo. The characters that decide the message's alphabet
// are marked (TAlphabetMarks): those outside the GSM alphabet on one background, those of the GSM
// extension table on another; resting the mouse on one shows what it costs. A text that many characters put
// into UCS-2 (TAlphabetMarks::MarkStyleOf: written in Cyrillic) has them underlined in those colours instead.
//
// Threads: user-interface thread only.
class TTemplateEditor : public QPlainTextEdit
{
public:
    // The size of the template column of the saved templates.
    static constexpr qsizetype MaxLength = 3000;
    // Gives the tooltip of a marked character.
    using TToolTipSource = std::function<QString(const QString &Character)>;

    explicit TTemplateEditor(QWidget *Parent = nullptr);
    ~TTemplateEditor() override;

    // The text, line breaks as line feeds.
    QString Text() const { return toPlainText(); }
    // Replaces the whole text (cut to MaxLength) as one undo step.
    void SetText(const QString &Text);
    // Replaces the selection (or inserts at the cursor) with Text when it fits in the room left; the cursor
    // ends after it. False, and nothing changed, when it does not fit.
    bool InsertWhole(const QString &Text);
    // The characters an insertion that replaces the selection may add.
    qsizetype Room() const;
    // The marked character (one code point) at Position of the text; empty when the character there is of
    // the basic alphabet.
    QString MarkedCharacterAt(qsizetype Position) const;
    void SetToolTipSource(TToolTipSource Source) { FToolTipSource = std::move(Source); }
    // How the marks are drawn now (the style of the whole text).
    TAlphabetMarks::TMarkStyle MarkStyle() const;
    // The background (light marks: the underline) of the characters outside the GSM alphabet and of the
    // extension table.
    static QColor UnicodeColor();
    static QColor ExtensionColor();

protected:
    bool event(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void inputMethodEvent(QInputMethodEvent *Event) override;
    void insertFromMimeData(const QMimeData *Source) override;

private:
    // Text cut to Room characters, a surrogate pair never split.
    QString Fitting(const QString &Text) const;

    TToolTipSource FToolTipSource;
    std::unique_ptr<TAlphabetHighlighter> FHighlighter;
};

#pragma once

#include "store/GridColumns.h"
#include "store/TableView.h"

#include <QList>
#include <QString>
#include <QVarLengthArray>

// A message template prepared for the contacts of one open view. The placeholders it knows are "((code))"
// for the column code of every contact column of the grid's column list (any letter case; hidden columns
// too) whose field the view has; any other "((...))" stays in the text as typed. Prepared once, it expands
// the template for row after row of a walk without looking at the column list again. It refers to the
// view: prepare it anew for every walk, and never keep it across a group change (which replaces the views)
// or a change of the columns.
class TTemplateExpander
{
public:
    TTemplateExpander(const TGridColumns &Columns, const TTableView &View, const QString &Template,
                      bool TransliterateMessage);

    // The template with every known placeholder removed (transliterated when asked): the part of every
    // message that does not depend on the contact, so the least a message can be.
    const QString &FixedText() const { return FFixedText; }
    // True when the template holds at least one known placeholder.
    bool HasFields() const { return FHasFields; }
    // True when the view is open and positioned on a row (not after its last one).
    bool HasCurrentRow() const;
    // The message for the view's current row: every known placeholder replaced by the contact's value as
    // text, column after column in list order on the text already substituted (so the earlier of two
    // columns with one code supplies the value), then transliterated when asked. Empty without a current
    // row. A value that cannot be read becomes an empty text.
    QString Message() const;

    // The two halves of Message, for walks that make the messages on another thread: ReadRow reads what the
    // current row contributes (on the view's thread), MessageOf makes the message from it (on any thread).
    struct TRowValues
    {
        QVarLengthArray<QString, 4> Values; // of the placeholders of the template, in their order
        QString Ready;                      // the whole message, when it had to be made at once
        bool IsReady = false;
    };
    TRowValues ReadRow() const;
    QString MessageOf(const TRowValues &Row) const;

    // For a walk that reads the rows with a query of its own instead of the view: whether the message can be
    // made from the values of the template's placeholders alone, the columns of those values (in their
    // order; a column may repeat) and whether each is a date. A row whose value holds a parenthesis needs
    // the view after all (ValuesComplete is false then).
    bool FillsInOnePass() const { return FOnePass; }
    QStringList PlaceholderColumns() const;
    bool PlaceholderIsDate(qsizetype Position) const;
    static bool ValuesComplete(const TRowValues &Row);

private:
    struct TField
    {
        int FieldIndex = -1; // in the view, read by position: a walk expands the template row after row
        QString Placeholder;
        bool IsDate = false;
        QString Name;
    };

    // The template cut at its known placeholders: literal text, then the field whose value follows (-1 after
    // the last piece). Filling the pieces gives the message in one pass whenever neither the text around the
    // placeholders nor a value holds a parenthesis: no new placeholder can form then, so the result is what
    // the column-after-column replacement gives.
    struct TPiece
    {
        QString Text;
        int Field = -1; // into FFields
    };

    QString ValueText(const TField &Field) const;
    QString ReplaceColumnAfterColumn() const;

    const TTableView &FView;
    QList<TPiece> FPieces;
    bool FOnePass = false; // no parenthesis outside the placeholders
    QString FTemplate;
    bool FTransliterate = false;
    QList<TField> FFields;
    QString FFixedText;
    bool FHasFields = false;
};

// A contact value as it appears in a message: empty for Null, a date in the user's short date format
// (dd.MM.yyyy), a fractional number with up to 15 significant digits, anything else as stored.
QString ContactValueText(const TDbValue &Value, bool IsDate);

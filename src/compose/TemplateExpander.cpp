/*
 * Prepares a template against the grid columns and one view. The constructor finds the known
 * placeholders, removes them to form the fixed text, and cuts the template into pieces of literal
 * text, each followed by a field index. ReadRow then either collects just the placeholder values,
 * leaving MessageOf to join them on any thread, or falls back to ReplaceColumnAfterColumn when a
 * parenthesis could let a new placeholder form. ContactValueText formats each value read from the
 * view's current row.
 */
#include "compose/TemplateExpander.h"

#include "compose/Transliteration.h"
#include "core/Exception.h"

#include <QHash>

#include <algorithm>
#include <variant>
#include <vector>

using namespace Qt::Literals::StringLiterals;

TTemplateExpander::TTemplateExpander(const TGridColumns &Columns, const TTableView &View, const QString &Template,
                                     bool TransliterateMessage)
    : FView(View)
    , FTemplate(Template)
    , FTransliterate(TransliterateMessage)
    , FFixedText(Template)
{
    for (const TGridColumn &Column : Columns) {
        if (!IsContactColumn(Column.FieldName))
            continue;
        // Columns without a code, or whose field the view lacks (or a closed view), give no
        // placeholder, so their "((...))" stays literal.
        const QString Code = ColumnCode(Column.Title);
        if (Code.isEmpty() || !View.IsOpen() || !View.HasField(Column.FieldName))
            continue;
        const std::optional<TColumnDef> Definition = View.Column(Column.FieldName);
        TField Field{View.FieldIndex(Column.FieldName), u"(("_s + Code + u"))"_s,
                     Definition && Definition->Type == TColumnType::Date, Column.FieldName};
        // Removal is case-insensitive and runs in list order, so FixedText drops every known
        // placeholder in any letter case.
        FFixedText.replace(Field.Placeholder, QString(), Qt::CaseInsensitive);
        FFields.append(std::move(Field));
    }
    // The text changes only if at least one known placeholder occurred, which is exactly what
    // HasFields reports.
    FHasFields = FFixedText != FTemplate;
    // Known placeholders cannot overlap ("((" never ends one), so each occurrence belongs to the first field
    // in list order that names it, as the replacement column after column would decide. The template is
    // walked once: at each "((" the codes of the lengths the fields have are looked up, case folded as the
    // case-insensitive comparison folds them.
    QHash<QString, int> FieldOfCode;
    QList<qsizetype> CodeLengths;
    for (int F = 0; F < FFields.size(); ++F) {
        // Strips the two brackets on each side: "((City))" gives "City".
        const QString Code = FFields[F].Placeholder.mid(2, FFields[F].Placeholder.size() - 4);
        // The first field in list order keeps a folded code, matching the column-after-column
        // replacement in which the earlier column replaces first.
        if (const QString Key = Code.toCaseFolded(); !FieldOfCode.contains(Key))
            FieldOfCode.insert(Key, F);
        // Distinct code lengths only: codes "N", "Name" and "City" give lengths 1 and 4.
        if (!CodeLengths.contains(Code.size()))
            CodeLengths.append(Code.size());
    }
    const qsizetype Size = FTemplate.size();
    qsizetype From = 0;
    // Without fields the loop is skipped and one piece holds the whole template.
    for (qsizetype At = FieldOfCode.isEmpty() ? Size : FTemplate.indexOf(u"(("_s); At >= 0 && At + 4 <= Size;
         At = FTemplate.indexOf(u"(("_s, At + 1)) {
        int Field = -1;
        for (const qsizetype Length : CodeLengths) {
            const qsizetype Close = At + 2 + Length;
            // A length matches only when "))" follows exactly that many characters after the "((".
            if (Close + 2 > Size || FTemplate[Close] != u')' || FTemplate[Close + 1] != u')')
                continue;
            if (const auto Found = FieldOfCode.constFind(FTemplate.mid(At + 2, Length).toCaseFolded());
                Found != FieldOfCode.cend()) {
                Field = *Found;
                break;
            }
        }
        if (Field < 0)
            continue;
        // Example: "Hi ((N)), bye" gives the piece {"Hi ", N}. From moves to 3 + 5 = 8, and the
        // final piece is ", bye".
        FPieces.append({FTemplate.mid(From, At - From), Field});
        From = At + FFields[Field].Placeholder.size();
        // The loop's At + 1 then resumes the search at From, so no placeholder overlaps the one
        // just taken.
        At = From - 1; // the next search starts at From
    }
    FPieces.append({FTemplate.mid(From), -1});
    FOnePass = std::none_of(FPieces.begin(), FPieces.end(),
                            [](const TPiece &Piece) { return Piece.Text.contains(u'(') || Piece.Text.contains(u')'); });
    // Only FixedText is transliterated here; the pieces stay as typed and MessageOf transliterates
    // each whole message.
    if (FTransliterate)
        FFixedText = Transliterate(FFixedText);
}

bool TTemplateExpander::HasCurrentRow() const
{
    return FView.IsOpen() && !FView.IsEmpty() && !FView.Eof();
}

QString TTemplateExpander::ValueText(const TField &Field) const
{
    // A read that throws gives an empty value rather than stopping the walk.
    try {
        return ContactValueText(FView.ValueAt(Field.FieldIndex), Field.IsDate);
    } catch (const Exception &) {
        return {};
    }
}

QString TTemplateExpander::Message() const
{
    return MessageOf(ReadRow());
}

TTemplateExpander::TRowValues TTemplateExpander::ReadRow() const
{
    TRowValues Row;
    // Without a current row the result is ready and empty, so Message() returns an empty text.
    if (!HasCurrentRow()) {
        Row.IsReady = true;
        return Row;
    }
    if (FOnePass) {
        for (const TPiece &Piece : FPieces) {
            if (Piece.Field < 0)
                continue;
            QString Value = ValueText(FFields[Piece.Field]);
            // A value with a parenthesis could complete a placeholder of a later column with the text around
            // it: the replacement column after column decides then.
            if (Value.contains(u'(') || Value.contains(u')')) {
                Row.Values.clear();
                break;
            }
            Row.Values.append(std::move(Value));
        }
        // One value per field piece, so three pieces need two values; cleared values fall through
        // to the full replacement.
        if (Row.Values.size() == FPieces.size() - 1)
            return Row;
    }
    // The fallback reads the columns again from the view and gives the whole message at once.
    Row.Ready = FTransliterate ? Transliterate(ReplaceColumnAfterColumn()) : ReplaceColumnAfterColumn();
    Row.IsReady = true;
    return Row;
}

QString TTemplateExpander::MessageOf(const TRowValues &Row) const
{
    if (Row.IsReady)
        return Row.Ready;
    QString Result;
    Result.reserve(FTemplate.size() + 32);
    qsizetype Next = 0;
    for (const TPiece &Piece : FPieces) {
        Result += Piece.Text;
        if (Piece.Field >= 0)
            Result += Row.Values[Next++];
    }
    return FTransliterate ? Transliterate(Result) : Result;
}

QStringList TTemplateExpander::PlaceholderColumns() const
{
    QStringList Columns;
    for (const TPiece &Piece : FPieces)
        if (Piece.Field >= 0)
            Columns.append(FFields[Piece.Field].Name);
    return Columns;
}

bool TTemplateExpander::PlaceholderIsDate(qsizetype Position) const
{
    for (const TPiece &Piece : FPieces)
        if (Piece.Field >= 0 && Position-- == 0)
            return FFields[Piece.Field].IsDate;
    return false;
}

bool TTemplateExpander::ValuesComplete(const TRowValues &Row)
{
    return Row.IsReady || std::none_of(Row.Values.begin(), Row.Values.end(), [](const QString &Value) {
               return Value.contains(u'(') || Value.contains(u')');
           });
}

QString TTemplateExpander::ReplaceColumnAfterColumn() const
{
    // Each replacement works on the text already substituted, so a value that contains a later
    // column's placeholder is replaced again; the one-pass path leaves this case to this method.
    QString Result = FTemplate;
    for (const TField &Field : FFields) {
        // Only a placeholder that is there costs a read of the column.
        if (Result.contains(Field.Placeholder, Qt::CaseInsensitive))
            Result.replace(Field.Placeholder, ValueText(Field), Qt::CaseInsensitive);
    }
    return Result;
}

QString ContactValueText(const TDbValue &Value, bool IsDate)
{
    if (Value.IsNull())
        return {};
    if (IsDate)
        return Value.ToDate().toString(u"dd.MM.yyyy"_s);
    // With 15 significant digits, 0.1 prints as "0.1" and 1e20 as "1e+20".
    if (const double *Number = std::get_if<double>(&Value.Storage()))
        return QString::number(*Number, 'g', 15);
    return Value.ToString();
}

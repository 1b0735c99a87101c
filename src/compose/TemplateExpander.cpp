#include "compose/TemplateExpander.h"

#include "compose/Transliteration.h"
#include "core/Exception.h"

#include <variant>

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
        const QString Code = ColumnCode(Column.Title);
        if (Code.isEmpty() || !View.IsOpen() || !View.HasField(Column.FieldName))
            continue;
        const std::optional<TColumnDef> Definition = View.Column(Column.FieldName);
        TField Field{Column.FieldName, u"(("_s + Code + u"))"_s, Definition && Definition->Type == TColumnType::Date};
        FFixedText.replace(Field.Placeholder, QString(), Qt::CaseInsensitive);
        FFields.append(std::move(Field));
    }
    FHasFields = FFixedText != FTemplate;
    if (FTransliterate)
        FFixedText = Transliterate(FFixedText);
}

bool TTemplateExpander::HasCurrentRow() const
{
    return FView.IsOpen() && !FView.IsEmpty() && !FView.Eof();
}

QString TTemplateExpander::ValueText(const TField &Field) const
{
    try {
        return ContactValueText(FView.Value(Field.FieldName), Field.IsDate);
    } catch (const Exception &) {
        return {};
    }
}

QString TTemplateExpander::Message() const
{
    if (!HasCurrentRow())
        return {};
    QString Result = FTemplate;
    for (const TField &Field : FFields) {
        // Only a placeholder that is there costs a read of the column.
        if (Result.contains(Field.Placeholder, Qt::CaseInsensitive))
            Result.replace(Field.Placeholder, ValueText(Field), Qt::CaseInsensitive);
    }
    return FTransliterate ? Transliterate(Result) : Result;
}

QString ContactValueText(const TDbValue &Value, bool IsDate)
{
    if (Value.IsNull())
        return {};
    if (IsDate)
        return Value.ToDate().toString(u"dd.MM.yyyy"_s);
    if (const double *Number = std::get_if<double>(&Value.Storage()))
        return QString::number(*Number, 'g', 15);
    return Value.ToString();
}

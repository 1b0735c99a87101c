#pragma once

#include "store/TableDefinition.h"

#include <QList>
#include <QString>

#include <array>

// The contact filter as the user builds it: up to five condition rows (field, operator, value), joined by
// "all" or "one of", optionally with the birthday condition; and the two texts made of them, the
// expression that is applied and the same condition in words that is shown and stored beside it.

// One built-in filter of the filter menu.
struct TBuiltInFilter
{
    int Tag = 0;
    QString Caption; // translated
    QString Expression;
};

// The six built-in filters, tags 1 to 6.
const QList<TBuiltInFilter> &BuiltInFilters();
// The expression of the built-in filter with that tag, empty for an unknown tag.
QString BuiltInFilterExpression(int Tag);
// Built-in filter 1, "День рождения сегодня", also used by the birthday box of the dialog.
QString BirthdayTodayExpression();

// One operator of the condition rows: the caption shown in the list and its text in the expression.
struct TFilterOperator
{
    QString Caption; // translated
    QString Expression;
};

// The eight operators in list order: =, <>, LIKE, NOT LIKE, >, >=, <, <=.
const QList<TFilterOperator> &FilterOperators();

// The calculated column shown for Delivered; filtered through Delivered with TRUE/FALSE.
inline const QString DeliveredStringColumn = QStringLiteral("DeliveredString");

// One item of a row's field list: a grid column bound to a column of the table.
struct TFilterField
{
    QString Caption; // the grid column's title, e.g. "A - Телефон"
    QString Column;  // the bound column's name
    TColumnType Type = TColumnType::Text;
};

// The operators a field offers: all eight, or only "Равно" and "Не равно" for DeliveredString. The
// positions in this list are the operator positions of a row.
QList<TFilterOperator> OperatorsForField(const TFilterField &Field);

// One condition row. Field is a position in the field list, -1 when none is chosen; Operator is a
// position in OperatorsForField of that field (-1 with no field).
struct TFilterRow
{
    int Field = -1;
    int Operator = -1;
    QString Value;

    bool operator==(const TFilterRow &) const = default;
};

inline constexpr int FilterRowCount = 5;

struct TFilterRows
{
    std::array<TFilterRow, FilterRowCount> Rows;
    bool AllConditions = true; // "Все условия должны выполняться"; false: "Одно из условий должно выполняться"
    bool HappyBirthday = false;

    bool operator==(const TFilterRows &) const = default;
};

// The filter of the rows in words (Words true) or as an expression; empty when no row has a field and the
// birthday box is off.
QString GetExpression(const TFilterRows &Rows, const QList<TFilterField> &Fields, bool Words);
// The rows read back from an expression written by GetExpression. Quoted values are read as one token,
// so values with spaces come back too.
TFilterRows SetExpression(const QString &Expression, const QList<TFilterField> &Fields);

#pragma once

#include "core/Exception.h"
#include "store/Database.h"

#include <QList>
#include <QString>

// Applying a filter expression to a table: the expression is parsed and compiled into a WHERE condition
// for the engine whose values all travel as parameters, so no value and no name of a filter ever becomes
// SQL text of its own. Accepted: comparisons (=, <>, !=, <, <=, >, >=), [NOT] LIKE with an optional ESCAPE,
// IS [NOT] NULL, AND, OR, NOT, parentheses, EXTRACT(MONTH|DAY|YEAR FROM operand), CAST(NOW AS DATE|TIME),
// TRUE, FALSE, NULL, numbers, texts in single quotes ('' inside for a quote) and the table's column names
// (any letter case; DeliveredString as well when the table has Delivered). A text compared with a date
// column is a date in the user's format "dd.MM.yyyy" (or "yyyy-MM-dd"); with a time column "hh:mm[:ss]";
// with a number column a number. LIKE ignores letter case in every alphabet, Cyrillic included, and sees a
// date column in the user's format.

// An expression the parser or the table refuses. Message() is the text shown to the user, "Ошибка в
// выражении фильтра."; Detail() says what was wrong, for the log.
class EFilterError : public Exception
{
public:
    explicit EFilterError(QString Detail);
    const QString &Detail() const noexcept { return FDetail; }

private:
    QString FDetail;
};

// A compiled filter: a condition to put after WHERE (in parentheses, so it can be combined with AND) and
// the values of its parameters, named ":flt1", ":flt2"... An empty Sql means no filter.
struct TCompiledFilter
{
    QString Sql;
    TDbParams Params;
};

// The name of the SQL function that folds letter case the Unicode way, used by the compiled LIKE.
inline const QString FilterLowerFunction = QStringLiteral("pelicast_lower");

// Registers the functions a compiled filter calls on this connection; needed once per opened connection
// before a compiled filter runs (repeating it is harmless).
void RegisterFilterFunctions(TDatabase &Database);

// EFilterError when the expression is malformed or names a column that Columns lacks.
TCompiledFilter CompileFilter(const QString &Expression, const QList<TColumnDef> &Columns);

// The number of rows of Table that pass the filter (all rows for an empty expression).
qint64 CountMatching(TDatabase &Database, const QString &Table, const QString &Expression);
qint64 CountMatching(TDatabase &Database, const QString &Table, const TCompiledFilter &Filter);

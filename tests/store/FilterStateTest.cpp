/*
 * Tests TFilterState, which holds the filter applied to a grid: its name, expression, words and
 * compiled SQL, checked against a column list. Apply sets all of these at once, or turns the
 * filter off when the expression is empty. A rejected expression throws EFilterError and leaves no
 * filter on, not even the earlier one. Renames and deletions of saved filters are passed in, so
 * the shown name follows them.
 */
#include "store/FilterState.h"

#include "store/FilterExpression.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The columns expressions are checked against. LName is absent, which the rejection test uses.
QList<TColumnDef> Columns()
{
    return {{u"ID"_s, TColumnType::AutoInc},
            {u"Sent"_s, TColumnType::Integer},
            {u"Delivered"_s, TColumnType::Boolean},
            {u"Birthday"_s, TColumnType::Date}};
}

// StatusText shows "Фильтр: " plus the name when there is one, the words when there is none, and
// the no-filter text when the filter is off.
TEST(FilterStateTest, StatusTextShowsTheNameElseTheWords)
{
    TFilterState State;
    EXPECT_EQ(State.StatusText(), u"Все контакты"_s);

    State.Apply(u"Отправлены успешно"_s, BuiltInFilterExpression(3), QString(), Columns());
    EXPECT_TRUE(State.IsOn());
    EXPECT_FALSE(State.CanSave()); // a built-in filter has no words
    EXPECT_EQ(State.StatusText(), u"Фильтр: Отправлены успешно"_s);
    EXPECT_FALSE(State.Compiled().Sql.isEmpty());

    // CanSave is true here because words are given; the built-in filter above had none.
    State.Apply(QString(), u"Sent > '1'"_s, u"[N - Отправлено частей] Больше '1'"_s, Columns());
    EXPECT_TRUE(State.CanSave());
    EXPECT_EQ(State.StatusText(), u"[N - Отправлено частей] Больше '1'"_s);

    State.Apply(u"x"_s, QString(), u"w"_s, Columns()); // an empty expression switches the filter off
    EXPECT_FALSE(State.IsOn());
    EXPECT_EQ(State.StatusText(), u"Все контакты"_s);
}

TEST(FilterStateTest, ARejectedExpressionLeavesNoFilterOn)
{
    TFilterState State;
    State.Apply(u"Ф"_s, u"Sent > '1'"_s, u"w"_s, Columns());
    EXPECT_THROW(State.Apply(QString(), u"Delivered = @"_s, u"w"_s, Columns()), EFilterError);
    EXPECT_FALSE(State.IsOn());
    EXPECT_TRUE(State.Name().isEmpty());
    EXPECT_TRUE(State.Compiled().Sql.isEmpty());
    // A saved filter naming a column this table lacks.
    EXPECT_THROW(State.Apply(u"Ф"_s, u"LName = 'a'"_s, u"w"_s, Columns()), EFilterError);
    EXPECT_FALSE(State.IsOn());
}

// A rename of a different name is ignored. Deleting the applied filter's saved entry only drops
// its name, so the filter stays on and its words are shown.
TEST(FilterStateTest, RenamedAndDeletedSavedFiltersAreFollowed)
{
    TFilterState State;
    State.Apply(u"Старое"_s, u"Sent > '1'"_s, u"слова"_s, Columns());
    State.SavedFilterRenamed(u"Другое"_s, u"Х"_s);
    EXPECT_EQ(State.Name(), u"Старое"_s);
    State.SavedFilterRenamed(u"Старое"_s, u"Новое"_s);
    EXPECT_EQ(State.StatusText(), u"Фильтр: Новое"_s);
    State.SavedFilterDeleted(u"Новое"_s);
    EXPECT_TRUE(State.IsOn());
    EXPECT_EQ(State.StatusText(), u"слова"_s);
}

} // namespace

#include "store/FilterDialogState.h"

#include "store/SavedFilters.h"
#include "store/Schema.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The name the filter dialog carries through a session of the dialog: opened on a filter, changed, saved
// with the real saving of the store (a scripted person answers its name dialog), closed.
class FilterDialogStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDatabase.Create(FFolder.filePath(u"Pelicast.db"_s));
        FDatabase.CreateTable(FiltersTableDef());
    }

    // The store's saving, as the window hands it to the dialog: the name dialog answers Answer, an existing
    // name is overwritten.
    TFilterDialogState::TSaveFilter Saver(std::optional<QString> Answer)
    {
        return [this, Answer](QString &Name, const QString &Expression, const QString &Words) {
            return SaveFilter(
                       FDatabase, Name, Expression, Words,
                       [&](const QString &Proposed) {
                           Proposals.push_back(Proposed);
                           return Answer;
                       },
                       [](const QString &) { return true; }) != TSaveFilterResult::NotSaved;
        };
    }

    QTemporaryDir FFolder;
    TDatabase FDatabase;
    std::vector<QString> Proposals;
};

const QString Saved = u"Phone LIKE '%911%' ESCAPE '\\'"_s;
const QString Changed = u"Phone LIKE '%912%' ESCAPE '\\'"_s;

// One step of a dialog session.
struct TStep
{
    enum TKind
    {
        Save,   // "Сохранить..." with the rows giving Expression, the name dialog answering Answer
        Ok,     // "ОК" with the rows giving Expression
        Cancel, // any other close
    } Kind;
    QString Expression;
    std::optional<QString> Answer;
};

TEST_F(FilterDialogStateTest, NameStaysOnlyWithTheExpressionItBelongsTo)
{
    const struct
    {
        const char *Name;
        QString StartName, StartExpression;
        std::vector<TStep> Steps;
        QString FinalName;
    } Cases[] = {
        {"saved filter, OK unchanged", u"Питер"_s, Saved, {{TStep::Ok, Saved, {}}}, u"Питер"_s},
        {"saved filter, rows changed, OK", u"Питер"_s, Saved, {{TStep::Ok, Changed, {}}}, QString()},
        {"saved filter, cancelled", u"Питер"_s, Saved, {{TStep::Cancel, Saved, {}}}, QString()},
        {"a name without rows is dropped on show", u"Питер"_s, QString(), {{TStep::Ok, QString(), {}}}, QString()},
        {"changed rows saved under a new name, OK",
         u"Питер"_s,
         Saved,
         {{TStep::Save, Changed, u"Москва"_s}, {TStep::Ok, Changed, {}}},
         u"Москва"_s},
        {"unnamed rows saved, OK",
         QString(),
         Changed,
         {{TStep::Save, Changed, u"Москва"_s}, {TStep::Ok, Changed, {}}},
         u"Москва"_s},
        {"saving cancelled, rows changed, OK",
         u"Питер"_s,
         Saved,
         {{TStep::Save, Changed, std::nullopt}, {TStep::Ok, Changed, {}}},
         QString()},
        {"saved, then changed again, OK",
         QString(),
         Saved,
         {{TStep::Save, Changed, u"Москва"_s}, {TStep::Ok, Saved, {}}},
         QString()},
        {"saved, then cancelled",
         QString(),
         Saved,
         {{TStep::Save, Changed, u"Москва"_s}, {TStep::Cancel, {}, {}}},
         QString()},
        {"no rows: nothing saved",
         u"Питер"_s,
         Saved,
         {{TStep::Save, QString(), u"Пусто"_s}, {TStep::Ok, Saved, {}}},
         u"Питер"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFilterDialogState State;
        State.SetName(Case.StartName);
        State.Shown(Case.StartExpression);
        for (const TStep &Step : Case.Steps) {
            switch (Step.Kind) {
            case TStep::Save:
                State.Save(Step.Expression, u"слова"_s, Saver(Step.Answer));
                break;
            case TStep::Ok:
                State.Accepted(Step.Expression);
                break;
            case TStep::Cancel:
                State.Rejected();
                break;
            }
        }
        EXPECT_EQ(State.Name(), Case.FinalName);
    }
}

TEST_F(FilterDialogStateTest, SavingProposesTheNameAndStoresTheRowsTexts)
{
    TFilterDialogState State;
    State.SetName(u"Питер"_s);
    State.Shown(Saved);
    EXPECT_TRUE(State.Save(Changed, u"[A - Телефон] Содержит '912'"_s, Saver(u"Моск&ва"_s)));
    // The store's own name cleaning comes back to the dialog.
    EXPECT_EQ(State.Name(), u"Москва"_s);
    EXPECT_EQ(State.RememberedExpression(), Changed);
    ASSERT_EQ(Proposals.size(), 1u);
    EXPECT_EQ(Proposals.front(), u"Питер"_s);
    const std::optional<TSavedFilter> Row = FindSavedFilter(FDatabase, u"Москва"_s);
    ASSERT_TRUE(Row.has_value());
    EXPECT_EQ(Row->Expression, Changed);
    EXPECT_EQ(Row->HumanExpression, u"[A - Телефон] Содержит '912'"_s);

    // Without a name the words are proposed; a blank answer saves nothing and keeps what the dialog had.
    TFilterDialogState Unnamed;
    Unnamed.Shown(Saved);
    EXPECT_FALSE(Unnamed.Save(Saved, u"[A - Телефон] Содержит '911'"_s, Saver(u"  "_s)));
    EXPECT_EQ(Proposals.back(), u"[A - Телефон] Содержит '911'"_s);
    EXPECT_TRUE(Unnamed.Name().isEmpty());
    EXPECT_EQ(LoadSavedFilters(FDatabase).size(), 1);
}

} // namespace

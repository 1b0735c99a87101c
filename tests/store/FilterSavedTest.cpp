/*
 * Tests saving, renaming and deleting named filters in a Filters table of a real database file
 * created in a temporary folder. The fixture's Save wraps SaveFilter with two scripted callbacks.
 * The first records the name offered to the user and returns the scripted answer. The second notes
 * that the overwrite question was asked and returns the scripted choice. Names and
 * LoadSavedFilters read the table back, so each test can check what was stored and in which order.
 * Each test gets a fresh fixture and folder, so the table starts empty.
 */
#include "store/SavedFilters.h"
#include "store/Schema.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The table Filters in a real database file, and a scripted user who answers the name dialog and the
// overwrite question.
class FilterSavedTest : public ::testing::Test
{
protected:
    // The database file must exist before the table is created, and the table must exist before
    // any SaveFilter or LoadSavedFilters call.
    void SetUp() override
    {
        FDatabase.Create(FFolder.filePath(u"Pelicast.db"_s));
        FDatabase.CreateTable(FiltersTableDef());
    }

    // Name is passed by reference because SaveFilter writes the final, cleaned name back into it
    // when it saves. The tests show Name left unchanged when nothing is saved. An Answer of
    // nullopt plays a cancelled name dialog.
    TSaveFilterResult Save(QString &Name, const QString &Expression, const QString &Words,
                           std::optional<QString> Answer, bool Overwrite = false)
    {
        // Clearing the recorded prompt and flag before each call stops an earlier Save's traces
        // from satisfying a later check.
        FProposed.reset();
        FAskedOverwrite = false;
        // Both lambdas capture by reference, including the parameters Answer and Overwrite. This
        // works only because SaveFilter runs and returns inside this method, while those
        // parameters are still alive.
        return SaveFilter(
            FDatabase, Name, Expression, Words,
            [&](const QString &Proposed) {
                FProposed = Proposed;
                return Answer;
            },
            [&](const QString &) {
                FAskedOverwrite = true;
                return Overwrite;
            });
    }

    QStringList Names()
    {
        // Collects only the names, in the order LoadSavedFilters returns them; the first test
        // relies on this being name order.
        QStringList Result;
        for (const TSavedFilter &Filter : LoadSavedFilters(FDatabase))
            Result += Filter.Name;
        return Result;
    }

    // FFolder is declared before FDatabase, so it is built first and destroyed last, and the
    // folder outlives the open database file.
    QTemporaryDir FFolder;
    TDatabase FDatabase;
    std::optional<QString> FProposed;
    bool FAskedOverwrite = false;
};

// With an empty Name, the words are offered as the name; with a preset Name, that name is offered
// instead. The answer "А &первый&" is stored as "А первый" because ampersands are dropped. "А
// первый" then sorts before "Много частей".
TEST_F(FilterSavedTest, SaveProposesTheNameOrTheWordsAndStoresAllThreeTexts)
{
    QString Name;
    EXPECT_EQ(Save(Name, u"Sent > '1'"_s, u"[N - Отправлено частей] Больше '1'"_s, u"Много частей"_s),
              TSaveFilterResult::Added);
    EXPECT_EQ(FProposed, u"[N - Отправлено частей] Больше '1'"_s);
    EXPECT_EQ(Name, u"Много частей"_s);
    EXPECT_EQ(FindSavedFilter(FDatabase, u"Много частей"_s),
              (TSavedFilter{u"Много частей"_s, u"Sent > '1'"_s, u"[N - Отправлено частей] Больше '1'"_s}));

    QString Named = u"Своё"_s;
    EXPECT_EQ(Save(Named, u"Sent = '0'"_s, u"w"_s, u"А &первый&"_s), TSaveFilterResult::Added);
    EXPECT_EQ(FProposed, u"Своё"_s);
    EXPECT_EQ(Named, u"А первый"_s);
    EXPECT_EQ(Names(), (QStringList{u"А первый"_s, u"Много частей"_s})); // in name order
}

// Three ways of saving nothing: an empty expression (even with an answer), a cancelled dialog, and
// an answer that is blank once its ampersand is removed. In every case Name keeps "Старое" and no
// row is written.
TEST_F(FilterSavedTest, NothingIsSavedWithoutExpressionOrName)
{
    struct TCase
    {
        const char *Name;
        QString Expression;
        std::optional<QString> Answer;
    };
    // Case.Name only labels the failure output through SCOPED_TRACE; it is unrelated to the filter
    // name.
    const std::vector<TCase> Cases = {
        {"empty expression", QString(), u"x"_s},
        {"cancelled", u"Sent > '0'"_s, std::nullopt},
        {"blank answer", u"Sent > '0'"_s, u" & "_s},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QString Name = u"Старое"_s;
        EXPECT_EQ(Save(Name, Case.Expression, u"w"_s, Case.Answer), TSaveFilterResult::NotSaved);
        EXPECT_EQ(Name, u"Старое"_s);
    }
    EXPECT_TRUE(Names().isEmpty());
}

TEST_F(FilterSavedTest, LongNamesAreCutToTheColumnSize)
{
    QString Name;
    // A 600-character answer is cut to SavedFilterNameSize characters. The cut name is both
    // written back into Name and stored.
    EXPECT_EQ(Save(Name, u"Sent > '0'"_s, u"w"_s, QString(600, u'я')), TSaveFilterResult::Added);
    EXPECT_EQ(Name, QString(SavedFilterNameSize, u'я'));
    EXPECT_EQ(Names(), QStringList{Name});
}

TEST_F(FilterSavedTest, SavingUnderAnExistingNameAsksBeforeOverwriting)
{
    QString Name;
    ASSERT_EQ(Save(Name, u"Sent > '0'"_s, u"old"_s, u"Ф"_s), TSaveFilterResult::Added);

    // Name is cleared, so the words "new" are offered, but the scripted answer "Ф" hits the
    // existing name.
    Name.clear();
    // Declining the overwrite returns NotSaved and keeps the old row's expression. Accepting
    // returns Replaced and leaves exactly one row, carrying the new expression and words.
    EXPECT_EQ(Save(Name, u"Sent = '0'"_s, u"new"_s, u"Ф"_s, false), TSaveFilterResult::NotSaved);
    EXPECT_TRUE(FAskedOverwrite);
    EXPECT_EQ(FindSavedFilter(FDatabase, u"Ф"_s)->Expression, u"Sent > '0'"_s);

    EXPECT_EQ(Save(Name, u"Sent = '0'"_s, u"new"_s, u"Ф"_s, true), TSaveFilterResult::Replaced);
    EXPECT_EQ(LoadSavedFilters(FDatabase), (QList<TSavedFilter>{{u"Ф"_s, u"Sent = '0'"_s, u"new"_s}}));
    EXPECT_EQ(OverwriteFilterQuestion(), u"Фильтр с таким названием уже существует. Переписать существующий фильтр?"_s);
}

// The trigger aborts every insert into Filters, so the write fails. SaveFilter must report
// NotSaved rather than throw; Name keeps "Было" and the table stays empty.
TEST_F(FilterSavedTest, AFailingWriteSavesNothing)
{
    FDatabase.Execute(u"CREATE TRIGGER Refuse BEFORE INSERT ON Filters BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    QString Name = u"Было"_s;
    EXPECT_EQ(Save(Name, u"Sent > '0'"_s, u"w"_s, u"Новое"_s), TSaveFilterResult::NotSaved);
    EXPECT_EQ(Name, u"Было"_s);
    EXPECT_TRUE(Names().isEmpty());
}

TEST_F(FilterSavedTest, RenameFollowsTheNameRules)
{
    QString Name;
    Save(Name, u"Sent > '0'"_s, u"w1"_s, u"Первый"_s);
    // Name still holds "Первый" from the first save and is offered again, but the answer "Второй"
    // decides what is stored.
    Save(Name, u"Sent = '0'"_s, u"w2"_s, u"Второй"_s);

    struct TCase
    {
        const char *Name;
        QString OldName;
        QString NewName;
        bool Renamed;
        QString Error;
    };
    // Cases run in order against the same table, so only the last one changes data. A missing old
    // name, a blank new name, and a name equal to the old one once the ampersand is removed all
    // return false without an error. A duplicate name returns false and sends the message to the
    // callback. "&Третий" is stored as "Третий".
    const std::vector<TCase> Cases = {
        {"missing old name", u"Нет такого"_s, u"Третий"_s, false, {}},
        {"blank", u"Первый"_s, u" &"_s, false, {}},
        {"same name", u"Первый"_s, u"Пер&вый"_s, false, {}},
        {"duplicate", u"Первый"_s, u"Второй"_s, false, u"Все фильтры должны иметь разные имена."_s},
        {"renamed", u"Первый"_s, u"&Третий"_s, true, {}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QString Error;
        QString NewName = Case.NewName;
        EXPECT_EQ(RenameSavedFilter(FDatabase, Case.OldName, NewName, [&](const QString &Text) { Error = Text; }),
                  Case.Renamed);
        EXPECT_EQ(Error, Case.Error);
    }
    EXPECT_EQ(LoadSavedFilters(FDatabase),
              (QList<TSavedFilter>{{u"Второй"_s, u"Sent = '0'"_s, u"w2"_s}, {u"Третий"_s, u"Sent > '0'"_s, u"w1"_s}}));
}

TEST_F(FilterSavedTest, DeleteRemovesOnlyThatFilter)
{
    QString Name;
    Save(Name, u"Sent > '0'"_s, u"w1"_s, u"Первый"_s);
    Save(Name, u"Sent = '0'"_s, u"w2"_s, u"Второй"_s);
    // Deleting a name that is not there, or one already deleted, returns false; only the matching
    // row goes.
    EXPECT_FALSE(DeleteSavedFilter(FDatabase, u"Третий"_s));
    EXPECT_TRUE(DeleteSavedFilter(FDatabase, u"Первый"_s));
    EXPECT_FALSE(DeleteSavedFilter(FDatabase, u"Первый"_s));
    EXPECT_EQ(Names(), QStringList{u"Второй"_s});
    EXPECT_FALSE(FindSavedFilter(FDatabase, u"Первый"_s).has_value());
}

} // namespace

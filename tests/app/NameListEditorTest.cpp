/*
 * Tests the editor behind the saved-filter list. Each test fills a real database file in a
 * temporary folder with filters, builds a TNameListEditor over their names, and then checks both
 * the list and what LoadSavedFilters returns. The rename and delete callbacks call the store
 * directly. The scripted person takes queued answers from NameAnswers and BoxAnswers and records
 * the questions and boxes it was shown, so each test first queues the answers and then inspects
 * what was asked.
 */
#include "app/NameListEditor.h"

#include "store/SavedFilters.h"
#include "store/Schema.h"
#include "tests/support/ScriptedInteraction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The list of saved filters as the window shows it: the store's renaming and deleting in a real database
// behind the callbacks, a scripted person answering the questions.
class NameListEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a new database file holding only the filters table.
        FDatabase.Create(FFolder.filePath(u"Pelicast.db"_s));
        FDatabase.CreateTable(FiltersTableDef());
    }

    // Every name is inserted as a filter before the editor is built, so the list and the store
    // start out equal. The index the editor passes to the callbacks is ignored, because the store
    // works by name.
    TNameListEditor Editor(const QStringList &Names)
    {
        for (const QString &Name : Names)
            FDatabase.Execute(u"INSERT INTO Filters (Name, Expression, HumanExpression) VALUES (:N, 'Sent = 0', '')"_s,
                              {{u":N"_s, Name}});
        return TNameListEditor(
            FPerson, Names,
            [this](int, const QString &OldName, QString &NewName) {
                // NewName is passed on by reference, so a name the store changes (as with the "&"
                // below) comes back to the list. A refusal is shown through the scripted person,
                // where it lands in Boxes.
                return RenameSavedFilter(FDatabase, OldName, NewName,
                                         [this](const QString &Message) { FPerson.ShowError(Message); });
            },
            [this](int, const QString &Name) { return DeleteSavedFilter(FDatabase, Name); });
    }

    // Names in the store's order, compared with the list to show that both agree.
    QStringList Stored()
    {
        QStringList Names;
        for (const TSavedFilter &Filter : LoadSavedFilters(FDatabase))
            Names += Filter.Name;
        return Names;
    }

    QTemporaryDir FFolder;
    TDatabase FDatabase;
    TScriptedInteraction FPerson;
};

TEST_F(NameListEditorTest, RenameAsksWithTheNameAndShowsTheStoredName)
{
    TNameListEditor List = Editor({u"Альфа"_s, u"Бета"_s, u"Гамма"_s});
    EXPECT_EQ(List.Current(), 0);
    List.SetCurrent(1);
    // One queued answer. The recorded question keeps the label and the proposal, which is the
    // current row's name.
    FPerson.NameAnswers.push_back(u"Бе&та-2"_s);
    EXPECT_TRUE(List.RenameCurrent());
    ASSERT_EQ(FPerson.NameQuestions.size(), 1);
    EXPECT_EQ(FPerson.NameQuestions.front().Label, u"Новое название:"_s);
    EXPECT_EQ(FPerson.NameQuestions.front().Proposal, u"Бета"_s);
    // The "&" the store removed is gone from the list too.
    EXPECT_EQ(List.Names(), (QStringList{u"Альфа"_s, u"Бета-2"_s, u"Гамма"_s}));
    EXPECT_EQ(Stored(), List.Names());
    EXPECT_EQ(List.Current(), 1);
}

TEST_F(NameListEditorTest, RenameThatIsCancelledOrRefusedChangesNothing)
{
    TNameListEditor List = Editor({u"Альфа"_s, u"Бета"_s});
    // nullopt stands for a cancelled question: the store is not called and no box is shown.
    FPerson.NameAnswers.push_back(std::nullopt);
    EXPECT_FALSE(List.RenameCurrent());
    // Renaming the current row, the first, to the second row's name is refused, and the duplicate
    // message is the only box shown.
    FPerson.NameAnswers.push_back(u"Бета"_s); // another filter's name
    EXPECT_FALSE(List.RenameCurrent());
    ASSERT_EQ(FPerson.Boxes.size(), 1);
    EXPECT_EQ(FPerson.Boxes.front().Text, DuplicateFilterNameMessage());
    EXPECT_EQ(List.Names(), (QStringList{u"Альфа"_s, u"Бета"_s}));
    EXPECT_EQ(Stored(), List.Names());
}

TEST_F(NameListEditorTest, DeleteAsksAndMovesToTheSamePositionOrTheLast)
{
    // Each case gives the names, the row deleted, the names left and the row current afterwards.
    // Deleting the last row moves to the new last row (2 becomes 1), and deleting the only row
    // leaves -1.
    const struct
    {
        const char *Name;
        QStringList Names;
        int Current;
        QStringList Left;
        int NewCurrent;
    } Cases[] = {
        {"middle", {u"A"_s, u"B"_s, u"C"_s}, 1, {u"A"_s, u"C"_s}, 1},
        {"first", {u"A"_s, u"B"_s, u"C"_s}, 0, {u"B"_s, u"C"_s}, 0},
        {"last", {u"A"_s, u"B"_s, u"C"_s}, 2, {u"A"_s, u"B"_s}, 1},
        {"only", {u"A"_s}, 0, {}, -1},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // All cases share one fixture, so the table and the recorded boxes are emptied before each
        // case.
        FDatabase.Execute(u"DELETE FROM Filters"_s);
        FPerson.Boxes.clear();
        TNameListEditor List = Editor(Case.Names);
        List.SetCurrent(Case.Current);
        FPerson.BoxAnswers.push_back(TMsgResult::Yes);
        EXPECT_TRUE(List.DeleteCurrent());
        ASSERT_EQ(FPerson.Boxes.size(), 1);
        const auto &Box = FPerson.Boxes.front();
        EXPECT_EQ(Box.Text, u"Удалить \"%1\"?"_s.arg(Case.Names[Case.Current]));
        EXPECT_EQ(Box.Title, u"Подтверждение"_s);
        EXPECT_EQ(Box.Buttons, TMsgButtons::YesNo);
        EXPECT_EQ(Box.Icon, TMsgIcon::Question);
        EXPECT_EQ(List.Names(), Case.Left);
        EXPECT_EQ(Stored(), Case.Left);
        EXPECT_EQ(List.Current(), Case.NewCurrent);
        EXPECT_EQ(List.CanEdit(), !Case.Left.isEmpty());
    }
}

TEST_F(NameListEditorTest, DeleteAnsweredNoOrRefusedKeepsTheName)
{
    TNameListEditor List = Editor({u"A"_s, u"B"_s});
    FPerson.BoxAnswers.push_back(TMsgResult::No);
    EXPECT_FALSE(List.DeleteCurrent());
    EXPECT_EQ(Stored(), (QStringList{u"A"_s, u"B"_s}));
    // Gone from the table behind the list's back: the store refuses, the list keeps the line.
    FDatabase.Execute(u"DELETE FROM Filters WHERE Name = 'A'"_s);
    FPerson.BoxAnswers.push_back(TMsgResult::Yes);
    EXPECT_FALSE(List.DeleteCurrent());
    EXPECT_EQ(List.Names(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(List.Current(), 0);
}

// An empty list has no current row (-1), so neither action asks anything or calls the store.
TEST_F(NameListEditorTest, EmptyListAsksNothing)
{
    TNameListEditor List = Editor({});
    EXPECT_EQ(List.Current(), -1);
    EXPECT_FALSE(List.CanEdit());
    EXPECT_FALSE(List.RenameCurrent());
    EXPECT_FALSE(List.DeleteCurrent());
    EXPECT_TRUE(FPerson.NameQuestions.empty());
    EXPECT_TRUE(FPerson.Boxes.empty());
}

} // namespace

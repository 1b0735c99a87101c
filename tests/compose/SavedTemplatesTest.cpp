/*
 * Tests TSavedTemplates, which keeps named templates in the Templates table and mirrors their
 * names in a menu list. It asks for names and confirmations through a scripted interaction that
 * consumes queued answers in order and records every question and message box. SetUp loads the
 * menu from the table first. The tests cover saving with a proposed name, overwriting, how names
 * are cleaned, menu order, loading, renaming, deleting, and how database failures and overlong
 * texts leave table and menu unchanged.
 */
#include "compose/SavedTemplates.h"

#include "ComposeFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class SavedTemplatesTest : public ComposeTest
{
protected:
    void SetUp() override { Templates.LoadTemplatesMenu(); }

    // Name → Template of every row, in rowid order.
    QList<QPair<QString, QString>> Rows()
    {
        const TDbRows Rows = Database.Query(u"SELECT Name, Template FROM Templates ORDER BY rowid"_s);
        QList<QPair<QString, QString>> Result;
        for (qsizetype I = 0; I < Rows.Count(); ++I)
            Result.append({Rows.Value(I, u"Name"_s).ToString(), Rows.Value(I, u"Template"_s).ToString()});
        return Result;
    }

    // Queues the name answer, then requires the save to succeed and to report that same name back
    // through Saved.
    void Save(const QString &Name, const QString &Text)
    {
        Interaction.NameAnswers.push_back(Name);
        QString Saved;
        ASSERT_TRUE(Templates.SaveTemplate(Saved, Text));
        ASSERT_EQ(Saved, Name);
    }

    // Makes every change of Templates fail in the engine, as a full disk or a foreign lock would.
    void BreakTemplatesTable()
    {
        for (const QString &Operation : {u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s})
            Database.Execute(u"CREATE TRIGGER Fail"_s + Operation + u" BEFORE "_s + Operation +
                             u" ON Templates BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"_s);
    }

    TScriptedInteraction Interaction;
    // Interaction is declared before Templates, so Templates receives an already constructed
    // object.
    TSavedTemplates Templates{Database, Interaction};
};

} // namespace

// The first save proposes 'Новый шаблон'. Afterwards the saved name becomes the current one and is
// proposed on the next save. A nullopt answer cancels that save, which returns false.
TEST_F(SavedTemplatesTest, SavingAnUnnamedTextProposesNewTemplate)
{
    const QString Text = u"((D)), привет!\r\nДо встречи."_s;
    Interaction.NameAnswers.push_back(u"Приглашение"_s);
    EXPECT_TRUE(Templates.miSaveTemplateClick(Text));
    ASSERT_EQ(Interaction.NameQuestions.size(), 1);
    EXPECT_EQ(Interaction.NameQuestions[0].Label, u"Название шаблона:"_s);
    EXPECT_EQ(Interaction.NameQuestions[0].Proposal, u"Новый шаблон"_s);
    EXPECT_EQ(Templates.TemplateName(), u"Приглашение"_s);
    EXPECT_EQ(Templates.TemplateItems(), QStringList{u"Приглашение"_s});
    EXPECT_EQ(Rows(), (QList<QPair<QString, QString>>{{u"Приглашение"_s, Text}})); // line breaks kept
    EXPECT_TRUE(Interaction.Boxes.isEmpty());

    // The next save proposes the template's name.
    Interaction.NameAnswers.push_back(std::nullopt);
    EXPECT_FALSE(Templates.miSaveTemplateClick(Text));
    EXPECT_EQ(Interaction.NameQuestions[1].Proposal, u"Приглашение"_s);
}

// Answering No to the overwrite question keeps the old text and the caller's Name. Yes replaces
// the row's text and sets Name, without adding a second menu item.
TEST_F(SavedTemplatesTest, SavingUnderAnExistingNameAsksBeforeOverwriting)
{
    Save(u"Акция"_s, u"первый"_s);
    Save(u"Бонус"_s, u"бонус"_s);

    Interaction.NameAnswers.push_back(u"Акция"_s);
    Interaction.BoxAnswers.push_back(TMsgResult::No);
    QString Name = u"Бонус"_s;
    EXPECT_FALSE(Templates.SaveTemplate(Name, u"второй"_s));
    EXPECT_EQ(Name, u"Бонус"_s);
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text, u"Шаблон с таким названием уже существует. Переписать существующий шаблон?"_s);
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Подтверждение"_s);
    EXPECT_EQ(Interaction.Boxes[0].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Interaction.Boxes[0].Icon, TMsgIcon::Question);
    EXPECT_EQ(Rows()[0].second, u"первый"_s);

    Interaction.NameAnswers.push_back(u"Акция"_s);
    Interaction.BoxAnswers.push_back(TMsgResult::Yes);
    EXPECT_TRUE(Templates.SaveTemplate(Name, u"второй"_s));
    EXPECT_EQ(Name, u"Акция"_s);
    EXPECT_EQ(Templates.TemplateItems(), (QStringList{u"Акция"_s, u"Бонус"_s})); // one item, not two
    EXPECT_EQ(Rows(), (QList<QPair<QString, QString>>{{u"Акция"_s, u"второй"_s}, {u"Бонус"_s, u"бонус"_s}}));
}

// Every '&' is removed, so '&&' vanishes and leaves two spaces in 'Скидки  акции'. Names are cut
// to 50 UTF-16 units, but 49 'a' plus an emoji (51 units) is cut to 49, so the surrogate pair
// stays whole. A name that is blank after cleaning, an empty answer or a cancel saves nothing and
// keeps Name. Only the first three cases add rows.
TEST_F(SavedTemplatesTest, NamesLoseTheirAmpersandsAndAreCutToFiftyCharacters)
{
    const struct
    {
        std::optional<QString> Answer;
        std::optional<QString> Saved; // nullopt: nothing saved
    } Cases[] = {
        {u"&Скидки && акции"_s, u"Скидки  акции"_s},
        {QString(60, u'Ш'), QString(50, u'Ш')},
        {QString(49, u'a') + u"\U0001F600"_s, QString(49, u'a')}, // a surrogate pair is not cut in half
        {u"  &&  "_s, std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt}, // cancelled
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Answer.value_or(u"<cancel>"_s).toStdString());
        const qsizetype ItemsBefore = Templates.TemplateItems().size();
        Interaction.NameAnswers.push_back(Case.Answer);
        QString Name = u"старое"_s;
        EXPECT_EQ(Templates.SaveTemplate(Name, u"текст"_s), Case.Saved.has_value());
        if (Case.Saved) {
            EXPECT_EQ(Name, *Case.Saved);
            EXPECT_EQ(Templates.TemplateItems().last(), *Case.Saved);
            EXPECT_EQ(Rows().last().first, *Case.Saved);
        } else {
            EXPECT_EQ(Name, u"старое"_s);
            EXPECT_EQ(Templates.TemplateItems().size(), ItemsBefore);
        }
    }
    EXPECT_EQ(Rows().size(), 3);
}

// Loading sorts by name, while names saved later are appended. The same two templates therefore
// appear in saving order here and in name order after a fresh load. The separator and the edit
// list are hidden for an empty menu and shown once templates exist.
TEST_F(SavedTemplatesTest, TheMenuIsLoadedInNameOrderAndNewItemsFollow)
{
    TSavedTemplates Empty(Database, Interaction);
    Empty.LoadTemplatesMenu();
    const TTemplatesMenu None = Empty.pmTemplatesPopup();
    EXPECT_TRUE(None.Items.isEmpty());
    EXPECT_FALSE(None.SeparatorVisible);
    EXPECT_FALSE(None.EditListVisible);

    Save(u"Весна"_s, u"в"_s);
    Save(u"Акция"_s, u"а"_s);
    EXPECT_EQ(Templates.TemplateItems(), (QStringList{u"Весна"_s, u"Акция"_s})); // in the order of saving
    const TTemplatesMenu Menu = Templates.pmTemplatesPopup();
    EXPECT_TRUE(Menu.SeparatorVisible);
    EXPECT_TRUE(Menu.EditListVisible);

    TSavedTemplates Restarted(Database, Interaction);
    Restarted.LoadTemplatesMenu();
    EXPECT_EQ(Restarted.TemplateItems(), (QStringList{u"Акция"_s, u"Весна"_s}));
    EXPECT_EQ(Restarted.EditListItems(), Restarted.TemplateItems());
}

TEST_F(SavedTemplatesTest, ClickingAnItemLoadsItsTextOrEmptiesTheEditorWhenTheRowIsGone)
{
    Save(u"Акция"_s, u"Скидки!\r\nТолько сегодня"_s);
    // The caption may carry '&', which is stripped before the name is looked up.
    EXPECT_EQ(Templates.miTemplateClick(u"&Акция"_s), u"Скидки!\r\nТолько сегодня"_s);
    EXPECT_EQ(Templates.TemplateName(), u"Акция"_s);

    Database.Execute(u"DELETE FROM Templates"_s); // removed by another instance
    // With the row gone the editor receives an empty text and the current name is cleared.
    EXPECT_EQ(Templates.miTemplateClick(u"Акция"_s), QString());
    EXPECT_TRUE(Templates.TemplateName().isEmpty());
}

// RenameTemplate needs the index and the old name to match the menu item. Only a clash with
// another name shows an error box. A name equal to the old one once '&' is removed, a blank name,
// a wrong old name or a bad index fail without a box. A valid name is cleaned like a saved one:
// '&Подарок' plus 60 '!' becomes 'Подарок' plus 43 '!', 50 characters.
TEST_F(SavedTemplatesTest, RenamingKeepsNamesDistinctAndFollowsTheCurrentTemplate)
{
    Save(u"Акция"_s, u"а"_s);
    Save(u"Бонус"_s, u"б"_s);
    Templates.SetTemplateName(u"Бонус"_s);

    EXPECT_FALSE(Templates.RenameTemplate(1, u"Бонус"_s, u"Акция"_s));
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text, u"Все шаблоны должны иметь разные имена."_s);
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Ошибка"_s);
    EXPECT_EQ(Interaction.Boxes[0].Icon, TMsgIcon::Error);

    EXPECT_FALSE(Templates.RenameTemplate(1, u"Бонус"_s, u"Бон&ус"_s)); // the same name once "&" is gone
    EXPECT_FALSE(Templates.RenameTemplate(1, u"Бонус"_s, u" & "_s));
    EXPECT_FALSE(Templates.RenameTemplate(1, u"Нет такого"_s, u"Новое"_s));
    EXPECT_FALSE(Templates.RenameTemplate(2, u"Бонус"_s, u"Новое"_s)); // no item there
    EXPECT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Templates.TemplateItems(), (QStringList{u"Акция"_s, u"Бонус"_s}));

    EXPECT_TRUE(Templates.RenameTemplate(1, u"Бонус"_s, u"&Подарок" + QString(60, u'!')));
    const QString NewName = u"Подарок"_s + QString(43, u'!');
    EXPECT_EQ(Templates.TemplateItems(), (QStringList{u"Акция"_s, NewName}));
    EXPECT_EQ(Templates.TemplateName(), NewName);
    EXPECT_EQ(Rows(), (QList<QPair<QString, QString>>{{u"Акция"_s, u"а"_s}, {NewName, u"б"_s}}));

    EXPECT_TRUE(Templates.RenameTemplate(0, u"Акция"_s, u"Весна"_s));
    EXPECT_EQ(Templates.TemplateName(), NewName); // another template: the current name stays
}

// Deleting also needs the index and the name to match. Removing the current template clears
// TemplateName, while removing another one leaves it.
TEST_F(SavedTemplatesTest, DeletingRemovesRowAndItemAndForgetsTheCurrentName)
{
    Save(u"Акция"_s, u"а"_s);
    Save(u"Бонус"_s, u"б"_s);
    Save(u"Весна"_s, u"в"_s);
    Templates.SetTemplateName(u"Бонус"_s);

    EXPECT_FALSE(Templates.DeleteTemplate(1, u"Нет такого"_s));
    EXPECT_FALSE(Templates.DeleteTemplate(5, u"Бонус"_s));
    EXPECT_TRUE(Templates.DeleteTemplate(1, u"Бонус"_s));
    EXPECT_EQ(Templates.TemplateItems(), (QStringList{u"Акция"_s, u"Весна"_s}));
    EXPECT_TRUE(Templates.TemplateName().isEmpty());
    EXPECT_EQ(Rows().size(), 2);

    Templates.SetTemplateName(u"Акция"_s);
    EXPECT_TRUE(Templates.DeleteTemplate(1, u"Весна"_s));
    EXPECT_EQ(Templates.TemplateName(), u"Акция"_s);
    EXPECT_EQ(Templates.TemplateItems(), QStringList{u"Акция"_s});
}

// Every write now aborts. Each of the four operations shows an error box that starts with 'Ошибка:
// ' and carries the engine's message. The overwrite attempt also shows its Yes/No question, so
// boxes are filtered by the error icon.
TEST_F(SavedTemplatesTest, ADatabaseErrorChangesNeitherTableNorMenuAndIsShown)
{
    Save(u"Акция"_s, u"а"_s);
    BreakTemplatesTable();
    const auto Before = Rows();

    Interaction.NameAnswers.push_back(u"Новый"_s);
    QString Name;
    EXPECT_FALSE(Templates.SaveTemplate(Name, u"н"_s));
    Interaction.NameAnswers.push_back(u"Акция"_s);
    Interaction.BoxAnswers.push_back(TMsgResult::Yes);
    EXPECT_FALSE(Templates.SaveTemplate(Name, u"н"_s));
    EXPECT_FALSE(Templates.RenameTemplate(0, u"Акция"_s, u"Весна"_s));
    EXPECT_FALSE(Templates.DeleteTemplate(0, u"Акция"_s));

    EXPECT_TRUE(Name.isEmpty());
    EXPECT_EQ(Rows(), Before);
    EXPECT_EQ(Templates.TemplateItems(), QStringList{u"Акция"_s});
    QStringList Errors;
    for (const auto &Box : Interaction.Boxes)
        if (Box.Icon == TMsgIcon::Error)
            Errors.append(Box.Text);
    ASSERT_EQ(Errors.size(), 4);
    for (const QString &Error : Errors)
        EXPECT_TRUE(Error.startsWith(u"Ошибка: "_s) && Error.contains(u"disk I/O error"_s)) << Error.toStdString();
}

// 3000 characters is the longest text that saves. 3001 shows one error box and leaves the table
// and the menu empty.
TEST_F(SavedTemplatesTest, ATextLongerThanTheColumnIsNotSaved)
{
    Interaction.NameAnswers.push_back(u"Длинный"_s);
    QString Name;
    EXPECT_FALSE(Templates.SaveTemplate(Name, QString(3001, u'я')));
    EXPECT_TRUE(Templates.TemplateItems().isEmpty());
    EXPECT_TRUE(Rows().isEmpty());
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Ошибка"_s);

    Interaction.NameAnswers.push_back(u"Длинный"_s);
    EXPECT_TRUE(Templates.SaveTemplate(Name, QString(3000, u'я')));
}

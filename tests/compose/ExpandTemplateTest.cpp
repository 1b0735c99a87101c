/*
 * Checks how the composer expands a template for the current contact. Each ((X)) placeholder,
 * where X is a column's code letter in either case, is replaced by that contact's value. The text
 * outside matched placeholders is collected as the fixed text, and a flag tells whether any
 * placeholder matched. The fixture adds one contact, Anna, whose extra fields themselves hold
 * placeholders. Later tests follow the expansion into the message example and its counter, into
 * transliteration and into part counting, and rearrange grid columns to see which column a code
 * resolves to.
 */
#include "ComposeFixture.h"
#include "core/MessageText.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text around ((D)) is 47 characters long. That is the fixed text, and the counter reports it
// as the least a message can have.
const QString DefaultTemplate = u"((D)), приглашаем Вас на распродажу - скидки до 50%!"_s;

class ExpandTemplateTest : public ComposeTest
{
protected:
    void SetUp() override
    {
        AnnaId = Store->AddContact({{u"Phone"_s, u"+79001234567"_s},
                                    {u"Birthday"_s, QDate(1990, 3, 5)},
                                    {u"LName"_s, u"Иванова"_s},
                                    {u"FName"_s, u"Анна"_s},
                                    {u"Notes"_s, u"Заметка"_s},
                                    {u"Rest0"_s, u"((d))"_s},
                                    {u"Rest1"_s, u"((J))"_s},
                                    {u"Rest3"_s, u"последний"_s},
                                    {u"Sent"_s, 2}});
    }

    struct TExpansion
    {
        QString Message;
        QString FixedText;
        bool HasFields = false;
    };

    // Fills all three results with the out-parameter overload, then requires the single-argument
    // overload to return the same message, so each case checks both overloads.
    TExpansion Expand(const QString &Template)
    {
        TExpansion Result;
        Composer.ExpandTemplate(Template, Result.Message, Result.FixedText, Result.HasFields);
        EXPECT_EQ(Composer.ExpandTemplate(Template), Result.Message);
        return Result;
    }

    // Returns the index of the column with this FieldName; an unknown name records a non-fatal
    // failure and returns -1.
    qsizetype ColumnOf(const QString &FieldName)
    {
        const TGridColumns &Columns = Groups.Columns();
        for (qsizetype I = 0; I < Columns.size(); ++I)
            if (Columns[I].FieldName == FieldName)
                return I;
        ADD_FAILURE() << "no column " << FieldName.toStdString();
        return -1;
    }

    qint64 AnnaId = 0;
};

} // namespace

// ((d)) and ((D)) both give FName. ((Z)), ((K)), ((N)), ((Код)) and malformed forms such as
// ((A1)), (( D )) or unclosed brackets stay as typed in both texts and leave HasFields false.
// Columns are replaced in order over the growing message: ((((E))H)) loses ((E)) to an empty value
// and becomes ((H)), which gives ((J)), which then gives Rest3's value.
TEST_F(ExpandTemplateTest, PlaceholdersAreContactColumnCodesInAnyLetterCase)
{
    const struct
    {
        QString Template;
        QString Message;
        QString FixedText;
        bool HasFields;
    } Cases[] = {
        {DefaultTemplate, u"Анна, приглашаем Вас на распродажу - скидки до 50%!"_s,
         u", приглашаем Вас на распродажу - скидки до 50%!"_s, true},
        {u"((d))/((D))"_s, u"Анна/Анна"_s, u"/"_s, true},
        {u"((A)) ((c))"_s, u"+79001234567 Иванова"_s, u" "_s, true},
        {u"((B))"_s, u"05.03.1990"_s, QString(), true},                // a date in the short date format
        {u"((E))!"_s, u"!"_s, u"!"_s, true},                           // a missing value is an empty text
        {u"((Z))"_s, u"((Z))"_s, u"((Z))"_s, false},                   // no column Z in this group
        {u"((K)) ((N))"_s, u"((K)) ((N))"_s, u"((K)) ((N))"_s, false}, // Доставлено, Отправлено частей
        {u"((Код))"_s, u"((Код))"_s, u"((Код))"_s, false},             // the hidden ID column
        {u"((A1)) (( D )) ((D) ((D"_s, u"((A1)) (( D )) ((D) ((D"_s, u"((A1)) (( D )) ((D) ((D"_s, false},
        // A value holding a placeholder: an earlier column's stays, a later column's is replaced too.
        {u"((G))"_s, u"((d))"_s, QString(), true},
        {u"((H))"_s, u"последний"_s, QString(), true},
        // An empty value joins the text around it into a later column's placeholder, which is replaced too.
        {u"((((E))H))"_s, u"последний"_s, QString(), true},
        {QString(), QString(), QString(), false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Template.toStdString());
        const TExpansion Result = Expand(Case.Template);
        EXPECT_EQ(Result.Message, Case.Message);
        EXPECT_EQ(Result.FixedText, Case.FixedText);
        EXPECT_EQ(Result.HasFields, Case.HasFields);
    }
}

// 'не менее' marks 47 as a lower bound because the fixed text leaves out Anna's name. The comment
// is shown here, unlike for a template without placeholders.
TEST_F(ExpandTemplateTest, TheDefaultTemplateForAnnaCountsAtLeastTheFixedText)
{
    Composer.SetTemplate(DefaultTemplate);
    const TMessageExample Example = Composer.UpdateMessageExample(AnnaId);
    EXPECT_EQ(Example.ExampleText, u"Анна, приглашаем Вас на распродажу - скидки до 50%!"_s);
    EXPECT_TRUE(Example.CommentVisible);
    EXPECT_EQ(Example.CounterText, u"Символов: не менее 47, частей: не менее 1"_s);
    EXPECT_TRUE(Example.CountLinkVisible);
    EXPECT_FALSE(Example.CountTotalVisible);
}

// Without a matched placeholder the counter is exact. The second case counts 10: 'Привет' (6), one
// line feed (7), 'мир' (10), with the blanks and breaks after it gone. Parts switch after 160
// Latin or 70 Cyrillic characters, so 71 'я' make two parts.
TEST_F(ExpandTemplateTest, ATemplateWithoutPlaceholdersHasAnExactCounterAndNoComment)
{
    const struct
    {
        QString Template;
        QString Example;
        QString Counter;
    } Cases[] = {
        {u"Привет"_s, u"Привет"_s, u"Символов: 6, частей: 1"_s},
        // Counted as sent: trailing blanks and line breaks dropped, CR LF as one line feed.
        {u"Привет  \r\nмир\r\n\r\n  "_s, u"Привет  \r\nмир\r\n\r\n  "_s, u"Символов: 10, частей: 1"_s},
        {u"((Z)) ((K))"_s, u"((Z)) ((K))"_s, u"Символов: 11, частей: 1"_s},
        {QString(160, u'a'), QString(160, u'a'), u"Символов: 160, частей: 1"_s},
        {QString(71, u'я'), QString(71, u'я'), u"Символов: 71, частей: 2"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Template.toStdString());
        Composer.SetTemplate(Case.Template);
        const TMessageExample Example = Composer.UpdateMessageExample(AnnaId);
        EXPECT_EQ(Example.ExampleText, Case.Example);
        EXPECT_FALSE(Example.CommentVisible);
        EXPECT_EQ(Example.CounterText, Case.Counter);
    }
}

// Each call moves the grid to the given contact first, so the last call leaves Anna current.
TEST_F(ExpandTemplateTest, TheExampleShowsTheContactSelectedInTheGrid)
{
    const qint64 BorisId = Store->AddContact({{u"Phone"_s, u"+79001234568"_s}, {u"FName"_s, u"Борис"_s}});
    Composer.SetTemplate(u"Привет, ((D))!"_s);
    EXPECT_EQ(Composer.UpdateMessageExample(BorisId).ExampleText, u"Привет, Борис!"_s);
    EXPECT_EQ(Composer.UpdateMessageExample(AnnaId).ExampleText, u"Привет, Анна!"_s);
    EXPECT_EQ(Groups.tblCustomers().CurrentId(), AnnaId);
}

// Past the last row there is no contact, yet the fixed text and the flag still come from the
// template. With the table emptied and id 0, the example stays empty and hides the comment, while
// the counter still gives the 47 fixed characters as a lower bound.
TEST_F(ExpandTemplateTest, WithoutACurrentRowTheMessageIsEmptyButTheFixedTextCounts)
{
    TTableView &View = Groups.tblCustomers();
    View.Last();
    View.Next(); // after the last row
    ASSERT_TRUE(View.Eof());
    const TExpansion AfterLast = Expand(DefaultTemplate);
    EXPECT_TRUE(AfterLast.Message.isEmpty());
    EXPECT_EQ(AfterLast.FixedText, u", приглашаем Вас на распродажу - скидки до 50%!"_s);
    EXPECT_TRUE(AfterLast.HasFields);

    Database.Execute(u"DELETE FROM Customers"_s);
    Store->RefreshViews();
    Composer.SetTemplate(DefaultTemplate);
    const TMessageExample Example = Composer.UpdateMessageExample(0);
    EXPECT_TRUE(Example.ExampleText.isEmpty());
    EXPECT_FALSE(Example.CommentVisible);
    EXPECT_EQ(Example.CounterText, u"Символов: не менее 47, частей: не менее 1"_s);
}

// A column's code is the first letter of its title. Retitling MName as D makes two columns claim
// D, and the earlier one in the list wins: FName, until MName is moved before it.
TEST_F(ExpandTemplateTest, OfTwoColumnsWithOneCodeTheEarlierInTheListSuppliesTheValue)
{
    Database.Execute(u"UPDATE Customers SET MName = 'Петровна'"_s);
    Store->RefreshViews();
    TGridColumns &Columns = Groups.Columns();
    Columns[ColumnOf(u"MName"_s)].Title = u"D - Отчество"_s;
    EXPECT_EQ(Composer.ExpandTemplate(u"((D))"_s), u"Анна"_s);

    Columns.move(ColumnOf(u"MName"_s), ColumnOf(u"FName"_s)); // now before FName
    EXPECT_EQ(Composer.ExpandTemplate(u"((D))"_s), u"Петровна"_s);
    // The code the column had before (E) names nothing now.
    EXPECT_EQ(Composer.ExpandTemplate(u"((E))"_s), u"((E))"_s);
}

// Hidden and zero-width, FName still fills ((D)). The appended column Field7 has code P, but the
// table lacks that field, so ((P)) stays in both texts.
TEST_F(ExpandTemplateTest, HiddenColumnsCountAndColumnsTheTableLacksDoNot)
{
    TGridColumns &Columns = Groups.Columns();
    TGridColumn &FName = Columns[ColumnOf(u"FName"_s)];
    FName.Visible = false;
    FName.Width = 0;
    Columns.append({u"Field7"_s, u"P - Поле 8"_s, 80, true, false});
    QString Message;
    QString FixedText;
    bool HasFields = false;
    Composer.ExpandTemplate(u"((D)) ((P))"_s, Message, FixedText, HasFields);
    EXPECT_EQ(Message, u"Анна ((P))"_s);
    EXPECT_EQ(FixedText, u" ((P))"_s);
    EXPECT_TRUE(HasFields);
}

// Transliteration runs after substitution, so it covers the contact's values as well as the
// template. The fixed text ' , zhdyom Vas 05.03!' has 20 characters, which the counter gives as
// its lower bound.
TEST_F(ExpandTemplateTest, TransliterationFollowsTheSubstitution)
{
    Composer.SetTransliterateMessage(true);
    Composer.SetTemplate(u"((D)) ((c)), ждём Вас 05.03!"_s);
    const TExpansion Result = Expand(Composer.Template());
    EXPECT_EQ(Result.Message, u"Anna Ivanova, zhdyom Vas 05.03!"_s);
    EXPECT_EQ(Result.FixedText, u" , zhdyom Vas 05.03!"_s);
    EXPECT_TRUE(Result.HasFields);
    // The counter sizes the Latin text.
    EXPECT_EQ(Composer.UpdateMessageExample(AnnaId).CounterText, u"Символов: не менее 20, частей: не менее 1"_s);
}

// Cyrillic text fits 70 characters in one part and 67 per part beyond that, so 134 make two parts
// and 135 make three. Latin text fits 160, then 153 per part, so 306 make two and 307 make three.
// Each 100-character text holding '{', '~' or '`' takes two parts, as Unicode. The blank text
// normalises to empty and still costs one part.
TEST_F(ExpandTemplateTest, PartsAreCountedOnTheExpandedText)
{
    // The contact's Notes fill the message; the template is its placeholder alone.
    const struct
    {
        QString Notes;
        int Parts;
    } Cases[] = {
        {QString(70, u'я'), 1},
        {QString(71, u'я'), 2},
        {QString(134, u'я'), 2},
        {QString(135, u'я'), 3},
        {QString(160, u'a'), 1},
        {QString(161, u'a'), 2},
        {QString(306, u'a'), 2},
        {QString(307, u'a'), 3},
        {QString(99, u'a') + u'{', 2}, // one character outside the GSM alphabet makes the text Unicode
        {QString(50, u'a') + u'~' + QString(49, u'a'), 2},
        {u'`' + QString(99, u'a'), 2},
        {QString(100, u'a'), 1},
        {u"  \r\n"_s, 1}, // an empty message is one part
    };
    Composer.SetTemplate(u"((F))"_s);
    TBlackListSet BlackList;
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Notes.toStdString());
        Database.Execute(u"UPDATE Customers SET Notes = :Notes"_s, {{u":Notes"_s, Case.Notes}});
        Store->RefreshViews();
        // The group holds one contact, so the part count of its normalised expansion must equal
        // GetSMSPartsCount for the whole group.
        EXPECT_EQ(CountSmsParts(NormalizeMessageText(Composer.ExpandTemplate(Composer.Template()))), Case.Parts);
        EXPECT_EQ(Composer.GetSMSPartsCount(BlackList), Case.Parts);
    }
}

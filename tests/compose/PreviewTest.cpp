/*
 * Exercises the message preview, which lists the group's contacts fifty to a page as 'phone:
 * message' lines. Each page also has a heading giving the range shown, flags for the four paging
 * buttons and the part count of every message. Preview shares the fixture's composer and
 * black-list set. The tests cover paging and its limits, an empty group, how phones and multi-line
 * messages appear, the grid filter, and how the parts add up.
 */
#include "ComposeFixture.h"
#include "compose/MessagePreview.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class PreviewTest : public ComposeTest
{
protected:
    void SetUp() override { Composer.SetTemplate(u"((D)), привет!"_s); }

    struct TButtons
    {
        bool First, Prior, Next, Last;
        bool operator==(const TButtons &) const = default;
    };
    // Gathers the four button flags so a whole button state compares in one EXPECT_EQ through the
    // defaulted operator==.
    static TButtons Buttons(const TPreviewPage &Page)
    {
        return {Page.FirstEnabled, Page.PriorEnabled, Page.NextEnabled, Page.LastEnabled};
    }

    TBlackListSet BlackList;
    // BlackList is declared before Preview, so it already exists when Preview is constructed with
    // a reference to it.
    TMessagePreview Preview{Composer, BlackList};
};

} // namespace

// 120 contacts give pages of 50, 50 and 20. The page number is kept in range: Next on the last
// page and Prior on the first stay put, and page numbers set to 99 or -3 land on the last and
// first pages.
TEST_F(PreviewTest, OneHundredTwentyContactsMakeThreePages)
{
    Store->AddNumberedContacts(120, u"Анна"_s);
    const struct
    {
        QString Heading;
        qsizetype Lines;
        int FirstContact;
        TButtons Buttons;
    } Pages[] = {
        {u"Полный текст всех сообщений (1 - 50)"_s, 50, 1, {false, false, true, true}},
        {u"Полный текст всех сообщений (51 - 100)"_s, 50, 51, {true, true, true, true}},
        {u"Полный текст всех сообщений (101 - 120)"_s, 20, 101, {true, true, false, false}},
    };
    Preview.SetMessagePreviewPageNo(0);
    TPreviewPage Page = Preview.ShowPreviewPage();
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Preview.MessagePreviewPageNo(), I);
        EXPECT_EQ(Page.Heading, Pages[I].Heading);
        ASSERT_EQ(Page.Lines.size(), Pages[I].Lines);
        EXPECT_EQ(Page.Lines.first(), TComposeStore::NumberedPhone(Pages[I].FirstContact) + u": Анна, привет!"_s);
        EXPECT_EQ(Page.Lines.last(),
                  TComposeStore::NumberedPhone(Pages[I].FirstContact + int(Pages[I].Lines) - 1) + u": Анна, привет!"_s);
        EXPECT_EQ(Buttons(Page), Pages[I].Buttons);
        Page = Preview.btnSMSPreviewNextClick();
    }
    // "Следующие >" on the last page stays there.
    EXPECT_EQ(Page.Heading, Pages[2].Heading);

    EXPECT_EQ(Preview.btnSMSPreviewFirstClick().Heading, Pages[0].Heading);
    EXPECT_EQ(Preview.btnSMSPreviewLastClick().Heading, Pages[2].Heading); // straight to the last page
    EXPECT_EQ(Preview.MessagePreviewPageNo(), 2);
    EXPECT_EQ(Preview.btnSMSPreviewPriorClick().Heading, Pages[1].Heading);
    Preview.btnSMSPreviewFirstClick();
    EXPECT_EQ(Preview.btnSMSPreviewPriorClick().Heading, Pages[0].Heading); // not before the first

    Preview.SetMessagePreviewPageNo(99);
    EXPECT_EQ(Preview.ShowPreviewPage().Heading, Pages[2].Heading);
    Preview.SetMessagePreviewPageNo(-3);
    EXPECT_EQ(Preview.ShowPreviewPage().Heading, Pages[0].Heading);
}

// With exactly 50 contacts the last page is also the first, so every button is disabled.
TEST_F(PreviewTest, ExactlyOnePageLeavesNoPagesToGoTo)
{
    Store->AddNumberedContacts(50, u"Анна"_s);
    const TPreviewPage Page = Preview.btnSMSPreviewLastClick();
    EXPECT_EQ(Page.Heading, u"Полный текст всех сообщений (1 - 50)"_s);
    EXPECT_EQ(Page.Lines.size(), 50);
    EXPECT_EQ(Buttons(Page), (TButtons{false, false, false, false}));
}

TEST_F(PreviewTest, AnEmptyGroupShowsTheHeadingAloneAndNoButtons)
{
    // Next on an empty group still returns a page: a heading without a range, no lines, and the
    // page number left at 0.
    const TPreviewPage Page = Preview.btnSMSPreviewNextClick();
    EXPECT_EQ(Page.Heading, u"Полный текст всех сообщений"_s);
    EXPECT_TRUE(Page.Lines.isEmpty());
    EXPECT_EQ(Buttons(Page), (TButtons{false, false, false, false}));
    EXPECT_EQ(Preview.MessagePreviewPageNo(), 0);
}

// Phones are normalised to +7 form, so '8 (900) 111-22-33' prints as +79001112233, and the
// black-listed '89002223344' matches +79002223344. Line breaks in the message and in the name
// become single spaces, and blanks before a break or at the end are dropped. A contact without a
// phone keeps an empty prefix. Building the page loads the black list into the shared set.
TEST_F(PreviewTest, LinesShowTheNormalisedPhoneAndTheMessageOnOneLine)
{
    Composer.SetTemplate(u"((D)),  \r\nждём Вас\r\nзавтра  \r\n\r\n"_s);
    Store->AddContact({{u"Phone"_s, u"8 (900) 111-22-33"_s}, {u"FName"_s, u"Анна"_s}});
    Store->AddContact({{u"Phone"_s, u"+79002223344"_s}, {u"FName"_s, u"Борис"_s}});
    Store->AddContact({{u"FName"_s, u"Вера"_s}});
    Store->AddContact({{u"Phone"_s, u"79003334455"_s}, {u"FName"_s, u"Галина\r\nПетровна"_s}});
    Store->AddToBlackList(u"89002223344"_s);
    EXPECT_EQ(Preview.ShowPreviewPage().Lines,
              (QStringList{u"+79001112233: Анна, ждём Вас завтра"_s,
                           u"+79002223344: Номер в черном списке; СМС отправляться не будет"_s,
                           u": Вера, ждём Вас завтра"_s, u"+79003334455: Галина Петровна, ждём Вас завтра"_s}));
    EXPECT_EQ(BlackList.Count(), 1);
}

TEST_F(PreviewTest, TheFilterDecidesWhichContactsAreListed)
{
    Store->AddContact({{u"Phone"_s, u"+79000000001"_s}, {u"FName"_s, u"Анна"_s}, {u"Sent"_s, 1}});
    Store->AddContact({{u"Phone"_s, u"+79000000002"_s}, {u"FName"_s, u"Борис"_s}, {u"Sent"_s, 0}});
    Groups.ApplyFilter(QString(), u"Sent = 0"_s, u"слова"_s);
    const TPreviewPage Page = Preview.ShowPreviewPage();
    EXPECT_EQ(Page.Heading, u"Полный текст всех сообщений (1 - 1)"_s);
    EXPECT_EQ(Page.Lines, QStringList{u"+79000000002: Борис, привет!"_s});
}

// Each line carries its message's parts, so a long name that pushes one message into a second part shows;
// the lines of a group on one page add up to the parts a mailing counts.
TEST_F(PreviewTest, EachLineCarriesThePartsOfItsMessage)
{
    // 52 characters of UCS-2 besides the name: a name of 18 letters makes 70 (one part), of 19 letters 71.
    Composer.SetTemplate(u"((D)), "_s + QString(50, u'ж'));
    Store->AddContact({{u"Phone"_s, u"+79000000001"_s}, {u"FName"_s, u"Анна"_s}});
    Store->AddContact({{u"Phone"_s, u"+79000000002"_s}, {u"FName"_s, QString(18, u'Я')}});
    Store->AddContact({{u"Phone"_s, u"+79000000003"_s}, {u"FName"_s, QString(19, u'Я')}});
    Store->AddContact({{u"Phone"_s, u"+79000000004"_s}, {u"FName"_s, u"Борис"_s}});
    Store->AddContact({{u"FName"_s, u"Вера"_s}});
    Store->AddToBlackList(u"+79000000004"_s);
    const TPreviewPage Page = Preview.ShowPreviewPage();
    ASSERT_EQ(Page.Lines.size(), 5);
    // The black-listed contact and the one without a phone cost nothing, so their entries are 0.
    EXPECT_EQ(Page.Parts, (QList<int>{1, 1, 2, 0, 0}));
    int Sum = 0;
    for (const int Parts : Page.Parts)
        Sum += Parts;
    EXPECT_EQ(Sum, Composer.GetSMSPartsCount(BlackList));
}

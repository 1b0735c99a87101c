#include "ComposeFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class PartsCountTest : public ComposeTest
{
protected:
    void SetUp() override
    {
        Composer.SetTemplate(u"((D)), приглашаем Вас на распродажу - скидки до 50%!"_s);
        Store->AddContact({{u"Phone"_s, u"+79000000001"_s}, {u"FName"_s, u"Анна"_s}, {u"Sent"_s, 0}});         // 1 part
        Store->AddContact({{u"Phone"_s, u"+79000000002"_s}, {u"FName"_s, QString(40, u'я')}, {u"Sent"_s, 0}}); // 2
        Store->AddContact({{u"Phone"_s, u"8 (900) 000-00-03"_s}, {u"FName"_s, u"Вера"_s}, {u"Sent"_s, 0}});
        Store->AddContact({{u"FName"_s, u"Без телефона"_s}, {u"Sent"_s, 0}});
        Store->AddContact({{u"Phone"_s, u"нет"_s}, {u"FName"_s, u"Галина"_s}, {u"Sent"_s, 0}}); // no digits
        Store->AddContact({{u"Phone"_s, u"123"_s}, {u"FName"_s, u"Дина"_s}, {u"Sent"_s, 1}});   // invalid: counted
        Store->AddToBlackList(u"+7 900 000-00-03"_s);
    }

    TBlackListSet BlackList;
};

} // namespace

TEST_F(PartsCountTest, BlackListedAndEmptyPhonesAreLeftOutInvalidOnesCount)
{
    EXPECT_EQ(Composer.GetSMSPartsCount(BlackList), 1 + 2 + 1);
    EXPECT_EQ(BlackList.Count(), 1); // loaded into the caller's set
    EXPECT_TRUE(BlackList.IsBlackListed(u"+79000000003"_s));
    EXPECT_EQ(Composer.lblCountSMSClick(BlackList), u"СМС к отправке: 4"_s);
    EXPECT_EQ(TMessageComposer::CountSMSText(12345), u"СМС к отправке: 12345"_s);
}

TEST_F(PartsCountTest, TheViewIsReadAfreshAndTheFilterRestrictsTheRows)
{
    // Written by someone else after the views were read: counted all the same.
    Database.Execute(u"INSERT INTO Customers (Phone, FName, Sent) VALUES ('+79000000007', 'Ева', 0)"_s);
    EXPECT_EQ(Composer.GetSMSPartsCount(BlackList), 5);

    Groups.ApplyFilter(QString(), u"Sent = 1"_s, u"слова"_s);
    EXPECT_EQ(Composer.GetSMSPartsCount(BlackList), 1);
}

TEST_F(PartsCountTest, AMessageThatExpandsToNothingStillTakesOnePart)
{
    Composer.SetTemplate(u"((E))"_s); // no contact has a middle name
    EXPECT_EQ(Composer.GetSMSPartsCount(BlackList), 3);
}

TEST_F(PartsCountTest, AnEmptyGroupCountsNothing)
{
    Database.Execute(u"DELETE FROM Customers"_s);
    EXPECT_EQ(Composer.GetSMSPartsCount(BlackList), 0);
}

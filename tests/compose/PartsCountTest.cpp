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

TEST(PartsCountLargeGroupTest, TwoConnectionsCountWhatOneWould)
{
    // A group large enough to be counted by two connections at once, encrypted so that the second one needs
    // the password, with every kind of row in both halves.
    TComposeStore Store(u"secret"_s);
    const int Count = 120000;
    Store.AddNumberedContacts(Count, u"Ира"_s);
    Store.Database.Execute(u"UPDATE Customers SET FName = 'Ира (Ирина)' WHERE ID IN (7, 110007)"_s);
    Store.Database.Execute(u"UPDATE Customers SET FName = '((C))' WHERE ID = 100"_s);
    Store.Database.Execute(u"UPDATE Customers SET Phone = NULL WHERE ID IN (3, 100003)"_s);
    Store.Database.Execute(u"UPDATE Customers SET Sent = CASE WHEN ID % 4 = 0 THEN 1 ELSE 0 END"_s);
    Store.AddToBlackList(TComposeStore::NumberedPhone(5));
    Store.AddToBlackList(TComposeStore::NumberedPhone(100005));
    Store.RefreshViews();
    Store.Composer.SetTemplate(u"((D)) "_s + QString(143, u'x'));
    TBlackListSet BlackList;
    // A Cyrillic name makes a Unicode message of 147 or more characters: 3 parts. Row 100's name is the
    // placeholder of LName, a column before FName, so it stays as typed: a Latin text of 149 characters, 1
    // part. Two black-listed rows and two without a phone do not count.
    EXPECT_EQ(Store.Composer.GetSMSPartsCount(BlackList), (Count - 5) * 3 + 1);
    // The filter leaves out every fourth row, row 100 among them.
    Store.Groups.ApplyFilter(u"Не отправлены"_s, u"Sent = 0"_s, u"Не отправлены"_s);
    EXPECT_EQ(Store.Composer.GetSMSPartsCount(BlackList), (Count - Count / 4 - 4) * 3);
}

#include "runs/MailingOutcome.h"

#include "RunsFixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using MailingOutcomeTest = RunsTest;

// Each kind of row counts once, where it belongs: a row sent earlier and black-listed since counts by its
// delivery, an unsent black-listed number (written another way) as black-listed.
TEST_F(MailingOutcomeTest, EachRowCountsByItsSentPartsAndDelivery)
{
    const struct
    {
        const char *Phone;
        int Sent;      // -1: handed over in a packet (Null, with a sending date)
        int Delivered; // -1: not known (Null)
    } Rows[] = {
        {"+79000000001", 1, 1},  {"+79000000002", 2, 1},  {"+79000000003", 1, 0},
        {"+79000000004", 1, -1}, {"+79000000005", 0, -1}, {"", 0, -1},
        {"89000000007", 0, -1},  {"+79000000008", 1, 1},  {"+79000000009", -1, -1},
    };
    for (const auto &Row : Rows) {
        TComposeStore::TFields Values{{u"Phone"_s, QString::fromLatin1(Row.Phone)}};
        if (Row.Sent >= 0)
            Values.append({u"Sent"_s, Row.Sent});
        else
            Values.append({u"SentDate"_s, QDate::currentDate()});
        if (Row.Delivered >= 0)
            Values.append({u"Delivered"_s, qint64(Row.Delivered)});
        Store->AddContact(Values);
    }
    Store->AddToBlackList(u"+79000000007"_s);
    Store->AddToBlackList(u"+79000000008"_s);
    TBlackListSet BlackList;
    const TMailingOutcome Outcome = CountMailingOutcome(Store->Groups, BlackList);
    EXPECT_EQ(Outcome, (TMailingOutcome{3, 2, 1, 2, 1}));
    EXPECT_EQ(Outcome.Total(), 9);
    EXPECT_TRUE(Outcome.AnySent());
}

// After a one-by-one run the sent rows wait for their delivery results, the black-listed one is apart; a
// filter limits the count to the rows it lets through.
TEST_F(MailingOutcomeTest, AfterARunTheSentRowsWaitAndTheFilterLimitsTheCount)
{
    Sandbox->SetPacketsEnabled(DemoUser(), false);
    Store->Composer.SetTemplate(u"((D)), привет!"_s);
    Store->AddNumberedContacts(3, u"Ира"_s);
    Store->AddToBlackList(TComposeStore::NumberedPhone(2));
    TBlackListSet BlackList;
    EXPECT_FALSE(CountMailingOutcome(Store->Groups, BlackList).AnySent());
    PrepareTotals(TOperatorSandbox::DemoTariff());
    Interaction.BoxAnswers.push_back(TMsgResult::Yes);
    Mailing->StartMailing();
    ASSERT_EQ(Sandbox->Messages().size(), 2);
    EXPECT_EQ(CountMailingOutcome(Store->Groups, BlackList), (TMailingOutcome{0, 2, 0, 0, 1}));
    Store->Groups.ApplyFilter(QString(), u"Sent = 0"_s, u"слова"_s);
    EXPECT_EQ(CountMailingOutcome(Store->Groups, BlackList), (TMailingOutcome{0, 0, 0, 0, 1}));
}

} // namespace

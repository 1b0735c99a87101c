/*
 * Drives TStatusUpdate against the sandbox. It asks the gateway for the status of each contact's
 * stored message identifiers and writes Delivered back, and through ApplyStatistics it writes rows
 * from packet statistics lines. SendOne sends through its own TSender so that the sandbox holds
 * real identifiers. The tests cover a filtered group, malformed statistics lines, a packet ID of
 * '0', a packet ID the sandbox does not know, service faults answered with Retry, the send button
 * pressed during an update, the splitting of delimited lists, and which thread shows the status
 * columns.
 */
#include "RunsFixture.h"
#include "core/StringUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class StatusUpdateTest : public RunsTest
{
protected:
    // Sends one message through the sandbox and returns its identifier.
    QString SendOne(const QString &Phone)
    {
        // A sender of its own is initialized and finalized around the one message. Ids receives
        // the identifier string the sandbox returned, and the part count in Parts is not used.
        TSender Direct(Deployment);
        Direct.Initialize(Account.Properties);
        int Parts = 0;
        QString Ids;
        Direct.SendRoubleMessage(u"test"_s, Phone, Parts, Ids);
        Direct.Finalize();
        return Ids;
    }
};

TEST_F(StatusUpdateTest, EachIdentifierIsAskedAndTheLastOneDecides)
{
    const QString Delivered = SendOne(u"+79001110001"_s);
    Sandbox->SetUndeliverable(u"79001110002"_s);
    const QString Undelivered = SendOne(u"+79001110002"_s);
    ASSERT_FALSE(Delivered.isEmpty());
    ASSERT_FALSE(Undelivered.isEmpty());
    // Both carries two identifiers, delivered first and undelivered last. Since the last one
    // decides, its Delivered ends false rather than null.
    const qint64 Both = Store->AddContact(
        {{u"Phone"_s, u"+79001110001"_s}, {u"MessageIds"_s, QString(Delivered + u","_s + Undelivered)}});
    const qint64 None = Store->AddContact({{u"Phone"_s, u"+79001110003"_s}, {u"Delivered"_s, true}, {u"Sent"_s, 1}});
    // The identifier is wrapped in double quotes. The list split removes them, so the row still
    // ends delivered.
    const qint64 Quoted = Store->AddContact(
        {{u"Phone"_s, u"+79001110004"_s}, {u"MessageIds"_s, QString(u"\""_s + Delivered + u"\""_s)}, {u"Sent"_s, 1}});
    // A filter hides two of the rows: every row is updated all the same, and the filter is on again after.
    Store->Groups.ApplyFilter(u"Не отправлены"_s, u"Sent = 0"_s, u"Не отправлены"_s);
    const QString Condition = Store->Groups.tblCustomers().FilterCondition();
    // Both is set to Sent 0, making it the only row the filter "Sent = 0" shows. Table and grid
    // are refreshed so that RecordCount is 1 before the update.
    Store->Database.Execute(u"UPDATE Customers SET Sent = 0 WHERE ID = :Id"_s, {{u":Id"_s, Both}});
    Store->Groups.tblCustomers().Refresh();
    Store->Groups.tblCustomersGrid().Refresh();
    ASSERT_EQ(Store->Groups.tblCustomers().RecordCount(), 1);

    // All three rows are updated even though two are hidden: the first report's Max is 3, and the
    // filter condition and visible count are the same afterwards.
    Status->StartStatusUpdate();
    EXPECT_FALSE(Cell(Both, u"Delivered"_s).ToBool());
    EXPECT_FALSE(Cell(Both, u"Delivered"_s).IsNull());
    EXPECT_TRUE(Cell(None, u"Delivered"_s).ToBool()); // no identifiers: not touched
    EXPECT_TRUE(Cell(Quoted, u"Delivered"_s).ToBool());
    EXPECT_EQ(Store->Groups.tblCustomers().FilterCondition(), Condition);
    EXPECT_EQ(Store->Groups.tblCustomers().RecordCount(), 1);
    EXPECT_TRUE(Interaction.Boxes.isEmpty());
    const QList<TWorkerProgressHost::TReport> Reports = Progress.Reports();
    ASSERT_FALSE(Reports.isEmpty());
    EXPECT_EQ(Reports.front().Msg1, u"Идет обновление статуса..."_s);
    EXPECT_EQ(Reports.front().Max, 3);
}

TEST_F(StatusUpdateTest, StatisticsLinesWriteTheirRows)
{
    Store->AddNumberedContacts(5, u"Ира"_s);
    Store->Database.Execute(u"UPDATE Customers SET Sent = 9, MessageIds = 'old', SendError = 'old'"_s);
    Sender->Initialize(Account.Properties); // as the update has it while the lines are read
    // Fields are split on ';' as row ID, error code, parts, message ID and delivery state. Row 2's
    // unknown code leaves SendError null and overwrites MessageIds and Delivered with null. Row
    // 3's code gets the gateway's text. Only rows 1 to 4 are written, hence 4, and row 5 keeps
    // 'old' because its only well-formed line comes after the blank one.
    const qint64 Written = Status->ApplyStatistics({
        u"1;;2;ABC;Delivered"_s,           // sent in 2 parts and delivered
        u"2;NoSuchCode;0;;"_s,             // not sent, a code without a text
        u"3;InvalidReceiverAddress;0;;"_s, // not sent, with the gateway's text
        u"4;;1;XYZ;Undelivered"_s,         // sent, not delivered
        u"x;;1;Q;Delivered"_s,             // malformed: skipped
        u"99;;1;Q;Delivered"_s,            // no such row: skipped
        u"5;;many;Q;Delivered"_s,          // parts not a number: skipped
        QString(),                         // a blank line ends the statistics
        u"5;;1;LATE;Delivered"_s,
    });
    EXPECT_EQ(Written, 4);
    EXPECT_EQ(Cell(1, u"Sent"_s).ToInteger(), 2);
    EXPECT_EQ(Cell(1, u"MessageIds"_s).ToString(), u"ABC"_s);
    EXPECT_TRUE(Cell(1, u"Delivered"_s).ToBool());
    EXPECT_TRUE(Cell(1, u"SendError"_s).IsNull());
    EXPECT_EQ(Cell(2, u"Sent"_s).ToInteger(), 0);
    EXPECT_TRUE(Cell(2, u"MessageIds"_s).IsNull());
    EXPECT_TRUE(Cell(2, u"Delivered"_s).IsNull());
    EXPECT_TRUE(Cell(2, u"SendError"_s).IsNull()) << Cell(2, u"SendError"_s).ToString().toStdString();
    EXPECT_EQ(Cell(3, u"SendError"_s).ToString(), u"Некорректный номер телефона получателя"_s);
    EXPECT_FALSE(Cell(4, u"Delivered"_s).ToBool());
    EXPECT_EQ(Cell(5, u"MessageIds"_s).ToString(), u"old"_s);
}

TEST_F(StatusUpdateTest, PacketWithoutIdentifierQueriesNothing)
{
    Store->AddNumberedContacts(2, u"Ира"_s);
    Store->Database.Execute(u"UPDATE Customers SET MessageIds = 'A1'"_s);
    // With PacketID '0', no GetMessageStatus request goes out even though every row holds the
    // identifier 'A1', so Delivered stays null. ClearRequests drops the calls made before the
    // update, so only the update's own requests are checked.
    Store->Database.Execute(u"UPDATE Tables SET PacketID = '0' WHERE TableName = 'Customers'"_s);
    Sandbox->ClearRequests();
    Status->StartStatusUpdate();
    for (const TRecordedRequest &Request : Sandbox->Requests())
        EXPECT_NE(Request.Operation, u"GetMessageStatus"_s);
    EXPECT_TRUE(Cell(1, u"Delivered"_s).IsNull());
    // The balance was refreshed for the header.
    EXPECT_EQ(Account.Balance, TOperatorSandbox::DemoBalance());
    EXPECT_GE(Account.DisplayUpdates, 1);
}

TEST_F(StatusUpdateTest, FailingStatisticsFallBackToEveryMessage)
{
    const QString Id = SendOne(u"+79001110001"_s);
    Store->AddContact({{u"Phone"_s, u"+79001110001"_s}, {u"MessageIds"_s, Id}});
    // The sandbox knows no such packet, so the statistics fail. The update then asks for each
    // message on its own, marks the row delivered and shows no box.
    Store->Database.Execute(u"UPDATE Tables SET PacketID = '00000000-0000-0000-0000-000000000001' "
                            u"WHERE TableName = 'Customers'"_s);
    Status->StartStatusUpdate(); // the sandbox knows no such packet
    EXPECT_TRUE(Cell(1, u"Delivered"_s).ToBool());
    EXPECT_TRUE(Interaction.Boxes.isEmpty());
}

TEST_F(StatusUpdateTest, ServiceFailuresAskToRetryOrCancel)
{
    const QString Id = SendOne(u"+79001110001"_s);
    Store->AddContact({{u"Phone"_s, u"+79001110001"_s}, {u"MessageIds"_s, Id}});
    // Four DatabaseOffline answers are queued for GetMessageStatus and one Retry is scripted. A
    // single box appears, and the update still ends with the row delivered.
    InjectResult(u"GetMessageStatus"_s, u"DatabaseOffline"_s, 4);
    Interaction.BoxAnswers.push_back(TMsgResult::Retry);
    Status->StartStatusUpdate();
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text,
              u"Ошибка: Сервер базы данных недоступен\r\nОбновление статуса приостановлено."_s);
    EXPECT_TRUE(Cell(1, u"Delivered"_s).ToBool());
}

TEST_F(StatusUpdateTest, TheSendButtonDuringAnUpdateStopsIt)
{
    const QString Id = SendOne(u"+79001110001"_s);
    for (int I = 0; I < 4; ++I)
        Store->AddContact({{u"Phone"_s, TComposeStore::NumberedPhone(I + 1)}, {u"MessageIds"_s, Id}});
    const qsizetype SentBefore = Sandbox->Messages().size();
    // StartMailing is called at the step with Pos 1, as the send button would be. Only row 1 is
    // written, no message is sent, and no confirmation box is shown.
    Progress.SetObserver([this](const TWorkerProgressHost::TReport &Report, const std::function<void()> &) {
        if (Report.Kind == TWorkerProgressHost::TReport::TKind::Step && Report.Pos == 1)
            Mailing->StartMailing(); // "Разослать" pressed while the update runs
    });
    Status->StartStatusUpdate();
    EXPECT_TRUE(Cell(1, u"Delivered"_s).ToBool());
    EXPECT_TRUE(Cell(2, u"Delivered"_s).IsNull()); // the rows after the stop keep their values
    EXPECT_TRUE(Cell(4, u"Delivered"_s).IsNull());
    EXPECT_EQ(Sandbox->Messages().size(), SentBefore);
    EXPECT_TRUE(Interaction.Boxes.isEmpty()); // no confirmation: the button only stopped the update
    EXPECT_FALSE(Mailing->ProcessingMessages());
}

TEST(SplitDelimitedListTest, ItemsQuotesAndBlanks)
{
    struct TCase
    {
        QString Text;
        QChar Delimiter;
        QStringList Items;
    };
    // Items are trimmed, and whitespace also separates unquoted items. Double quotes group an
    // item, and "" inside them is one literal quote. A trailing or doubled delimiter gives an
    // empty item, while empty or blank text gives no items at all.
    const QList<TCase> Cases = {
        {u"A1,B2"_s, u',', {u"A1"_s, u"B2"_s}},
        {u" A1 , B2 "_s, u',', {u"A1"_s, u"B2"_s}},
        {u"A1 B2\tC3"_s, u',', {u"A1"_s, u"B2"_s, u"C3"_s}},
        {u"\"A 1\",B2"_s, u',', {u"A 1"_s, u"B2"_s}},
        {u"\"say \"\"hi\"\"\""_s, u',', {u"say \"hi\""_s}},
        {u"A1,"_s, u',', {u"A1"_s, QString()}},
        {u"A1,,B2"_s, u',', {u"A1"_s, QString(), u"B2"_s}},
        {QString(), u',', {}},
        {u"   "_s, u',', {}},
        {u"17;;2;ABC;Delivered"_s, u';', {u"17"_s, QString(), u"2"_s, u"ABC"_s, u"Delivered"_s}},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(SplitDelimitedList(Case.Text, Case.Delimiter), Case.Items) << Case.Text.toStdString();
}

} // namespace

// The work never touches the grid: the status columns are shown by the button's thread once the work has
// ended, and only then.
TEST_F(StatusUpdateTest, StatusColumnsAreShownAfterTheWorkOnTheCallingThread)
{
    const QString Id = SendOne(u"+79001110001"_s);
    Store->AddContact({{u"Phone"_s, u"+79001110001"_s}, {u"MessageIds"_s, Id}, {u"Sent"_s, 1}});
    // The column is looked up on every call, so each check sees its current state.
    const auto Delivered = [this]() -> TGridColumn * {
        for (TGridColumn &Column : Store->Groups.Columns())
            if (Column.FieldName == u"DeliveredString"_s)
                return &Column;
        return nullptr;
    };
    ASSERT_NE(Delivered(), nullptr);
    // The column starts hidden, so seeing it visible afterwards proves the update showed it.
    Delivered()->Visible = false;
    // The host as the window is: the work has ended on its worker when Run returns.
    class THost : public TProgressHost
    {
    public:
        // Wraps the fixture's progress host. As soon as the inner Run returns, it records whether
        // the column was already visible, that is, whether the work itself had shown it.
        THost(TProgressHost &Inner, std::function<bool()> Shown)
            : FInner(Inner)
            , FShown(std::move(Shown))
        {
        }
        std::optional<TResult> Run(const TProgressWork &Work, const TAbortAction &Abort,
                                   const QString &AbortCaption) override
        {
            const std::optional<TResult> Result = FInner.Run(Work, Abort, AbortCaption);
            ShownByTheWork = FShown();
            return Result;
        }
        // Starts true, so the check below fails unless Run actually ran and found the column still
        // hidden.
        bool ShownByTheWork = true;

    private:
        TProgressHost &FInner;
        std::function<bool()> FShown;
    } Host(Progress, [&] { return Delivered()->Visible; });
    // Routes the update's progress through the wrapper.
    Context->ProgressHost = &Host;
    Status->StartStatusUpdate();
    EXPECT_FALSE(Host.ShownByTheWork);
    // The update names DeliveredString as the column to show, and the column is visible only after
    // the work has returned.
    EXPECT_EQ(Status->StatusColumnsToShow(), u"DeliveredString"_s);
    EXPECT_TRUE(Delivered()->Visible);
    EXPECT_TRUE(Cell(1, u"Delivered"_s).ToBool());
}

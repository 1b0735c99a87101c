#pragma once

#include "compose/MessagePreview.h"
#include "compose/TemplateExpander.h"
#include "core/Currency.h"
#include "sending/Sender.h"
#include "store/BlackListSet.h"
#include "store/ContactGroups.h"

#include <QString>

#include <functional>
#include <optional>

// What the Message page shows after UpdateMessageExample.
struct TMessageExample
{
    QString ExampleText;            // the example message in the phone picture (memSMSExampleText)
    bool CommentVisible = false;    // ExampleCommentText() above the phone
    QString CounterText;            // lblSMSCharsPartsCount: "Символов: ..., частей: ..."
    QString FixedText;              // the template without its placeholders, which the counter counts
    bool CountLinkVisible = true;   // the link CountLinkText() (lblCountSMS) is shown...
    bool CountTotalVisible = false; // ...in place of an earlier total (lblSMSCount), which is no longer valid
};

// The heading and description at the top of a page.
struct TPageHeading
{
    QString Heading;
    QString Description;
};

// The page "Preview and send messages" before anything is counted.
struct TSendPageHeader
{
    TPageHeading Page;
    QString GroupLine;    // "Группа: " and the group's tab name
    QString FilterLine;   // the filter's status text; empty (the line hidden) while the grid is unfiltered
    QString ContactsLine; // "Контактов: " and the rows of the processing view
    QString SenderLine;   // "От кого: " and the sender address
    qsizetype ContactCount = 0;
    bool SendEnabled = false; // "Разослать" and "Запланировать...": the grid has rows
};

// The cost and time lines of the page "Preview and send messages".
struct TSendCost
{
    int PartsCount = 0;
    Currency PartPrice = Currency::NotAvailable();
    QString CostText; // always shown
    QString TimeText; // empty: the line is hidden
};

// The whole page "Preview and send messages" as tabSMSGatewaySendMessagesShow builds it.
struct TSendPage
{
    TSendPageHeader Header;
    TPreviewPage Preview;
    TSendCost Cost;
};

// The price of one SMS part, −1 when there is none (see TMessageComposer::GetSMSPartPrice).
using TPartPriceSource = std::function<Currency()>;

// The composition of the messages of the current group: the template with its transliteration flag,
// its expansion for a contact, the example and counter of the Message page, the total SMS parts of a
// mailing and the price of one part. The processing view (tblCustomers) of the groups supplies the
// contacts, the grid's column list their column codes. Everything a mailing counts, previews and sends is
// built by ExpandTemplate, so all three see the same text.
class TMessageComposer
{
public:
    explicit TMessageComposer(TContactGroups &Groups);
    TMessageComposer(const TMessageComposer &) = delete;
    TMessageComposer &operator=(const TMessageComposer &) = delete;

    TContactGroups &Groups() const { return FGroups; }

    // The template; a new composer holds the default one of a new installation.
    const QString &Template() const { return FTemplate; }
    void SetTemplate(const QString &Template) { FTemplate = Template; }
    bool TransliterateMessage() const { return FTransliterateMessage; }
    void SetTransliterateMessage(bool Value) { FTransliterateMessage = Value; }

    // Kept from the last showing of the page "Preview and send messages": the SMS parts of the group and
    // the price of one part (−1 when none could be obtained).
    int SMSPartsCount() const { return FSMSPartsCount; }
    Currency SMSPartPrice() const { return FSMSPartPrice; }
    void SetSMSPartsCount(int Value) { FSMSPartsCount = Value; }
    void SetSMSPartPrice(Currency Value) { FSMSPartPrice = Value; }

    // The template prepared for walking the processing view with the current columns and flag.
    TTemplateExpander PrepareTemplate(const QString &Template) const;
    // Template for the contact at the current row of the processing view: Message (empty when the view
    // has no current row), FixedText (the template without its known placeholders) and HasFields (it had
    // some). Transliterated when the flag is set.
    void ExpandTemplate(const QString &Template, QString &Message, QString &FixedText, bool &HasFields) const;
    QString ExpandTemplate(const QString &Template) const;

    // The Message page after a change of the template, the flag or the contact selected in the grid: the
    // processing view (when open) moves to the row GridCurrentId, whose contact fills the example.
    TMessageExample UpdateMessageExample(qint64 GridCurrentId);
    // "Символов: %s, частей: %s" for the fixed text, each number preceded by "не менее " when HasFields.
    static QString CounterText(const QString &FixedText, bool HasFields);

    // The total SMS parts a mailing of the current group would take: the processing view read afresh and
    // walked from the first row (rows passing the contact filter), the black list loaded into BlackList;
    // rows whose phone normalises to nothing or is black-listed are left out. Rows with an invalid phone
    // count all the same.
    int GetSMSPartsCount(TBlackListSet &BlackList);
    // The link "Подсчитать общее количество СМС к отправке" clicked: the text of lblSMSCount.
    QString lblCountSMSClick(TBlackListSet &BlackList);
    // "СМС к отправке: %s".
    static QString CountSMSText(int Count);
    // The price of one SMS part from the gateway: the sender initialised with Properties, asked for the
    // tariff and finalised. −1 on any failure (not reported) and when the gateway has no tariff.
    static Currency GetSMSPartPrice(TSender &Sender, const TSMSGatewayProperties &Properties);

    // The Message page shown (the insert-field menu and UpdateMessageExample are the caller's next steps).
    static TPageHeading MessagePageHeading();

    // The page "Preview and send messages" shown, in the order the page shows it: the header (no
    // counting), the first preview page (Preview is set to page 0), then the counting with the price:
    // FSMSPartsCount := GetSMSPartsCount, FSMSPartPrice := GetPartPrice(), the cost line and, when the
    // packet service is available (PacketSendingSupported of the sender for the web gateway), the time line.
    // A window that repaints between the steps calls SendPageHeader, Preview.ShowPreviewPage and
    // ComputeSendCost itself.
    TSendPage tabSMSGatewaySendMessagesShow(TMessagePreview &Preview, TBlackListSet &BlackList,
                                            const TPartPriceSource &GetPartPrice, bool PacketSendingSupported,
                                            const QString &SenderAddress);
    TSendPageHeader SendPageHeader(const QString &SenderAddress);
    TSendCost ComputeSendCost(TBlackListSet &BlackList, const TPartPriceSource &GetPartPrice,
                              bool PacketSendingSupported);
    // "После отправки сообщений с баланса будет списано: %s руб. (%s СМС x %s руб.)" with a price, the
    // "... %s СМС по тарифу" form when Price is −1 (or below 0).
    static QString CostText(int PartsCount, Currency Price);
    // The time line for a packet of Rows messages: empty unless the packet service is available, there
    // are rows and PacketSendingMinutes(Rows) exceeds 10.
    static QString TimeText(bool PacketSendingSupported, qint64 Rows);

    // Fixed texts of the Message page.
    static QString ExampleCommentText(); // "Для примера сообщения используются данные текущего клиента."
    static QString CountLinkText(); // "Подсчитать общее количество СМС к отправке"
    static QString PartsCountCommentText(); // the explanation under the counter (lblSMSPartsCountComment)
    static QString TransliterateCaption();  // the caption of cbTransliterateSMS

private:
    // GetSMSPartsCount of a large group on two connections at once; nothing when the second connection
    // cannot be opened.
    std::optional<qint64> CountInParallel(const TTemplateExpander &Expander, const TBlackListSet &BlackList,
                                          const QString &CountryCode);

    TContactGroups &FGroups;
    QString FTemplate;
    bool FTransliterateMessage = false;
    int FSMSPartsCount = 0;
    Currency FSMSPartPrice = Currency::NotAvailable();
};

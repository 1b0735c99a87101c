#pragma once

#include "store/BlackListSet.h"

#include <QList>
#include <QString>
#include <QStringList>

class TMessageComposer;

// One page of the preview list as the page "Preview and send messages" shows it.
struct TPreviewPage
{
    QString Heading; // lblSMSGatewayPreview: "Полный текст всех сообщений" and the range of the page
    QStringList Lines;         // phone + ": " + the message on one line, or the black-list text
    QList<int> Parts;          // the SMS parts of each line's message; 0 where nothing is sent (black-listed, no phone)
    bool FirstEnabled = false; // "<< Первые"
    bool PriorEnabled = false; // "< Предыдущие"
    bool NextEnabled = false;  // "Следующие >"
    bool LastEnabled = false;  // "Последние >>"
};

// The preview of a mailing: the full text of every message of the current group (rows passing the
// contact filter), 50 to a page, built by the composer from its template. Black-listed numbers are listed
// with BlackListedLine() instead of their message. The page is rebuilt on every call, so it always
// reflects the current template, filter and black list.
class TMessagePreview
{
public:
    static constexpr int PageSize = 50;

    TMessagePreview(TMessageComposer &Composer, TBlackListSet &BlackList);

    int MessagePreviewPageNo() const { return FMessagePreviewPageNo; }
    // Any number: ShowPreviewPage clamps it to the pages there are.
    void SetMessagePreviewPageNo(int PageNo) { FMessagePreviewPageNo = PageNo; }

    // Clamps the page number to 0 ... (rows − 1) div 50, loads the black list and lists the page's rows
    // (the processing view's cursor moves through them).
    TPreviewPage ShowPreviewPage();
    // The page buttons: the first page, one back, one forward, the last page; each shows the result.
    TPreviewPage btnSMSPreviewFirstClick();
    TPreviewPage btnSMSPreviewPriorClick();
    TPreviewPage btnSMSPreviewNextClick();
    TPreviewPage btnSMSPreviewLastClick();

    // "Номер в черном списке; СМС отправляться не будет".
    static QString BlackListedLine(const QString &Phone);

private:
    TMessageComposer &FComposer;
    TBlackListSet &FBlackList;
    int FMessagePreviewPageNo = 0;
};

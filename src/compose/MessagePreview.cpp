/*
 * Builds one page of the mailing preview from the composer's customer view. ShowPreviewPage clamps
 * the stored page number to the pages the view has, reloads the black list and lists up to 50 rows
 * from the page's first row. Each row becomes either the phone with its expanded message or the
 * black-list line, with a matching entry in Parts. The four button handlers only move the page
 * number and then call ShowPreviewPage, whose clamp keeps any number in range. Building a page
 * moves the view's cursor.
 */
#include "compose/MessagePreview.h"

#include "compose/MessageComposer.h"
#include "core/MessageText.h"
#include "core/Phone.h"
#include "core/Platform.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

TMessagePreview::TMessagePreview(TMessageComposer &Composer, TBlackListSet &BlackList)
    : FComposer(Composer)
    , FBlackList(BlackList)
{
}

QString TMessagePreview::BlackListedLine(const QString &Phone)
{
    return Translate("%1: Номер в черном списке; СМС отправляться не будет").arg(Phone);
}

TPreviewPage TMessagePreview::ShowPreviewPage()
{
    TTableView &View = FComposer.Groups().tblCustomers();
    const qint64 Rows = View.IsOpen() ? View.RecordCount() : 0;
    // Example: 120 rows give LastPage = 119 / 50 = 2 (pages 0 to 2); 100 rows give 1; no rows give
    // page 0.
    const qint64 LastPage = Rows > 0 ? (Rows - 1) / PageSize : 0;
    FMessagePreviewPageNo = int(std::clamp<qint64>(FMessagePreviewPageNo, 0, LastPage));
    const qint64 FirstRow = qint64(FMessagePreviewPageNo) * PageSize; // 0-based

    TPreviewPage Page;
    // On page 2 of 120 rows, FirstRow is 100 and the heading shows the range 101 - 120, because
    // the end is capped at Rows.
    Page.Heading =
        Rows > 0 ? Translate("Полный текст всех сообщений (%1 - %2)")
                       .arg(QString::number(FirstRow + 1), QString::number(std::min<qint64>(FirstRow + PageSize, Rows)))
                 : Translate("Полный текст всех сообщений");
    Page.FirstEnabled = Page.PriorEnabled = FMessagePreviewPageNo > 0;
    // Forward buttons are enabled only while rows remain after this page: 100 + 50 < 120 is false
    // on the last page.
    Page.NextEnabled = Page.LastEnabled = FirstRow + PageSize < Rows;
    // The black list is reloaded on every page, so numbers added or removed since the last page
    // are reflected.
    if (View.IsOpen())
        FBlackList.LoadBlackList(View.Database());
    if (Rows == 0)
        return Page;

    View.MoveTo(FirstRow);
    // Prepared once per page; each Message() call reads the row the view's cursor is on, so the
    // loop must advance the view.
    const TTemplateExpander Expander = FComposer.PrepareTemplate(FComposer.Template());
    const QString CountryCode = DefaultCountryCode();
    // The Eof check ends the shorter last page, for example after 20 rows on page 2 of 120.
    for (int I = 0; I < PageSize && !View.Eof(); ++I) {
        const QString Phone = NormalizePhone(View.Value(u"Phone"_s).ToString(), CountryCode);
        if (FBlackList.IsBlackListed(Phone)) {
            Page.Lines.append(BlackListedLine(Phone));
            Page.Parts.append(0);
        } else {
            const QString Message = Expander.Message();
            // The shown line and the counted text use the two different normalizations of the
            // message text.
            Page.Lines.append(Phone + u": "_s + NormalizeMessageText(Message, true));
            // Counted as the total of the mailing counts it, so the lines add up to the cost line's parts.
            Page.Parts.append(Phone.isEmpty() ? 0 : CountSmsParts(NormalizeMessageText(Message, false)));
        }
        View.Next();
    }
    return Page;
}

TPreviewPage TMessagePreview::btnSMSPreviewFirstClick()
{
    FMessagePreviewPageNo = 0;
    return ShowPreviewPage();
}

TPreviewPage TMessagePreview::btnSMSPreviewPriorClick()
{
    if (FMessagePreviewPageNo > 0)
        --FMessagePreviewPageNo;
    return ShowPreviewPage();
}

TPreviewPage TMessagePreview::btnSMSPreviewNextClick()
{
    // Stops at the int maximum so the increment cannot overflow; the clamp then brings it back to
    // the last page.
    if (FMessagePreviewPageNo < std::numeric_limits<int>::max())
        ++FMessagePreviewPageNo;
    return ShowPreviewPage();
}

TPreviewPage TMessagePreview::btnSMSPreviewLastClick()
{
    // The clamp of ShowPreviewPage turns it into the last page.
    FMessagePreviewPageNo = std::numeric_limits<int>::max();
    return ShowPreviewPage();
}

/*
 * Draws a mailing outcome as one horizontal bar split among five counts, with a legend row of
 * coloured squares and texts below it. SetOutcome keeps the outcome, rebuilds the five segments
 * (legend text, count, fixed colour) in drawing order and schedules a repaint. paintEvent reads
 * only those segments and the outcome's total. The size hints come from font metrics and reserve
 * room for the bar, a 6-pixel gap and one legend line.
 */
#include "ui/OutcomeBar.h"

#include "core/Platform.h"
#include "core/StringUtils.h"

#include <QPainter>

TOutcomeBar::TOutcomeBar(QWidget *Parent)
    : QWidget(Parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Builds the segments for an empty outcome, so the legend shows zero counts and the bar is
    // only an outline until the first real outcome.
    SetOutcome({});
}

void TOutcomeBar::SetOutcome(const TMailingOutcome &Outcome)
{
    FOutcome = Outcome;
    const auto Number = [](qint64 Count) { return QString::number(Count); };
    FSegments = {
        {FormatText(Translate("Доставлено: %s"), {Number(Outcome.Delivered)}), Outcome.Delivered,
         QColor(0x3c, 0xa0, 0x4a)},
        {FormatText(Translate("Ожидают доставки: %s"), {Number(Outcome.Waiting)}), Outcome.Waiting,
         QColor(0xf0, 0xb4, 0x29)},
        {FormatText(Translate("Не доставлено: %s"), {Number(Outcome.NotDelivered)}), Outcome.NotDelivered,
         QColor(0xd2, 0x3c, 0x32)},
        {FormatText(Translate("Не отправлено: %s"), {Number(Outcome.NotSent)}), Outcome.NotSent,
         QColor(0xb4, 0xb4, 0xb4)},
        {FormatText(Translate("В черном списке: %s"), {Number(Outcome.BlackListed)}), Outcome.BlackListed,
         QColor(0x40, 0x40, 0x40)},
    };
    updateGeometry();
    update();
}

int TOutcomeBar::BarHeight() const
{
    // One text line high, plus 4 pixels.
    return fontMetrics().height() + 4;
}

QSize TOutcomeBar::sizeHint() const
{
    // Height is the bar, the 6-pixel gap, one legend line and 2 spare pixels; the preferred width
    // is about 100 average characters.
    return {fontMetrics().averageCharWidth() * 100, BarHeight() + 6 + fontMetrics().height() + 2};
}

QSize TOutcomeBar::minimumSizeHint() const
{
    // Can shrink to about 20 characters wide but keeps the full height, so the legend line is
    // never cut vertically.
    return {fontMetrics().averageCharWidth() * 20, sizeHint().height()};
}

void TOutcomeBar::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    // One pixel narrower than the widget because drawRect with a 1-pixel pen covers width+1
    // pixels, which keeps the right edge of the outline visible.
    const QRect Bar(0, 0, width() - 1, BarHeight());
    // With a total of zero, no segment is filled and only the outline is drawn.
    const qint64 Total = FOutcome.Total();
    if (Total > 0) {
        // Each segment ends where the running sum puts it, so the widths add up to the bar exactly.
        qint64 Sum = 0;
        int Left = Bar.left();
        for (const TSegment &Segment : FSegments) {
            Sum += Segment.Count;
            // The 64-bit Sum times the width keeps the product from overflowing. Example: a width
            // of 100 and counts 1, 1, 1 give ends at 33, 66 and 100, so the widths are 33, 33 and
            // 34.
            const int Right = Bar.left() + int(Bar.width() * Sum / Total);
            // A zero count leaves Right equal to Left and draws nothing.
            if (Right > Left)
                Painter.fillRect(QRect(Left, Bar.top(), Right - Left, Bar.height()), Segment.Color);
            Left = Right;
        }
    }
    Painter.setPen(palette().color(QPalette::Mid));
    Painter.drawRect(Bar);

    // The legend: a square of each colour and its count.
    const int Square = fontMetrics().height() * 2 / 3;
    // The legend text sits 6 pixels below the bar, as sizeHint allows, and each square rests on
    // the text baseline.
    const int Baseline = Bar.bottom() + 6 + fontMetrics().ascent();
    int X = 0;
    for (const TSegment &Segment : FSegments) {
        const QRect Mark(X, Baseline - Square, Square, Square);
        Painter.fillRect(Mark, Segment.Color);
        Painter.setPen(palette().color(QPalette::Mid));
        Painter.drawRect(Mark);
        X += Square + 4;
        Painter.setPen(palette().color(QPalette::WindowText));
        Painter.drawText(X, Baseline, Segment.Text);
        // The next legend item starts three average characters after this text.
        X += fontMetrics().horizontalAdvance(Segment.Text) + fontMetrics().averageCharWidth() * 3;
    }
}

/*
 * Lays out two label panels by hand across the status bar: the second fills what the third leaves.
 * Arrange runs again on each resize and each change of the third panel's width.
 */
#include "ui/StatusPanels.h"

#include <QLabel>

TStatusPanels::TStatusPanels(QWidget *Parent)
    : QStatusBar(Parent)
{
    setSizeGripEnabled(false);
    // The panels are laid out by hand: the bar's own layout would share the width by size hints.
    FPanel2 = new QLabel(this);
    FPanel3 = new QLabel(this);
    for (QLabel *Panel : {FPanel2, FPanel3}) {
        Panel->setFrameShape(QFrame::StyledPanel);
        Panel->setFrameShadow(QFrame::Sunken);
        Panel->setContentsMargins(4, 0, 4, 0);
    }
    // The extra pixels leave room around the panels, which Arrange places one pixel below the top
    // and ends one pixel above the bottom.
    setMinimumHeight(FPanel2->sizeHint().height() + 6);
    Arrange();
}

void TStatusPanels::SetPanel2Text(const QString &Text)
{
    FPanel2->setText(Text);
}

void TStatusPanels::SetPanel3Text(const QString &Text)
{
    FPanel3->setText(Text);
}

void TStatusPanels::SetPanel3Width(int Width)
{
    FPanel3Width = qMax(0, Width);
    Arrange();
}

int TStatusPanels::Panel2Width() const
{
    // While the bar itself is hidden, the second panel's set width is still reported; only a panel
    // hidden on a visible bar counts as 0.
    return FPanel2->isVisible() || !isVisible() ? FPanel2->width() : 0;
}

int TStatusPanels::Panel3Width() const
{
    return FPanel3->isHidden() ? 0 : FPanel3->width();
}

void TStatusPanels::resizeEvent(QResizeEvent *Event)
{
    QStatusBar::resizeEvent(Event);
    Arrange();
}

void TStatusPanels::Arrange()
{
    // The third panel never exceeds the bar: 400 wanted on a 300-pixel bar gives it 300 and the
    // second panel 0.
    const int Third = qMin(FPanel3Width, width());
    const int Height = height() - 2;
    FPanel2->setGeometry(0, 1, width() - Third, Height);
    FPanel3->setGeometry(width() - Third, 1, Third, Height);
    // At zero width the third panel is hidden, and Panel3Width then reports 0.
    FPanel3->setVisible(Third > 0);
}

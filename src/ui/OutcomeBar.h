#pragma once

#include "runs/MailingOutcome.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

// The outcome of a mailing at a glance: one bar split in proportion to the rows delivered, waiting, not
// delivered, not sent and black-listed, with a legend of the counts below it.
//
// Threads: user-interface thread only.
class TOutcomeBar : public QWidget
{
public:
    struct TSegment
    {
        QString Text; // the legend, with the count
        qint64 Count = 0;
        QColor Color;
    };

    explicit TOutcomeBar(QWidget *Parent = nullptr);

    void SetOutcome(const TMailingOutcome &Outcome);
    const TMailingOutcome &Outcome() const { return FOutcome; }
    // The segments in the order they are drawn (left to right), empty ones included.
    const QList<TSegment> &Segments() const { return FSegments; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    int BarHeight() const;

    TMailingOutcome FOutcome;
    QList<TSegment> FSegments;
};

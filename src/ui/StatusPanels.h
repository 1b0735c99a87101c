#pragma once

#include <QStatusBar>

class QLabel;

// The status bar's three panels: the first has no width, the second (the contact filter) takes the width
// of the bar less that of the third (the automation status), which is 400 pixels on the automation page
// and nothing elsewhere.
//
// Threads: user-interface thread only.
class TStatusPanels : public QStatusBar
{
public:
    explicit TStatusPanels(QWidget *Parent = nullptr);

    void SetPanel2Text(const QString &Text);
    void SetPanel3Text(const QString &Text);
    void SetPanel3Width(int Width);

    int Panel2Width() const;
    int Panel3Width() const;
    QLabel *Panel2() const { return FPanel2; }
    QLabel *Panel3() const { return FPanel3; }

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    void Arrange();

    QLabel *FPanel2 = nullptr;
    QLabel *FPanel3 = nullptr;
    int FPanel3Width = 0;
};

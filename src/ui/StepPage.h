#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// A page of the main window: its header texts, and the width the status bar's third panel takes while it
// is shown. The pages of the contacts, the message, the mailing and the automation fill themselves in.
//
// Threads: user-interface thread only.
class TStepPage : public QWidget
{
public:
    TStepPage(int Page, QWidget *Parent = nullptr);

    int Page() const { return FPage; }
    virtual QString HeaderTitle() const;
    virtual QString HeaderDescription() const;
    int StatusPanel3Width() const;
    // The page is about to be shown.
    virtual void PageShown() {}
    // The page is about to be left for another; false when it must stay (an edit it cannot store).
    virtual bool PageLeaving() { return true; }
    // A page whose controls are not there yet says so in its middle, rather than showing an empty area.
    void ShowComingSoon();

private:
    int FPage;
};

/*
 * A main-window page that keeps its page number and takes its header texts and its status-panel
 * width from the navigator's static functions for that number.
 */
#include "ui/StepPage.h"

#include "app/StepNavigator.h"
#include "core/Platform.h"

#include <QLabel>
#include <QVBoxLayout>

TStepPage::TStepPage(int Page, QWidget *Parent)
    : QWidget(Parent)
    , FPage(Page)
{
}

QString TStepPage::HeaderTitle() const
{
    return TStepNavigator::HeaderTitle(FPage);
}

QString TStepPage::HeaderDescription() const
{
    return TStepNavigator::HeaderDescription(FPage);
}

void TStepPage::ShowComingSoon()
{
    // The layout is installed on the page itself, so this call fits only a page that has no layout
    // yet.
    auto *Layout = new QVBoxLayout(this);
    auto *Note = new QLabel(Translate("Этот раздел появится в следующей версии программы."), this);
    Note->setAlignment(Qt::AlignCenter);
    Note->setWordWrap(true);
    Note->setEnabled(false); // the muted colour of a note
    Layout->addWidget(Note);
}

int TStepPage::StatusPanel3Width() const
{
    return TStepNavigator::StatusPanel3Width(FPage);
}

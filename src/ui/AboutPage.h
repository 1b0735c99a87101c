#pragma once

#include "app/AboutInfo.h"
#include "ui/StepPage.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TInteraction;

// "О программе": the product and its release date, the proxy settings button, the operator's contact
// lines and links, the remote-support download, and the folder of the database with a link that opens it.
//
// Threads: user-interface thread only.
class TAboutPage : public TStepPage
{
public:
    TAboutPage(const TAboutInfo &Info, TInteraction &Interaction, std::function<void()> EditProxy,
               QWidget *Parent = nullptr);

    QLineEdit *DatabaseFolderField() const { return edDatabaseFolder; }
    QPushButton *ProxyButton() const { return btnProxy; }
    // The contact line's value label, null for a line not shown.
    QLabel *LineValue(const QString &Caption) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLabel *AddLine(class QGridLayout &Grid, const TAboutInfo::TLine &Line);

    TInteraction &FInteraction;
    QLineEdit *edDatabaseFolder = nullptr;
    QPushButton *btnProxy = nullptr;
    QList<QPair<QString, QLabel *>> FLines;
};

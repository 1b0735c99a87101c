#pragma once

#include "app/AboutInfo.h"
#include "ui/StepPage.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TInteraction;

// "О программе": the product and its release date, the proxy settings button, the language of the program
// (stored for the next start), the operator's contact lines and links, the remote-support download, and the
// folder of the database with a link that opens it.
//
// Threads: user-interface thread only.
class TAboutPage : public TStepPage
{
public:
    TAboutPage(const TAboutInfo &Info, TInteraction &Interaction, std::function<void()> EditProxy,
               QWidget *Parent = nullptr);

    QLineEdit *DatabaseFolderField() const { return edDatabaseFolder; }
    QPushButton *ProxyButton() const { return btnProxy; }
    // The language choice (item data: the language code) and the notice that it needs a restart, shown
    // while the stored choice differs from the language the page started with.
    QComboBox *LanguageBox() const { return cbLanguage; }
    QLabel *LanguageNotice() const { return lblLanguageNotice; }
    // The contact line's value label, null for a line not shown.
    QLabel *LineValue(const QString &Caption) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLabel *AddLine(class QGridLayout &Grid, const TAboutInfo::TLine &Line);
    void LanguageChosen(int Index);

    TInteraction &FInteraction;
    QLineEdit *edDatabaseFolder = nullptr;
    QPushButton *btnProxy = nullptr;
    QComboBox *cbLanguage = nullptr;
    QLabel *lblLanguageNotice = nullptr;
    QString FStoredLanguage;
    QString FStartLanguage;
    QList<QPair<QString, QLabel *>> FLines;
};

#pragma once

#include "app/StepNavigator.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

// The step menu on the left of the main window: one picture and one label per step, the current step in
// bold, an enabled step under the mouse in blue. Clicks go to the navigator, whose decision comes back
// through the handler.
//
// Threads: user-interface thread only.
class TStepMenu : public QWidget
{
public:
    using THandler = std::function<void(const TStepNavigator::TDecision &Decision)>;

    TStepMenu(TStepNavigator &Navigator, QWidget *Parent = nullptr);

    void SetHandler(THandler Handler) { FHandler = std::move(Handler); }
    // Bold for the step of the page shown, regular for the others.
    void ShowCurrent(int Step);
    // The label text of a step as shown (the contact count follows the contacts step's caption).
    void SetCaption(int Step, const QString &Caption);
    // A disabled step is greyed and does not react (the black list disables the mailing steps).
    void SetStepEnabled(int Step, bool Enabled);
    QLabel *Label(int Step) const { return FLabels.value(Step); }
    QLabel *Picture(int Step) const { return FPictures.value(Step); }
    bool Hovered(int Step) const { return FHovered == Step; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void SetHovered(int Step);
    void Restyle(int Step);

    TStepNavigator &FNavigator;
    THandler FHandler;
    QList<QLabel *> FLabels;
    QList<QLabel *> FPictures;
    QList<QString> FCaptions;
    int FCurrent = 0;
    int FHovered = -1;
};

#pragma once

#include <QString>

#include <functional>

// The name the filter dialog carries beside its rows. The dialog opens on the current filter with its name;
// the name stays only while the rows still give the expression that was saved under it, so that a changed
// filter is never applied under the name of the saved one.
//
// Threads: user-interface thread only (the dialog's).
class TFilterDialogState
{
public:
    // Saves the filter under a name the person chooses (Name in: the proposal, out: the name saved); true
    // when it saved.
    using TSaveFilter = std::function<bool(QString &Name, const QString &Expression, const QString &Words)>;

    const QString &Name() const { return FName; }
    void SetName(const QString &Name) { FName = Name; }
    // The expression the name belongs to.
    const QString &RememberedExpression() const { return FRemembered; }

    // The dialog is shown with rows that give Expression: it is remembered, and an empty one (no filter)
    // takes the name away.
    void Shown(const QString &Expression);
    // "Сохранить...": SaveFilter with the name, the rows' expression and words (an empty expression saves
    // nothing). When it saves, the name becomes the saved one and Expression the remembered expression.
    bool Save(const QString &Expression, const QString &Words, const TSaveFilter &SaveFilter);
    // "ОК": the name goes when the rows now give an expression other than the remembered one.
    void Accepted(const QString &Expression);
    // Any other way of closing the dialog: the name goes.
    void Rejected();

private:
    QString FName;
    QString FRemembered;
};

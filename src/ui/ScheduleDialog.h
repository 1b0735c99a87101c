#pragma once

#include <QDateTime>
#include <QDialog>

#include <optional>

class QDateEdit;
class QTimeEdit;

// The schedule dialog ("Планирование рассылки"): the date and the time, in local time, when a mailing is to
// start; both show the present moment when the dialog opens. A moment in the past is accepted (the mailing
// then starts at once).
//
// Threads: user-interface thread only.
class TfrmSchedule : public QDialog
{
public:
    explicit TfrmSchedule(QWidget *Parent = nullptr);

    // Shows the dialog; nullopt when it was cancelled.
    static std::optional<QDateTime> Ask(QWidget *Parent);

    // The chosen moment, to the second.
    QDateTime Moment() const;
    void SetMoment(const QDateTime &Moment);
    QDateEdit *DateField() const { return FDate; }
    QTimeEdit *TimeField() const { return FTime; }

private:
    QDateEdit *FDate = nullptr;
    QTimeEdit *FTime = nullptr;
};

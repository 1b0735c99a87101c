/*
 * Builds the schedule dialog from a date field and a time field and joins them back into one local
 * moment. Ask runs it modally and hands back that moment only when it was accepted.
 */
#include "ui/ScheduleDialog.h"

#include "core/Platform.h"
#include "ui/DialogParts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TfrmSchedule::TfrmSchedule(QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(Translate("Планирование рассылки"));
    auto *Layout = new QVBoxLayout(this);
    AddDialogHeading(*Layout, this, Translate("Планирование рассылки"),
                     Translate("Введите дату и время, когда надо начать рассылку."));
    auto *Form = new QFormLayout;
    FDate = new QDateEdit(this);
    FDate->setDisplayFormat(u"dd.MM.yyyy"_s);
    FDate->setCalendarPopup(true);
    Form->addRow(Translate("Дата:"), FDate);
    FTime = new QTimeEdit(this);
    FTime->setDisplayFormat(u"HH:mm:ss"_s);
    Form->addRow(Translate("Время:"), FTime);
    Layout->addLayout(Form);
    // Wide enough for the description on two lines at most.
    FDate->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
    AddOkCancelButtons(*Layout, this);
    // Both fields start at the present moment. SetMoment splits it into the date and time parts
    // that Moment later joins again.
    SetMoment(QDateTime::currentDateTime());
    FDate->setFocus();
    // A fixed size follows the layout's size hint, so the dialog cannot be resized and keeps the
    // minimum width set on the date field.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QDateTime TfrmSchedule::Moment() const
{
    // A date and a time joined with no time zone give local time; the time field shows seconds, so
    // the moment is exact to the second.
    return QDateTime(FDate->date(), FTime->time());
}

void TfrmSchedule::SetMoment(const QDateTime &Moment)
{
    FDate->setDate(Moment.date());
    FTime->setTime(Moment.time());
}

std::optional<QDateTime> TfrmSchedule::Ask(QWidget *Parent)
{
    TfrmSchedule Dialog(Parent);
    // Any result other than Accepted counts as cancelled, closing the window included.
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.Moment();
}

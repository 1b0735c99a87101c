#pragma once

#include "runs/RunSupport.h"

#include <QString>

#include <optional>

class TMailingRun;

// One SMS to one number, pre-filled with the selected contact and its personal message ("Отправить тестовое
// СМС", "Отправить СМС..."). It uses the checks of a mailing and writes nothing into the database.
class TSingleSms
{
public:
    struct TDraft
    {
        QString Phone;
        QString Text;
    };

    // Where the dialog puts the focus after an input error.
    enum class TField
    {
        None,
        Phone,
        Text
    };
    struct TInputError
    {
        TField Field = TField::None;
        QString Message; // empty when the input is fine
    };

    TSingleSms(TRunContext &Context, TMailingRun &Mailing);

    // The checks before the dialog, then its fields: the phone of the grid's current contact (by ID)
    // normalised and its message. Both empty for an empty group. nullopt when the caller must stop.
    std::optional<TDraft> PrepareSingleSms(qint64 GridCurrentId);
    // The checks of the dialog's "ОК" (the dialog stays open on an error).
    static TInputError CheckSingleSmsInput(const QString &Phone, const QString &Text);
    // Initialises, checks the balance, sends, refreshes the balance. True when the message was sent (and
    // "Сообщение успешно отправлено." shown).
    bool SendSingleSms(const QString &Phone, const QString &Text);

private:
    TRunContext &FContext;
    TMailingRun &FMailing;
};

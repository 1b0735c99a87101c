#pragma once

#include "store/PhoneCleaning.h"

#include <QString>
#include <QStringList>

#include <functional>

class TAppSession;

// What the cleaning dialog starts with and gives back. The dialog fills the code and the rules however it
// is closed; the options and the ticked rules count only after "ОК".
struct TPhoneCleaningChoice
{
    QString PhoneCode; // country code digits
    QStringList Rules; // the conversion rules, in order ("2;7 8122")
    bool FixPhoneChars = true;
    bool FixPhoneCode = true;
    bool RemoveDuplicates = false;
    QStringList OldPhones; // prefixes of the ticked rules, in list order
    QStringList NewPhones; // their replacements
};

// The cleaning dialog: shows Choice, writes back into it, true after "ОК".
using TAskPhoneCleaning = std::function<bool(TPhoneCleaningChoice &Choice)>;

// "Чистка..." of the Contacts page without widgets: the dialog through the caller, the code and the rules
// kept in the session's settings (also after "Отмена"), the cleaning of the current group's rows that pass
// the filter (in the progress window above PhoneCleaningProgressThreshold rows, stopped by the mailing
// runs' stop flag), the grid put back on its row, and the result message.
//
// Threads: user-interface thread only; the cleaning itself runs on the progress window's worker.
class TPhoneCleaningActions
{
public:
    explicit TPhoneCleaningActions(TAppSession &Session);
    TPhoneCleaningActions(const TPhoneCleaningActions &) = delete;
    TPhoneCleaningActions &operator=(const TPhoneCleaningActions &) = delete;

    // False when the grid of the current group has no rows: "Чистка..." then does nothing.
    bool CanConvertPhones() const;

    // The whole action. RowsCleaned is called once the cleaning has ended and the grid is back on its row,
    // before the result message, so that the page shows the rows as they are now. True when the cleaning
    // ran, false when nothing was done (no rows, "Отмена", nothing ticked).
    bool ConvertPhones(const TAskPhoneCleaning &Ask, const std::function<void()> &RowsCleaned = {});

    // The options of the last "ОК" and what the last cleaning did.
    const TPhoneCleaningOptions &Options() const { return FOptions; }
    const TPhoneCleaningResult &LastResult() const { return FResult; }
    // Whether the last cleaning ran in the progress window.
    bool RanInProgressWindow() const { return FInProgressWindow; }

private:
    void Clean();

    TAppSession &FSession;
    TPhoneCleaningOptions FOptions;
    TPhoneCleaningResult FResult;
    bool FInProgressWindow = false;
};

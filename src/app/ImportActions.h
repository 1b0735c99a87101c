#pragma once

#include "store/ContactImport.h"
#include "store/PhoneList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TAppSession;

// What the import dialog enables and shows for its state.
struct TImportControls
{
    bool Header = false; // "Отметьте, если первая строка содержит названия колонок:"
    bool PhoneColumn = false; // the phone column list
    bool CountryCode = false; // "Заменить 8 в начале номеров на телефонный код страны:"
    bool CountryList = false;    // its list of codes: while the box is ticked
    bool BirthdayVisible = true; // a group shows the birthday list, the black list the reason list instead
    bool ExtraColumn = false;    // that list
    bool Append = false; // "Добавить импортированные контакты к существующим:": the target has rows
    bool KeepDuplicates = false; // "Не удалять дублирующиеся номера:": while append is off
    bool Ok = false;             // "ОК"

    bool operator==(const TImportControls &) const = default;
};

// The import dialog as data: the target (group or black list, whether it has rows, whether its phone index is
// unique), the file chosen with its guessed layout, the choices made for it, and what the dialog shows and
// enables. A workbook is converted into a temporary text file when chosen; that file belongs to the state and
// is deleted when another file is chosen, by DeleteTempFile and at the latest with the state, so that no path
// (import, error, cancel, stop) leaves it behind.
//
// Threads: user-interface thread only.
class TImportDialogState
{
public:
    struct TTarget
    {
        bool IsBlackList = false;
        bool CustomersExists = false;        // the target table has a row (a contact filter notwithstanding)
        bool IsUniqueExistingPhones = false; // the target table's phone index is unique
    };

    TImportDialogState(TTarget Target, const QString &PhoneCode);
    ~TImportDialogState();
    TImportDialogState(const TImportDialogState &) = delete;
    TImportDialogState &operator=(const TImportDialogState &) = delete;

    // The dialog's title, its heading and the description under it (which changes once a file is loaded).
    static QString Title();
    QString Heading() const;
    QString Description() const;
    // The file chooser: its title, and its filters as the file dialog takes them, the first one chosen.
    static QString FileDialogTitle();
    static QStringList FileFilters();
    // A workbook rather than a text file: by its extension (.xls, .xlsx, .xlsm, .xlsb, in any case) or, whatever
    // its name, by the first bytes of a zip package or of a compound document.
    static bool IsSpreadsheetFile(const QString &FileName);

    // "Выбрать...": reads the file (a workbook through its conversion), guesses its layout and sets the
    // choices as on a first look: the header box as guessed, the country code box ticked, the guessed phone and
    // birthday columns, no reason column. Returns the message to show (title "Ошибка") when the file cannot be
    // imported; the state is then as it was.
    QString ChooseFile(const QString &FileName);
    bool IsLoaded() const { return FLoaded; }
    // The file chosen, trimmed, as the dialog shows it; empty before the first one.
    const QString &FileName() const { return FShownFileName; }
    // The text file converted from the chosen workbook; empty for a text file.
    const QString &TempFileName() const { return FTempFileName; }
    void DeleteTempFile();
    const TPhoneList &PhoneList() const { return FPhoneList; }
    const TTarget &Target() const { return FTarget; }

    // The choices.
    bool Header() const { return FHeader; }
    void SetHeader(bool Header) { FHeader = Header; }
    int PhoneColumn() const { return FPhoneColumn; }
    void SetPhoneColumn(int Column) { FPhoneColumn = Column; }
    bool UseCountryCode() const { return FUseCountryCode; }
    void SetUseCountryCode(bool Use) { FUseCountryCode = Use; }
    const QStringList &CountryItems() const { return FCountryItems; }
    int CountryItem() const { return FCountryItem; }
    void SetCountryItem(int Item) { FCountryItem = Item; }
    // The selected country's code, or the default one when no item gives digits; setting selects the last
    // item with that code (down to the second), else the first.
    QString PhoneCode() const;
    void SetPhoneCode(const QString &Code);
    // The birthday (a group) or reason (the black list) list: 0 "(Нет)", k + 1 the file column k.
    int ExtraItem() const { return FExtraItem; }
    void SetExtraItem(int Item) { FExtraItem = Item; }
    bool Append() const { return FAppend; }
    // Ticking remembers the keep-duplicates box and sets it to what the table's own index does (kept when
    // the index is not unique); unticking puts the remembered value back.
    void SetAppend(bool Append);
    bool KeepDuplicates() const { return FKeepDuplicates; }
    void SetKeepDuplicates(bool Keep) { FKeepDuplicates = Keep; }

    TImportControls Controls() const;
    // The preview: its columns, the phone column list's items, the birthday or reason list's items, and the rows
    // with the phones as they will be stored.
    QList<TPhoneList::TPreviewColumn> PreviewColumns() const;
    QStringList PhoneColumnItems() const;
    QStringList ExtraColumnItems() const;
    QList<QStringList> PreviewRows() const;

    // The check of "ОК": the message to show (title "Ошибка", information icon) when the choice cannot be
    // imported; empty when it can.
    QString Validate() const;
    // "ОК" in replace mode over a target with rows: the replace question is asked first.
    bool NeedsReplaceConfirmation() const { return FTarget.CustomersExists && !FAppend; }
    // What the import is given for these choices.
    TImportRequest Request() const;

private:
    TTarget FTarget;
    TPhoneList FPhoneList;
    bool FLoaded = false;
    QString FChosenFileName;
    QString FShownFileName;
    QString FTempFileName;
    bool FHeader = false;
    int FPhoneColumn = 0;
    bool FUseCountryCode = true;
    QStringList FCountryItems;
    int FCountryItem = 0;
    int FExtraItem = 0;
    bool FAppend = false;
    bool FKeepDuplicates = false;
    bool FRememberedKeepDuplicates = false;
};

// "Импорт..." of the Contacts page without widgets: the dialog's state made for the current group, the phone
// code written back, and after "ОК" the replace question, the import (in a progress window with its stop
// button once it takes longer than ProgressDelayMs) and the report.
//
// Threads: user-interface thread only; the import itself runs on the progress host's worker, while the
// window's grid reads nothing.
class TImportActions
{
public:
    enum class TOutcome
    {
        NotConfirmed, // the replace question was answered No
        Imported,     // the rows are in (the report shown when there is one)
        Stopped,      // the stop button: the group is as it was
        Failed        // the file could not be read, or the store refused the import (shown): nothing changed
    };

    explicit TImportActions(TAppSession &Session);

    // The state the dialog opens with for the current group: the target as the store has it, and the
    // program's phone code selected.
    std::unique_ptr<TImportDialogState> NewDialogState() const;
    // The dialog closed, whichever way: its phone code becomes the program's and is written into the settings.
    void KeepPhoneCode(const TImportDialogState &State);
    // After "ОК". The temporary file of a workbook is deleted on every path.
    TOutcome Import(TImportDialogState &State);

    // The progress window appears only for an import that has run this long.
    static constexpr int ProgressDelayMs = 1000;
    void SetProgressDelay(int Milliseconds) { FProgressDelayMs = Milliseconds; }
    // The last import's result (tests).
    const TImportResult &LastResult() const { return FLastResult; }

private:
    TAppSession &FSession;
    int FProgressDelayMs = ProgressDelayMs;
    TImportResult FLastResult;
};

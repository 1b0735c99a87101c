/*
 * Models the contact-import dialog as plain state and runs the import it requests.
 * TImportDialogState holds the target, the loaded phone list and the user's choices. From these it
 * derives the texts, the enabled controls, the preview and the TImportRequest. It also owns the
 * temporary text file produced when a workbook is converted. TImportActions builds that state from
 * the current group and writes back the phone code. It then runs ImportFile, either under the
 * progress host with a stop flag or directly, and maps the result to an outcome.
 */
#include "app/ImportActions.h"

#include "app/AppSession.h"
#include "core/Exception.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/Interaction.h"
#include "core/OnExit.h"
#include "core/Platform.h"
#include "core/SettingsKeys.h"
#include "runs/ProgressHost.h"
#include "runs/RunTexts.h"
#include "store/CountryCodes.h"
#include "store/DatabaseError.h"
#include "store/Spreadsheet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

// The country items are initialised in the list before the body runs, and SetPhoneCode looks up
// its item among them.
TImportDialogState::TImportDialogState(TTarget Target, const QString &PhoneCode)
    : FTarget(Target)
    , FCountryItems(CountryCodeItems())
{
    SetPhoneCode(PhoneCode);
}

TImportDialogState::~TImportDialogState()
{
    DeleteTempFile();
}

QString TImportDialogState::Title()
{
    return Translate("Импорт контактов");
}

QString TImportDialogState::Heading() const
{
    return FTarget.IsBlackList ? Translate("Импорт черного списка контактов") : Translate("Импорт списка контактов");
}

QString TImportDialogState::Description() const
{
    if (!FLoaded)
        return Translate("Выберите CSV файл или файл Excel для импорта.");
    return FTarget.IsBlackList ? Translate("Если первая строка файла содержит названия колонок, отметьте "
                                           "соответствующий флажок. Затем выберите колонки с телефоном и причиной "
                                           "(если есть).")
                               : Translate("Если первая строка файла содержит названия колонок, отметьте "
                                           "соответствующий флажок. Затем выберите колонки с телефоном и датой "
                                           "рождения (если есть).");
}

QString TImportDialogState::FileDialogTitle()
{
    return Translate("Импорт данных");
}

QStringList TImportDialogState::FileFilters()
{
    return {Translate("Все поддерживаемые файлы (*.csv *.xls *.xlsx *.xlsm *.xlsb)"), Translate("CSV файлы (*.csv)"),
            Translate("Файлы Excel (*.xls *.xlsx *.xlsm *.xlsb)")};
}

bool TImportDialogState::IsSpreadsheetFile(const QString &FileName)
{
    static const QStringList Extensions = {u"xls"_s, u"xlsx"_s, u"xlsm"_s, u"xlsb"_s};
    // The extension is checked first. Otherwise the four leading bytes are compared with the two
    // signatures; a file that cannot be opened counts as text.
    if (Extensions.contains(QFileInfo(FileName).suffix(), Qt::CaseInsensitive))
        return true;
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Start = File.read(4);
    return Start == QByteArrayLiteral("PK\x03\x04") || Start == QByteArrayLiteral("\xD0\xCF\x11\xE0");
}

QString TImportDialogState::ChooseFile(const QString &FileName)
{
    TPhoneList List;
    QString Converted;
    try {
        if (IsSpreadsheetFile(FileName)) {
            // The converted path is kept in a local until loading succeeds, so a failure can
            // remove the new file without touching the previous one.
            Converted = ConvertSpreadsheet(FileName);
            List.Load(Converted);
        } else {
            List.Load(FileName);
        }
    } catch (const Exception &Error) {
        // EImportError of the reading and the conversion, EInOutError of writing the converted file.
        if (!Converted.isEmpty())
            QFile::remove(Converted);
        return Error.Message();
    }
    // The previous temporary file is deleted only after the new file has loaded; on error the
    // earlier state and its file stay as they were.
    DeleteTempFile();
    FTempFileName = Converted;
    FChosenFileName = FileName;
    FShownFileName = FileName.trimmed();
    FPhoneList = std::move(List);
    FLoaded = true;
    FUseCountryCode = true;
    FHeader = FPhoneList.HeaderGuess();
    FPhoneColumn = FPhoneList.PhoneItemIndex();
    // For the black list the extra choice starts at 0, meaning no reason column. A group starts
    // with the guessed birthday item.
    FExtraItem = FTarget.IsBlackList ? 0 : FPhoneList.BirthdayItemIndex();
    return QString();
}

void TImportDialogState::DeleteTempFile()
{
    if (FTempFileName.isEmpty())
        return;
    QFile::remove(FTempFileName);
    FTempFileName.clear();
}

QString TImportDialogState::PhoneCode() const
{
    return SelectedCountryCode(FCountryItems, FCountryItem);
}

void TImportDialogState::SetPhoneCode(const QString &Code)
{
    // A lookup below zero falls back to the first item, so the index is never negative.
    FCountryItem = std::max(0, FindCountryCodeItem(FCountryItems, Code));
}

void TImportDialogState::SetAppend(bool Append)
{
    // Repeating the same value returns early, so the remembered box value is not overwritten by
    // the forced one.
    if (Append == FAppend)
        return;
    FAppend = Append;
    if (Append) {
        FRememberedKeepDuplicates = FKeepDuplicates;
        // For example, with keep-duplicates ticked and a unique phone index, ticking append sets
        // it to false. Unticking append restores true.
        FKeepDuplicates = !FTarget.IsUniqueExistingPhones;
    } else {
        FKeepDuplicates = FRememberedKeepDuplicates;
    }
}

TImportControls TImportDialogState::Controls() const
{
    TImportControls Controls;
    Controls.BirthdayVisible = !FTarget.IsBlackList;
    // Before a file is loaded every control except the list choice stays off.
    if (!FLoaded)
        return Controls;
    Controls.Header = true;
    Controls.PhoneColumn = true;
    Controls.CountryCode = true;
    Controls.CountryList = FUseCountryCode;
    Controls.ExtraColumn = true;
    Controls.Append = FTarget.CustomersExists;
    Controls.KeepDuplicates = !FAppend;
    Controls.Ok = true;
    return Controls;
}

QList<TPhoneList::TPreviewColumn> TImportDialogState::PreviewColumns() const
{
    return FLoaded ? FPhoneList.PreviewColumns(FHeader) : QList<TPhoneList::TPreviewColumn>();
}

QStringList TImportDialogState::PhoneColumnItems() const
{
    return FLoaded ? FPhoneList.ColumnItems(FHeader) : QStringList();
}

QStringList TImportDialogState::ExtraColumnItems() const
{
    return FLoaded ? FPhoneList.ColumnItemsWithNone(FHeader) : QStringList();
}

QList<QStringList> TImportDialogState::PreviewRows() const
{
    if (!FLoaded)
        return {};
    return FPhoneList.PreviewRows(FHeader, FPhoneColumn, FUseCountryCode ? PhoneCode() : QString());
}

QString TImportDialogState::Validate() const
{
    // The black list passes 0, so a reason choice is never part of this check.
    return FPhoneList.ValidateChoice(FHeader, FPhoneColumn, FTarget.IsBlackList ? 0 : FExtraItem);
}

TImportRequest TImportDialogState::Request() const
{
    TImportRequest Request;
    // A converted workbook is imported from its temporary text file, and a text file is imported
    // from the path chosen.
    Request.FileName = FTempFileName.isEmpty() ? FChosenFileName : FTempFileName;
    Request.Header = FHeader;
    Request.PhoneColumn = FPhoneColumn;
    Request.PhoneCode = FUseCountryCode ? PhoneCode() : QString();
    // The list item is shifted by one into a column index. Item 0 gives -1, meaning none, and item
    // 3 gives file column 2. Only the column matching the target gets it; the other is always -1.
    Request.BirthdayColumn = FTarget.IsBlackList ? -1 : FExtraItem - 1;
    Request.ReasonColumn = FTarget.IsBlackList ? FExtraItem - 1 : -1;
    Request.Append = FAppend;
    Request.KeepDuplicates = FKeepDuplicates;
    return Request;
}

TImportActions::TImportActions(TAppSession &Session)
    : FSession(Session)
{
}

std::unique_ptr<TImportDialogState> TImportActions::NewDialogState() const
{
    TContactGroups &Groups = FSession.Groups();
    TImportDialogState::TTarget Target;
    Target.IsBlackList = Groups.IsBlackListCurrent();
    Target.CustomersExists = TableHasRows(FSession.Database(), Groups.CurrentTableName());
    // Both facts are read from the store when the dialog opens and do not change while it is open.
    Target.IsUniqueExistingPhones = IsPhoneIndexUnique(FSession.Database(), Groups.CurrentTableName());
    return std::make_unique<TImportDialogState>(Target, FSession.State().PhoneCode());
}

void TImportActions::KeepPhoneCode(const TImportDialogState &State)
{
    const QString Code = State.PhoneCode();
    FSession.State().SetPhoneCode(Code);
    TIniFile Ini(GetIniFileName());
    // The code is written to the settings file at once rather than with the next full save.
    Ini.WriteString(SettingsKeys::SectionSettings, SettingsKeys::PhoneCode, Code);
    Ini.UpdateFile();
}

TImportActions::TOutcome TImportActions::Import(TImportDialogState &State)
{
    // The temporary file is deleted on every return, including exceptions that are not caught
    // here.
    const TOnExit DeleteTemp([&State] { State.DeleteTempFile(); });
    TInteraction &Interaction = FSession.Interaction();
    // Cleared first, so an unconfirmed or failed import does not leave the previous result
    // visible.
    FLastResult = {};
    // Any answer other than Yes, including closing the box, counts as not confirmed.
    if (State.NeedsReplaceConfirmation() &&
        Interaction.ShowMessageBox(ReplaceConfirmationText(), Translate("Подтверждение"), TMsgButtons::YesNo,
                                   TMsgIcon::Question) != TMsgResult::Yes)
        return TOutcome::NotConfirmed;

    const TImportRequest Request = State.Request();
    // The flag is atomic because the host's stop callback sets it while the worker reads it
    // through the control.
    std::atomic<bool> Stop = false;
    TImportResult Result;
    const int Delay = FProgressDelayMs;
    const auto Work = [&](TProgressReporter *Progress) {
        // The window shows itself at the first report: a short import never reports and so shows none.
        QElapsedTimer Clock;
        Clock.start();
        bool Shown = false;
        TImportControl Control;
        Control.Stop = &Stop;
        Control.Progress = [&](qint64 Done, qint64 Total) {
            // Reports are ignored until the delay has passed and while the total is unknown. The
            // window is therefore created lazily on the first report that passes.
            if (Progress == nullptr || Clock.elapsed() < Delay || Total <= 0)
                return;
            constexpr int BarSteps = 1000;
            if (!Shown) {
                Progress->ShowProgress(Translate("Импорт контактов из файла..."), TImportDialogState::Title(),
                                       BarSteps);
                Shown = true;
            }
            // The bar is scaled to 1000 steps. For example, 250 of 1000 gives 250, and 3 of 7
            // gives 428 by integer division.
            Progress->StepProgress(RemainingTimeText(Clock.elapsed(), Done, Total), int(Done * BarSteps / Total));
        };
        ImportFile(FSession.Groups(), Request, nullptr, &Result, Control);
    };

    TProgressHost *Host = FSession.RunContext().ProgressHost;
    try {
        std::optional<TProgressHost::TResult> Ran;
        if (Host != nullptr)
            Ran = Host->Run(Work, [&Stop] { Stop = true; });
        // If there is no host, or the host returns no result, the work runs directly on this
        // thread without a progress window.
        if (!Ran)
            Work(nullptr);
    } catch (const EImportError &Error) {
        Interaction.ShowError(Error.Message());
        return TOutcome::Failed;
    } catch (const EDatabaseError &Error) {
        Interaction.ShowError(Error.Message());
        return TOutcome::Failed;
    }
    FLastResult = Result;
    // A stopped import is reported by its outcome only, with no message.
    if (Result.Stopped)
        return TOutcome::Stopped;
    // An unread file gets the busy-file message rather than a report.
    if (!Result.FileRead) {
        Interaction.ShowError(EImportError::FileBusyMessage());
        return TOutcome::Failed;
    }
    if (const QString Report = Result.Report(); !Report.isEmpty())
        Interaction.ShowInformation(Report);
    return TOutcome::Imported;
}

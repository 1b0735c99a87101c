/*
 * Runs the folder-watching page. Start checks the folder, the update status and the login, gives
 * the log file its name, connects the automation's own sender and checks the balance; only then
 * does it lock the page and turn the timer on. Each tick goes through BeginTick, Scan and EndTick.
 * FTimerEnabled and FScanning keep a second scan from starting, and the atomic FStopRequested lets
 * the worker's sending stop between messages. A run that ends by a stop or a file-action error
 * finalizes the connection, unlocks the page and reads the balance again. Every event goes to a
 * list capped at 500 lines, to the observer (or a repaint) and, when a log name is set, to the
 * file.
 */
#include "app/FolderAutomation.h"

#include "app/AppState.h"
#include "app/GatewayLogin.h"
#include "core/Interaction.h"
#include "core/OnExit.h"
#include "core/Platform.h"
#include "core/SettingsKeys.h"
#include "runs/RunTexts.h"
#include "sending/FileSending.h"
#include "sending/Sender.h"
#include "sending/SmsErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The run parameters of the file-driven sending; the page has no settings for them.
constexpr int SendDelay = 0;
constexpr int SendRetryCount = 3;
constexpr int SendRetryDelay = 1;
constexpr int SendError500Severity = -1;

bool FolderExists(const QString &Folder)
{
    // An empty path is refused without touching the file system.
    return !Folder.isEmpty() && QFileInfo(Folder).isDir();
}

// Short date and long time of the regional settings.
QString EventStamp(const QDateTime &Now)
{
    // Uses the default locale's short date.
    return QLocale().toString(Now.date(), QLocale::ShortFormat) + u' ' + LongTimeText(Now.time());
}

} // namespace

TFolderAutomation::TFolderAutomation(TAppState &State)
    : FState(State)
    , FSender(std::make_unique<TSender>(State.Deployment()))
{
}

TFolderAutomation::~TFolderAutomation()
{
    // Finalize errors are swallowed by FinalizeSender, so destruction does not throw them.
    FinalizeSender();
}

QString TFolderAutomation::StepTitle()
{
    return Translate("Автоматизация");
}

QString TFolderAutomation::StepDescription()
{
    return Translate("Сделайте необходимые настройки и нажмите кнопку \"Старт\".") + u"\r\n"_s +
           Translate("Подробности смотрите в справке.");
}

QString TFolderAutomation::LogListTitle()
{
    return Translate("Что сейчас происходит (последние 500 событий):");
}

void TFolderAutomation::PageShown()
{
    FStartEnabled = FolderExists(FState.FolderToMonitor());
    // The move-to folder stays disabled while a run has the inputs locked.
    FMoveToFolderEnabled = FInputsEnabled && FState.FileAction() == SettingsKeys::FileActionMove;
    FStatusText.clear();
}

void TFolderAutomation::FolderToMonitorChanged()
{
    FStartEnabled = FolderExists(FState.FolderToMonitor());
}

void TFolderAutomation::FileActionChanged(int FileAction)
{
    FState.SetFileAction(FileAction);
    // The flag is set from the action the state kept, not from the argument passed in.
    FMoveToFolderEnabled = FState.FileAction() == SettingsKeys::FileActionMove;
}

void TFolderAutomation::Lock()
{
    // Everything except "Стоп" is disabled while a run is on.
    FSwitchTabsEnabled = false;
    FInputsEnabled = false;
    FMoveToFolderEnabled = false;
    FStartEnabled = false;
    FStopEnabled = true;
}

void TFolderAutomation::Unlock()
{
    FSwitchTabsEnabled = true;
    FInputsEnabled = true;
    FMoveToFolderEnabled = FState.FileAction() == SettingsKeys::FileActionMove;
    FStartEnabled = true;
    FStopEnabled = false;
}

void TFolderAutomation::FinalizeSender()
{
    try {
        Sender().Finalize();
    } catch (const Exception &) {
        // Disconnecting at the end of a run has nothing left to report.
    }
}

void TFolderAutomation::LogError(const QString &Message)
{
    // Errors are wrapped by ErrorText and written both to the list and to the log file.
    WriteAutomationEvent(ErrorText(Message), true, true);
}

void TFolderAutomation::Start()
{
    // Each check can end the start before the page is locked, in this order: folder, update check,
    // login.
    if (!FolderExists(FState.FolderToMonitor()))
        return;
    if (!FState.CheckForNewVersion(true))
        return;
    if (!FState.Login().EnsureLoggedIn())
        return;
    Lock();
    FStatusText.clear();
    FAutomatizationLogFileName.clear();
    // Without an existing log folder the name stays empty and events are written to the list only.
    // The name carries the start time to the second.
    if (FolderExists(FState.LogFolder())) {
        FAutomatizationLogFileName =
            QDir(FState.LogFolder())
                .filePath(u"Pelicast"_s + FState.Now().toString(u"_yyyy-MM-dd_hh-mm-ss"_s) + u".log"_s);
    }

    TSender &Sender = *FSender;
    // Written after the name is set, so the run's first event lands in the file.
    WriteAutomationEvent(Translate("Подключение к интернет-шлюзу..."), true, true);
    try {
        Sender.Initialize(FState.GetGatewayProperties());
        WriteAutomationEvent(Translate("Подключение к интернет-шлюзу прошло успешно."), true, true);
    } catch (const Exception &E) {
        LogError(E.Message());
        FStatusText = Translate("Автоматизация закончена");
        Unlock();
        return;
    }
    try {
        // A negative balance (none known) does not stop the start; only an empty account does.
        if (Sender.GetRoubleBalance() == Currency())
            throw ESMSFinalFatalException(Translate("Нулевой баланс\r\nПополните баланс и выполните рассылку."));
    } catch (const Exception &E) {
        LogError(E.Message());
        FStatusText = Translate("Автоматизация закончена");
        // The connection was made, so it is finalized before unlocking.
        FinalizeSender();
        Unlock();
        return;
    }
    WriteAutomationEvent(Translate("Сканер запущен."), true, true);
    FStatusText = Translate("Автоматизация запущена");
    // The timer is turned on only after every step has passed.
    FTimerEnabled = true;
}

void TFolderAutomation::Tick()
{
    const std::optional<TScan> Scanned = BeginTick();
    if (!Scanned)
        return;
    std::exception_ptr Error;
    // Any exception is caught so that EndTick can clear the scan state before it is thrown again.
    try {
        Scan(*Scanned, [this](const QString &Text) { WriteAutomationEvent(Text, true, true); });
    } catch (...) {
        Error = std::current_exception();
    }
    EndTick(Error);
}

std::optional<TFolderAutomation::TScan> TFolderAutomation::BeginTick()
{
    // Returns nothing while the timer is off or a scan is running, so scans never overlap.
    if (!FTimerEnabled || FScanning)
        return std::nullopt;
    // No second scan until this one has ended. "Стоп" stays enabled: it ends the scan after the message in
    // flight.
    FTimerEnabled = false;
    FScanning = true;
    // A request left over from an earlier scan is cleared.
    FStopRequested = false;
    return TScan{FState.FolderToMonitor(),
                 FState.FileAction() == SettingsKeys::FileActionMove ? FState.MoveToFolder() : QString()};
}

void TFolderAutomation::Scan(const TScan &Scan, const std::function<void(const QString &Text)> &Log)
{
    // "Переместить" is a copy and a deletion, "Удалить" a deletion only.
    TFileSendingOptions Options;
    Options.CopyFilesToDirName = Scan.CopyTo;
    Options.DeleteFiles = true;
    Options.SendDelay = SendDelay;
    Options.SendRetryCount = SendRetryCount;
    Options.SendRetryDelay = SendRetryDelay;
    Options.SendError500Severity = SendError500Severity;
    Options.OnWriteToLog = Log;
    // Reads the atomic flag from the worker thread, between messages.
    Options.StopRequested = [this] { return FStopRequested.load(); };
    TFileSender(Sender(), std::move(Options)).SendMessagesFromFiles({Scan.Folder});
}

void TFolderAutomation::EndTick(const std::exception_ptr &Error)
{
    // An EndTick without a matching BeginTick does nothing.
    if (!FScanning)
        return;
    FScanning = false;
    if (Error) {
        try {
            std::rethrow_exception(Error);
        } catch (const EFileActionError &E) {
            // A failed file action ends the whole run instead of going up.
            EndWithFileActionError(E.Message());
            return;
        } catch (...) {
            // The watching goes on (or stops as asked); the error goes to the caller.
            if (FStopRequested)
                CompleteStop();
            else
                FTimerEnabled = true;
            // The timer state has already been set above, so the rethrown error does not stop the
            // watching.
            throw;
        }
    }
    if (FStopRequested)
        CompleteStop();
    else
        FTimerEnabled = true;
}

void TFolderAutomation::EndWithFileActionError(const QString &Message)
{
    // The sending has logged the error already.
    WriteAutomationEvent(Translate("Сканер остановлен"), true, true);
    FStatusText = Translate("Автоматизация закончена");
    // Cleared so that the next run does not start with a stop pending.
    FStopRequested = false;
    FState.Interaction().ShowError(ErrorText(Message));
    // Restore is declared before RefreshBalance, so the balance is read over the run's connection
    // before the lambda finalizes it and unlocks the page at the end of the scope.
    const TOnExit Restore([this] {
        FinalizeSender();
        Unlock();
    });
    RefreshBalance();
}

void TFolderAutomation::Stop()
{
    // During a scan the stop is only requested; the button is disabled so it cannot be pressed
    // again.
    if (FScanning) {
        FStopRequested = true;
        FStopEnabled = false;
        return;
    }
    CompleteStop();
}

void TFolderAutomation::CompleteStop()
{
    FTimerEnabled = false;
    FStopRequested = false;
    WriteAutomationEvent(Translate("Сканер остановлен."), true, true);
    FStatusText = Translate("Автоматизация остановлена");
    const TOnExit Restore([this] {
        FinalizeSender();
        Unlock();
    });
    RefreshBalance();
}

void TFolderAutomation::RefreshBalance()
{
    TSender &Sender = *FSender;
    try {
        const Currency Balance = Sender.GetRoubleBalance();
        FState.SetRoubleBalance(Balance);
        // The tariff is read only for a non-negative balance.
        if (Balance >= Currency())
            FState.SetTariff(Sender.GetTariff());
    } catch (const ESMSOffline &) {
        // Unreachable just now: the header keeps what it showed.
    } catch (const Exception &) {
        // Any other error marks the balance as not available; the display is updated in every
        // case.
        FState.SetRoubleBalance(Currency::NotAvailable());
    }
    FState.UpdateBalanceDisplay();
}

QDateTime TFolderAutomation::Now() const
{
    return FState.Now();
}

void TFolderAutomation::WriteAutomationEvent(const QString &Text, bool ToList, bool ToFile)
{
    WriteAutomationEvent(Text, ToList, ToFile, FState.Now());
}

void TFolderAutomation::WriteAutomationEvent(const QString &Text, bool ToList, bool ToFile, const QDateTime &At)
{
    const QString Line = EventStamp(At) + u": "_s + Text;
    if (ToList) {
        // Trims before appending, so the list never holds more than MaxLogLines entries.
        while (FLogLines.size() >= MaxLogLines)
            FLogLines.removeFirst();
        FLogLines.append(Line);
        // When an observer is set, it is called instead of the view's repaint, which is used only
        // when present.
        if (FEventObserver)
            FEventObserver(Line);
        else if (FState.View().Repaint)
            FState.View().Repaint();
    }
    if (ToFile && !FAutomatizationLogFileName.isEmpty()) {
        // Opened and closed for every event, so that the log can be read while the automation runs.
        QFile File(FAutomatizationLogFileName);
        // A file that cannot be opened is skipped silently.
        if (File.open(QIODevice::WriteOnly | QIODevice::Append)) {
            // Written in the system's encoding, each line ending in CR LF.
            QStringEncoder Encoder(QStringConverter::System);
            File.write(Encoder.encode(Line + u"\r\n"_s));
            File.close();
        }
    }
}

#include "app/FolderAutomation.h"

#include "app/AppState.h"
#include "app/GatewayLogin.h"
#include "core/Interaction.h"
#include "core/OnExit.h"
#include "core/Platform.h"
#include "core/SettingsKeys.h"
#include "runs/RunTexts.h"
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
    return !Folder.isEmpty() && QFileInfo(Folder).isDir();
}

// Short date and long time of the regional settings.
QString EventStamp(const QDateTime &Now)
{
    return QLocale().toString(Now.date(), QLocale::ShortFormat) + u' ' + LongTimeText(Now.time());
}

} // namespace

TFolderAutomation::TFolderAutomation(TAppState &State)
    : FState(State)
{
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
    FMoveToFolderEnabled = FState.FileAction() == SettingsKeys::FileActionMove;
}

void TFolderAutomation::Lock()
{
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
        FState.Sender().Finalize();
    } catch (const Exception &) {
        // Disconnecting at the end of a run has nothing left to report.
    }
}

void TFolderAutomation::LogError(const QString &Message)
{
    WriteAutomationEvent(ErrorText(Message), true, true);
}

void TFolderAutomation::Start()
{
    if (!FolderExists(FState.FolderToMonitor()))
        return;
    if (!FState.CheckForNewVersion(true))
        return;
    if (!FState.Login().EnsureLoggedIn())
        return;
    Lock();
    FStatusText.clear();
    FAutomatizationLogFileName.clear();
    if (FolderExists(FState.LogFolder())) {
        FAutomatizationLogFileName =
            QDir(FState.LogFolder())
                .filePath(u"Pelicast"_s + FState.Now().toString(u"_yyyy-MM-dd_hh-mm-ss"_s) + u".log"_s);
    }

    TSender &Sender = FState.Sender();
    WriteAutomationEvent(Translate("Подключение к интернет-шлюзу") + u"..."_s, true, true);
    try {
        Sender.Initialize(FState.GetGatewayProperties());
        WriteAutomationEvent(Translate("Подключение к интернет-шлюзу прошло успешно") + u"."_s, true, true);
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
        FinalizeSender();
        Unlock();
        return;
    }
    WriteAutomationEvent(Translate("Сканер запущен") + u"."_s, true, true);
    FStatusText = Translate("Автоматизация запущена");
    FTimerEnabled = true;
}

void TFolderAutomation::Tick()
{
    if (!FTimerEnabled)
        return;
    FTimerEnabled = false;
    FStopEnabled = false;
    const QString CopyTo = FState.FileAction() == SettingsKeys::FileActionMove ? FState.MoveToFolder() : QString();
    try {
        FState.Sender().SendMessagesFromFiles(FState.FolderToMonitor(), CopyTo, true, SendDelay, SendRetryCount,
                                              SendRetryDelay, SendError500Severity,
                                              [this](const QString &Text) { WriteAutomationEvent(Text, true, true); });
    } catch (const EFileActionError &E) {
        WriteAutomationEvent(Translate("Сканер остановлен"), true, true);
        FStatusText = Translate("Автоматизация закончена");
        FState.Interaction().ShowError(ErrorText(E.Message()));
        const TOnExit Restore([this] {
            FinalizeSender();
            Unlock();
        });
        RefreshBalance();
        return;
    } catch (...) {
        FTimerEnabled = true;
        FStopEnabled = true;
        throw;
    }
    FTimerEnabled = true;
    FStopEnabled = true;
}

void TFolderAutomation::Stop()
{
    FTimerEnabled = false;
    WriteAutomationEvent(Translate("Сканер остановлен") + u"."_s, true, true);
    FStatusText = Translate("Автоматизация остановлена");
    const TOnExit Restore([this] {
        FinalizeSender();
        Unlock();
    });
    RefreshBalance();
}

void TFolderAutomation::RefreshBalance()
{
    TSender &Sender = FState.Sender();
    try {
        const Currency Balance = Sender.GetRoubleBalance();
        FState.SetRoubleBalance(Balance);
        if (Balance >= Currency())
            FState.SetTariff(Sender.GetTariff());
    } catch (const ESMSOffline &) {
        // Unreachable just now: the header keeps what it showed.
    } catch (const Exception &) {
        FState.SetRoubleBalance(Currency::NotAvailable());
    }
    FState.UpdateBalanceDisplay();
}

void TFolderAutomation::WriteAutomationEvent(const QString &Text, bool ToList, bool ToFile)
{
    const QString Line = EventStamp(FState.Now()) + u": "_s + Text;
    if (ToList) {
        while (FLogLines.size() >= MaxLogLines)
            FLogLines.removeFirst();
        FLogLines.append(Line);
        if (FState.View().Repaint)
            FState.View().Repaint();
    }
    if (ToFile && !FAutomatizationLogFileName.isEmpty()) {
        // Opened and closed for every event, so that the log can be read while the automation runs.
        QFile File(FAutomatizationLogFileName);
        if (File.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QStringEncoder Encoder(QStringConverter::System);
            File.write(Encoder.encode(Line + u"\r\n"_s));
            File.close();
        }
    }
}

#pragma once

#include "app/ContactsActions.h"
#include "app/ImportActions.h"
#include "app/PhoneCleaningActions.h"
#include "ui/StepPage.h"

#include <exception>
#include <functional>

class QAction;
class QMenu;
class QTabBar;
class QToolButton;
class TAppSession;
class TContactGrid;
class TContactGridModel;

// The Contacts page: the toolbar, the grid of the current group and the group tabs below it. It shows what
// the session's groups hold and hands the person's actions to TContactsActions and the engine; after each
// one it reads the groups again (tabs, rows, columns, filter) and tells the window (title, contact count,
// status bar, the steps the black list disables).
//
// Threads: user-interface thread only.
class TContactsPage : public TStepPage
{
public:
    struct TOptions
    {
        // Opens an exported workbook with the desktop's program for it (tests record it instead).
        std::function<void(const QString &FileName)> OpenFile;
        // Asks for the name of a file to export to (Filter as the save dialog takes it, e.g. "CSV файлы
        // (*.csv)"); empty when cancelled. Default: the save dialog "Экспорт данных".
        std::function<QString(const QString &Filter, const QString &DefaultName)> AskSaveFileName;
    };

    TContactsPage(TAppSession &Session, TOptions Options, QWidget *Parent = nullptr);
    ~TContactsPage() override;

    QString HeaderTitle() const override;
    QString HeaderDescription() const override;
    void PageShown() override;
    bool PageLeaving() override;

    // The session has started: the tabs, the filter menu and the rows are shown.
    void SessionStarted();
    // Everything read again from the session (after a work, a password change, an import).
    void Refresh();
    // A long work runs on the store: the grid reads nothing until it has ended.
    void FreezeGrid(bool Frozen);
    // Told after anything the window shows of this page changed (group, count, filter).
    void SetStateChangedHandler(std::function<void()> Handler) { FStateChanged = std::move(Handler); }

    // Writes the grid's pending edit through the grid (its error is shown); false when it could not be.
    bool PostPendingEdit();

    // The toolbar's and menus' actions.
    void AppendRow();
    void DeleteRow();
    void DeleteMany();
    void SetFilter();
    void ChooseColumns();
    // "Импорт...": the import dialog, then the import into the current group.
    void ImportContacts();
    void ExportToCsv();
    void ExportToSpreadsheet();
    void ChangeEncryption();
    // "Чистка...": the phone numbers of the current group cleaned.
    void ConvertPhones();
    void UpdateStatus();
    void AddToBlackList();
    // "Отправить СМС..." for the grid's current contact.
    void SendSms();
    void AddGroup();
    void RenameGroup();
    void DeleteGroup();

    TContactsActions &Actions() { return FActions; }
    TImportActions &ImportActions() { return FImportActions; }
    TPhoneCleaningActions &PhoneCleaning() { return FPhoneCleaning; }
    TContactGrid *Grid() const { return FGrid; }
    TContactGridModel *GridModel() const { return FModel; }
    QTabBar *Tabs() const { return FTabs; }
    // The menus as the person would open them now (built on opening).
    QMenu *FilterMenu() const { return FFilterMenu; }
    QMenu *DeleteMenu() const { return FDeleteMenu; }
    QMenu *ExportMenu() const { return FExportMenu; }
    QMenu *TabMenu() const { return FTabMenu; }
    QMenu *GridMenu() const { return FGridMenu; }
    QAction *UpdateStatusAction() const { return FUpdateStatus; }
    void BuildFilterMenu();
    void BuildTabMenu();
    // False when the grid's context menu does not open now (no rows, or a row in edit).
    bool BuildGridMenu();

private:
    void BuildToolbar();
    void ConnectGrid();
    void ShowColumns();
    void ColumnMoved(int Logical, int OldVisual, int NewVisual);
    void TabChanged(int Index);
    void NotifyStateChanged();
    // Runs an action; what it raises is shown to the person (edit errors as information).
    void Guarded(const std::function<void()> &Action);
    void ShowError(const std::exception_ptr &Error);
    // A file name from the save dialog; empty when cancelled.
    QString AskSaveFileName(const QString &Filter, const QString &DefaultName);
    QString SaveFileDialog(const QString &Filter, const QString &DefaultName);
    // The grid's column choice from the column dialog with Title; nullopt when cancelled.
    std::optional<QList<int>> AskColumns(const QString &Title);

    TAppSession &FSession;
    TOptions FOptions;
    TContactsActions FActions;
    TImportActions FImportActions;
    TPhoneCleaningActions FPhoneCleaning;
    TContactGridModel *FModel = nullptr;
    TContactGrid *FGrid = nullptr;
    QTabBar *FTabs = nullptr;
    QToolButton *FDeleteButton = nullptr;
    QMenu *FDeleteMenu = nullptr;
    QMenu *FFilterMenu = nullptr;
    QMenu *FExportMenu = nullptr;
    QMenu *FTabMenu = nullptr;
    QMenu *FGridMenu = nullptr;
    QAction *FUpdateStatus = nullptr;
    QAction *FBlackListItem = nullptr;
    std::function<void()> FStateChanged;
    double FWidthScale = 1.0;
    bool FShowingColumns = false;
    bool FStarted = false;
};

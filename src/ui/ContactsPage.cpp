/*
 * Runs the contacts step page: a toolbar, the contact grid, the group tabs and the context menus
 * of grid and tabs. Nearly every action that changes the group, the filter, the columns or the
 * store first writes the grid's pending edit through PostPendingEdit. Afterwards it calls Refresh,
 * which re-reads the views, the tabs, the model, the column widths and the cursor. Long store work
 * is wrapped in the model's Freeze so that the grid reads nothing meanwhile. Store errors go
 * through Guarded and ShowError, which turn edit and database errors into message boxes. Until
 * SessionStarted sets FStarted, the page is disabled and its actions do nothing.
 */
#include "ui/ContactsPage.h"

#include "app/AppSession.h"
#include "app/DbEncryption.h"
#include "app/StepNavigator.h"
#include "core/Interaction.h"
#include "core/Platform.h"
#include "store/ContactExport.h"
#include "store/GridEditing.h"
#include "ui/BusyCursor.h"
#include "ui/ContactGrid.h"
#include "ui/ContactGridModel.h"
#include "ui/ConvertPhonesDialog.h"
#include "ui/DbSettingsDialog.h"
#include "ui/EditListDialog.h"
#include "ui/FieldSelectionDialog.h"
#include "ui/FilterDialog.h"
#include "ui/ImportDialog.h"
#include "ui/SendMessageDialog.h"
#include "ui/UnexpectedError.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QStandardPaths>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

TContactsPage::TContactsPage(TAppSession &Session, TOptions Options, QWidget *Parent)
    : TStepPage(TStepNavigator::ContactsPage, Parent)
    , FSession(Session)
    , FOptions(std::move(Options))
    , FActions(Session)
    , FImportActions(Session)
    , FPhoneCleaning(Session)
{
    // When the caller gives no opener, an exported file opens with the desktop's default handler.
    if (!FOptions.OpenFile)
        FOptions.OpenFile = [](const QString &FileName) { QDesktopServices::openUrl(QUrl::fromLocalFile(FileName)); };
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(8, 6, 8, 4);
    Layout->setSpacing(4);
    // The toolbar adds itself to this layout before the grid, so it sits above it.
    BuildToolbar();
    FModel = new TContactGridModel(FSession.Groups(), this);
    FGrid = new TContactGrid(*FModel, this);
    // Widths are kept as the layout files have always kept them, for a font whose digits are five pixels
    // wide (a phone fits the default 80); a larger font shows the columns wider in proportion.
    FWidthScale = std::max(1.0, FGrid->fontMetrics().horizontalAdvance(u'0') / 5.0);
    Layout->addWidget(FGrid, 1);
    FTabs = new QTabBar(this);
    FTabs->setShape(QTabBar::RoundedSouth);
    FTabs->setExpanding(false);
    FTabs->setDrawBase(false);
    FTabs->setContextMenuPolicy(Qt::CustomContextMenu);
    Layout->addWidget(FTabs);
    FTabMenu = new QMenu(this);
    FGridMenu = new QMenu(this);
    ConnectGrid();
    connect(FTabs, &QTabBar::currentChanged, this, [this](int Index) { TabChanged(Index); });
    connect(FTabs, &QTabBar::customContextMenuRequested, this, [this](const QPoint &Where) {
        BuildTabMenu();
        FTabMenu->popup(FTabs->mapToGlobal(Where));
    });
    setEnabled(false); // until the session has started
}

TContactsPage::~TContactsPage() = default;

void TContactsPage::BuildToolbar()
{
    auto *Bar = new QToolBar(this);
    Bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Bar->setIconSize(QSize(16, 16));
    layout()->addWidget(Bar);
    const auto Icon = [this](QStyle::StandardPixmap Pixmap) { return style()->standardIcon(Pixmap); };

    QAction *Add = Bar->addAction(Icon(QStyle::SP_FileIcon), Translate("Добавить"));
    Add->setToolTip(Translate("Добавить контакт (Insert)"));
    connect(Add, &QAction::triggered, this, [this] { AppendRow(); });

    FDeleteMenu = new QMenu(this);
    // The menu is rebuilt each time it opens, so its caption follows FActions' current one.
    connect(FDeleteMenu, &QMenu::aboutToShow, this, [this] {
        FDeleteMenu->clear();
        connect(FDeleteMenu->addAction(FActions.DeleteManyCaption()), &QAction::triggered, this,
                [this] { DeleteMany(); });
    });
    QAction *Delete = new QAction(Icon(QStyle::SP_TrashIcon), Translate("Удалить"), this);
    Delete->setToolTip(Translate("Удалить контакт (Delete)"));
    Delete->setMenu(FDeleteMenu);
    connect(Delete, &QAction::triggered, this, [this] { DeleteRow(); });
    Bar->addAction(Delete);
    FDeleteButton = qobject_cast<QToolButton *>(Bar->widgetForAction(Delete));
    // The tool button is set only when the toolbar gives one. In this mode a click deletes one row
    // and the arrow opens the menu.
    if (FDeleteButton != nullptr)
        FDeleteButton->setPopupMode(QToolButton::MenuButtonPopup);
    Bar->addSeparator();

    FFilterMenu = new QMenu(this);
    connect(FFilterMenu, &QMenu::aboutToShow, this, [this] { BuildFilterMenu(); });
    QAction *Filter = new QAction(Icon(QStyle::SP_FileDialogContentsView), Translate("Фильтр..."), this);
    Filter->setMenu(FFilterMenu);
    connect(Filter, &QAction::triggered, this, [this] { SetFilter(); });
    Bar->addAction(Filter);
    if (auto *Button = qobject_cast<QToolButton *>(Bar->widgetForAction(Filter)))
        Button->setPopupMode(QToolButton::MenuButtonPopup);

    QAction *Columns = Bar->addAction(Icon(QStyle::SP_FileDialogDetailedView), Translate("Колонки..."));
    connect(Columns, &QAction::triggered, this, [this] { ChooseColumns(); });

    QAction *Cleaning = Bar->addAction(Icon(QStyle::SP_DialogResetButton), Translate("Чистка..."));
    Cleaning->setToolTip(Translate("Привести номера телефонов группы к международному виду"));
    connect(Cleaning, &QAction::triggered, this, [this] { ConvertPhones(); });

    QAction *Import = Bar->addAction(Icon(QStyle::SP_DialogOpenButton), Translate("Импорт..."));
    Import->setToolTip(Translate("Импортировать контакты из файла CSV или Excel"));
    connect(Import, &QAction::triggered, this, [this] { ImportContacts(); });

    FExportMenu = new QMenu(this);
    connect(FExportMenu, &QMenu::aboutToShow, this, [this] {
        FExportMenu->clear();
        connect(FExportMenu->addAction(FActions.ExportCsvCaption()), &QAction::triggered, this,
                [this] { ExportToCsv(); });
        connect(FExportMenu->addAction(FActions.ExportSpreadsheetCaption()), &QAction::triggered, this,
                [this] { ExportToSpreadsheet(); });
    });
    QAction *Export = new QAction(Icon(QStyle::SP_DialogSaveButton), Translate("Экспорт..."), this);
    Export->setMenu(FExportMenu);
    Bar->addAction(Export);
    // Export has no action of its own, so a click opens its menu at once.
    if (auto *Button = qobject_cast<QToolButton *>(Bar->widgetForAction(Export)))
        Button->setPopupMode(QToolButton::InstantPopup);
    Bar->addSeparator();

    QAction *Encryption = Bar->addAction(Icon(QStyle::SP_DriveHDIcon), Translate("Шифрование..."));
    connect(Encryption, &QAction::triggered, this, [this] { ChangeEncryption(); });
    Bar->addSeparator();

    FUpdateStatus = Bar->addAction(Icon(QStyle::SP_BrowserReload), Translate("Обновить статус"));
    FUpdateStatus->setToolTip(Translate("Узнать, какие сообщения доставлены"));
    connect(FUpdateStatus, &QAction::triggered, this, [this] { UpdateStatus(); });
}

void TContactsPage::ConnectGrid()
{
    // The model's edit errors reach the person through the page's message boxes.
    FModel->SetErrorHandler([this](const std::exception_ptr &Error) { ShowError(Error); });
    TContactGrid::THandlers Handlers;
    Handlers.Insert = [this] { AppendRow(); };
    Handlers.Delete = [this] { DeleteRow(); };
    // Before the session starts this reports false without touching the groups.
    Handlers.BlackList = [this] { return FStarted && FSession.Groups().IsBlackListCurrent(); };
    Handlers.RowsChanged = [this] { NotifyStateChanged(); };
    FGrid->SetHandlers(std::move(Handlers));
    // The contact count follows every row added or removed.
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { NotifyStateChanged(); });
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { NotifyStateChanged(); });
    QHeaderView *Header = FGrid->horizontalHeader();
    connect(Header, &QHeaderView::sectionResized, this, [this](int Logical, int, int Width) {
        TGridColumns &Columns = FSession.Groups().Columns();
        // Widths are stored unscaled and at least 1: 112 pixels at scale 1.4 stores 80. Resizes
        // the page makes itself, while FShowingColumns is set, are not written back.
        if (!FShowingColumns && Width > 0 && Logical < Columns.size())
            Columns[Logical].Width = std::max(1, int(std::lround(Width / FWidthScale)));
    });
    connect(Header, &QHeaderView::sectionMoved, this,
            [this](int Logical, int OldVisual, int NewVisual) { ColumnMoved(Logical, OldVisual, NewVisual); });
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &Where) {
        // A menu appears only when BuildGridMenu allows one: started, rows present and no edit
        // open.
        if (BuildGridMenu())
            FGridMenu->popup(FGrid->viewport()->mapToGlobal(Where));
    });
}

QString TContactsPage::HeaderTitle() const
{
    return TStepNavigator::HeaderTitle(Page(), FStarted && FSession.Groups().IsBlackListCurrent());
}

QString TContactsPage::HeaderDescription() const
{
    return TStepNavigator::HeaderDescription(Page(), FStarted && FSession.Groups().IsBlackListCurrent());
}

void TContactsPage::PageShown()
{
    if (FStarted)
        FGrid->setFocus();
}

bool TContactsPage::PageLeaving()
{
    if (!FStarted)
        return true;
    // Leaving is refused while the pending edit cannot be written.
    if (!PostPendingEdit())
        return false;
    // A layout that fails to save is reported, but leaving still goes ahead.
    Guarded([this] { FSession.Groups().SaveColumnLayout(); });
    return true;
}

void TContactsPage::SessionStarted()
{
    FStarted = true;
    setEnabled(true);
    // The filter menu's data is loaded before the first Refresh.
    FActions.ReloadFilterMenu();
    Refresh();
}

void TContactsPage::Refresh()
{
    if (!FStarted)
        return;
    TContactGroups &Groups = FSession.Groups();
    // Rows other writers (a run, an import, another copy of the program) changed are read again; nothing
    // is read when nothing changed.
    Guarded([&Groups] {
        // Views in edit are not refreshed, so a pending edit is not lost.
        for (TTableView *View : {&Groups.tblCustomersGrid(), &Groups.tblCustomers()})
            if (View->IsOpen() && !View->IsEditing())
                View->Refresh();
    });
    {
        // The tab bar's signals are blocked so that rebuilding it does not call TabChanged and
        // switch groups.
        const QSignalBlocker Blocker(FTabs);
        while (FTabs->count() > 0)
            FTabs->removeTab(0);
        for (const QString &Tab : Groups.Tabs())
            FTabs->addTab(Tab);
        FTabs->setCurrentIndex(Groups.CurrentIndex());
    }
    // The model reload comes before ShowColumns, since the grid's columns follow the model's, and
    // the cursor is placed last.
    FModel->Reload();
    ShowColumns();
    FGrid->ShowViewCursor();
    // Status updates do not apply to the black list.
    FUpdateStatus->setEnabled(!Groups.IsBlackListCurrent());
    NotifyStateChanged();
}

void TContactsPage::FreezeGrid(bool Frozen)
{
    FModel->Freeze(Frozen);
    // Freeze(false) has already reloaded the model; Refresh also re-reads the views, tabs and
    // columns.
    if (!Frozen)
        Refresh();
}

void TContactsPage::ShowColumns()
{
    // The grid's columns are the list's, in its order: widths set, hidden and zero-width ones out of sight.
    FShowingColumns = true;
    const TGridColumns &Columns = FSession.Groups().Columns();
    for (int I = 0; I < Columns.size(); ++I) {
        const bool Hidden = !Columns[I].Visible || Columns[I].Width <= 0;
        FGrid->setColumnHidden(I, Hidden);
        if (!Hidden)
            FGrid->setColumnWidth(I, int(std::lround(Columns[I].Width * FWidthScale)));
    }
    FShowingColumns = false;
}

void TContactsPage::ColumnMoved(int, int, int)
{
    if (FShowingColumns)
        return;
    // The list takes the order shown, so that the layout keeps it; the grid then shows the list as it is.
    QHeaderView *Header = FGrid->horizontalHeader();
    TGridColumns &Columns = FSession.Groups().Columns();
    TGridColumns Reordered;
    // For example, with columns A, B, C and C dragged to the front, visual positions 0, 1, 2 hold
    // logical 2, 0, 1, so the list becomes C, A, B.
    for (int Visual = 0; Visual < Header->count(); ++Visual)
        Reordered.append(Columns.value(Header->logicalIndex(Visual)));
    Columns = Reordered;
    FShowingColumns = true;
    {
        // The sections go back to their logical order, so that the list index and the header index
        // agree again. Blocking the header's signals keeps this from re-entering ColumnMoved.
        const QSignalBlocker Blocker(Header);
        for (int Logical = 0; Logical < Header->count(); ++Logical)
            Header->moveSection(Header->visualIndex(Logical), Logical);
    }
    FShowingColumns = false;
    // The row is taken before ColumnsChanged resets the model and drops the current index. The
    // cursor is shown again only when there was a current row.
    const int Row = FGrid->currentIndex().row();
    FModel->ColumnsChanged();
    ShowColumns();
    Guarded([this] { FSession.Groups().SaveColumnLayout(); });
    if (Row >= 0)
        FGrid->ShowViewCursor();
}

void TContactsPage::NotifyStateChanged()
{
    if (FStateChanged)
        FStateChanged();
}

void TContactsPage::ShowError(const std::exception_ptr &Error)
{
    TInteraction &Interaction = FSession.Interaction();
    try {
        // Rethrowing picks the handler by error type. Edit errors show their own message, database
        // errors go through PostErrorMessage, and anything else goes to the unexpected-error
        // dialog.
        std::rethrow_exception(Error);
    } catch (const EDataEditError &E) {
        Interaction.ShowMessageBox(E.Message(), Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Information);
    } catch (const EDatabaseError &E) {
        Interaction.ShowMessageBox(PostErrorMessage(E), Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Information);
    } catch (...) {
        ShowUnexpectedError(std::current_exception(), window());
    }
}

void TContactsPage::Guarded(const std::function<void()> &Action)
{
    try {
        // An error ends the action, is shown, and the caller carries on as if the action had
        // returned.
        Action();
    } catch (...) {
        ShowError(std::current_exception());
    }
}

bool TContactsPage::PostPendingEdit()
{
    // An open editor's text goes into the row first; when it cannot be stored, nothing is
    // submitted.
    if (!FGrid->CommitOpenEditor())
        return false;
    if (!FModel->IsEditing())
        return true;
    // A false submit leaves the row in edit; the model's handler has already shown the error.
    if (!FModel->submit())
        return false;
    // Writing a new row may move it, so the grid's current cell follows the view's cursor.
    FGrid->ShowViewCursor();
    return true;
}

void TContactsPage::AppendRow()
{
    // Nothing happens while frozen, or when an open editor's text cannot be stored.
    if (!FStarted || FModel->IsFrozen() || !FGrid->CommitOpenEditor())
        return;
    Guarded([this] {
        // Append raises when the pending edit cannot be written, and the error is then shown.
        FModel->Append();
        FGrid->ShowViewCursor();
        FGrid->setFocus();
    });
}

void TContactsPage::DeleteRow()
{
    // Nothing happens on an empty grid.
    if (!FStarted || FModel->IsFrozen() || FModel->rowCount() == 0 || !FGrid->CommitOpenEditor())
        return;
    Guarded([this] {
        FModel->DeleteCurrent();
        FGrid->ShowViewCursor();
    });
}

void TContactsPage::DeleteMany()
{
    if (!FStarted || FModel->rowCount() == 0 || !PostPendingEdit())
        return;
    Guarded([this] {
        bool Deleted = false;
        {
            // The grid reads nothing while the rows go.
            FModel->Freeze(true);
            const TBusyCursor Busy;
            // The model is unfrozen on both paths, and the error goes on to Guarded.
            try {
                Deleted = FActions.DeleteMany();
            } catch (...) {
                FModel->Freeze(false);
                throw;
            }
            FModel->Freeze(false);
        }
        if (Deleted)
            Refresh();
    });
    // This Refresh runs whether or not the deletion raised.
    Refresh();
}

void TContactsPage::BuildFilterMenu()
{
    FFilterMenu->clear();
    const TFilterMenu Menu = FActions.FilterMenu();
    for (const QString &Name : Menu.SavedFilters) {
        // An ampersand is doubled so that Qt shows it instead of taking it as a shortcut marker.
        QAction *Item = FFilterMenu->addAction(QString(Name).replace(u"&"_s, u"&&"_s));
        // The name is captured by value, since the action outlives the loop.
        connect(Item, &QAction::triggered, this, [this, Name] {
            if (PostPendingEdit())
                FActions.ApplySavedFilter(Name);
            // Refresh runs whether or not the edit was written.
            Refresh();
        });
    }
    if (Menu.SavedSeparator())
        FFilterMenu->addSeparator();
    if (Menu.BuiltInsVisible) {
        for (const TBuiltInFilter &Filter : BuiltInFilters()) {
            const int Tag = Filter.Tag;
            connect(FFilterMenu->addAction(Filter.Caption), &QAction::triggered, this, [this, Tag] {
                if (PostPendingEdit())
                    FActions.ApplyBuiltInFilter(Tag);
                Refresh();
            });
        }
        FFilterMenu->addSeparator();
    }
    connect(FFilterMenu->addAction(Translate("Задать фильтр...")), &QAction::triggered, this, [this] { SetFilter(); });
    if (Menu.ResetVisible)
        connect(FFilterMenu->addAction(Translate("Отключить фильтр")), &QAction::triggered, this, [this] {
            if (PostPendingEdit())
                Guarded([this] { FActions.ResetFilter(); });
            Refresh();
        });
    if (Menu.LastSeparator())
        FFilterMenu->addSeparator();
    if (Menu.SaveVisible) {
        QAction *Save = FFilterMenu->addAction(Translate("Сохранить..."));
        Save->setEnabled(Menu.SaveEnabled);
        // Saving a filter changes no rows, so only the state is announced.
        connect(Save, &QAction::triggered, this, [this] {
            Guarded([this] { FActions.SaveCurrentFilter(); });
            NotifyStateChanged();
        });
    }
    if (Menu.EditListVisible)
        connect(FFilterMenu->addAction(Translate("Редактировать список...")), &QAction::triggered, this, [this] {
            // The list starts from the filter names as they are now; renames and deletions run
            // through FActions while the dialog is open.
            TfrmEditList Dialog(
                Translate("Список фильтров:"), FActions.FilterMenu().SavedFilters,
                [this](int Position, const QString &OldName, QString &NewName) {
                    return FActions.RenameSavedFilter(Position, OldName, NewName);
                },
                [this](int Position, const QString &Name) { return FActions.DeleteSavedFilter(Position, Name); },
                window());
            Dialog.exec();
            NotifyStateChanged();
        });
}

void TContactsPage::SetFilter()
{
    if (!FStarted || !PostPendingEdit())
        return;
    const TFilterState &Current = FSession.Groups().Filter();
    TfrmFilter Dialog(
        FActions.FilterFields(), FSession.Groups().IsBlackListCurrent(),
        [this](QString &Name, const QString &Expression, const QString &Words) {
            return FActions.SaveFilter(Name, Expression, Words);
        },
        window());
    // The dialog is pre-filled only when the current filter has words.
    if (!Current.Words().isEmpty()) {
        Dialog.SetFilterName(Current.Name());
        Dialog.SetFilterExpr(Current.Expression());
    }
    if (Dialog.exec() != QDialog::Accepted)
        return;
    {
        const TBusyCursor Busy;
        // The grid reads nothing while the filter is applied.
        FModel->Freeze(true);
        FActions.ApplyFilter(Dialog.FilterName(), Dialog.FilterExpr(), Dialog.FilterHumanExpr());
        FModel->Freeze(false);
    }
    Refresh();
}

std::optional<QList<int>> TContactsPage::AskColumns(const QString &Title)
{
    TfrmFieldSelection Dialog(Title, FSession.Groups().Columns(), window());
    // Returns nullopt when the dialog is cancelled.
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.GetSelectedFields();
}

void TContactsPage::ChooseColumns()
{
    if (!FStarted || !PostPendingEdit())
        return;
    const std::optional<QList<int>> Ticked = AskColumns(TfrmFieldSelection::ColumnsTitle());
    // A cancelled choice, nullopt, is passed on as it is.
    Guarded([this, &Ticked] { FActions.ApplyColumnChoice(Ticked); });
    ShowColumns();
}

QString TContactsPage::AskSaveFileName(const QString &Filter, const QString &DefaultName)
{
    // The caller's own file question, when given, replaces the file dialog.
    return FOptions.AskSaveFileName ? FOptions.AskSaveFileName(Filter, DefaultName)
                                    : SaveFileDialog(Filter, DefaultName);
}

QString TContactsPage::SaveFileDialog(const QString &Filter, const QString &DefaultName)
{
    QFileDialog Dialog(window(), Translate("Экспорт данных"));
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setNameFilter(Filter);
    // The suffix comes from the default name, so a name typed without one gets, for example,
    // ".csv".
    Dialog.setDefaultSuffix(QFileInfo(DefaultName).suffix());
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder is used when it exists; otherwise the home folder is.
    if (Folder.isEmpty() || !QDir(Folder).exists())
        Folder = QDir::homePath();
    Dialog.setDirectory(Folder);
    Dialog.selectFile(DefaultName);
    // A cancelled dialog, or one with nothing selected, gives an empty name, which the callers
    // take as a stop.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return {};
    return Dialog.selectedFiles().constFirst();
}

void TContactsPage::ImportContacts()
{
    if (!FStarted || FModel->IsFrozen() || !PostPendingEdit())
        return;
    Guarded([this] {
        const std::unique_ptr<TImportDialogState> State = FImportActions.NewDialogState();
        TfrmImport Dialog(*State, FSession.Interaction(), window());
        const int Answer = Dialog.exec();
        // The phone code is kept whether or not the import was accepted.
        FImportActions.KeepPhoneCode(*State);
        if (Answer == QDialog::Accepted)
            FImportActions.Import(*State);
    });
    // This Refresh runs after either answer, and after an error.
    Refresh();
}

void TContactsPage::ExportToCsv()
{
    if (!FStarted || !PostPendingEdit())
        return;
    const std::optional<QList<int>> Choice = AskColumns(TfrmFieldSelection::ExportTitle());
    // Cancelling either question stops the export quietly.
    if (!Choice)
        return;
    const QString FileName = AskSaveFileName(Translate("CSV файлы (*.csv)"), u"pelicast.csv"_s);
    if (FileName.isEmpty())
        return;
    const TBusyCursor Busy;
    Guarded([&] {
        ::ExportToCsv(FSession.Groups().tblCustomers(), FSession.Groups().Columns(), *Choice, FileName,
                      FSession.Interaction());
    });
}

void TContactsPage::ExportToSpreadsheet()
{
    if (!FStarted || !PostPendingEdit())
        return;
    const std::optional<QList<int>> Choice = AskColumns(TfrmFieldSelection::ExportTitle());
    if (!Choice)
        return;
    const QString FileName = AskSaveFileName(Translate("Файлы Excel (*.xlsx)"), u"pelicast.xlsx"_s);
    if (FileName.isEmpty())
        return;
    bool Written = false;
    {
        const TBusyCursor Busy;
        try {
            TContactGroups &Groups = FSession.Groups();
            ::ExportToSpreadsheet(Groups.tblCustomers(), Groups.Columns(), *Choice,
                                  Groups.Tabs().value(Groups.CurrentIndex()), FileName);
            Written = true;
        } catch (const EInOutError &Error) {
            FSession.Interaction().ShowError(Error.Message());
        } catch (...) {
            ShowError(std::current_exception());
        }
    }
    // The file is opened only when the export finished.
    if (Written)
        FOptions.OpenFile(FileName);
}

void TContactsPage::ChangeEncryption()
{
    if (!FStarted || !PostPendingEdit())
        return;
    // Returns nothing when the person cancels.
    const std::optional<TDbEncryptionChoice> Choice = TfrmDbSettings::Ask(FSession.Database().HasPassword(), window());
    if (!Choice)
        return;
    std::exception_ptr Error;
    {
        const TBusyCursor Busy;
        FModel->Freeze(true);
        try {
            ::ChangeEncryption(FSession, *Choice);
        } catch (...) {
            Error = std::current_exception();
        }
        // The model is unfrozen whether or not the change raised, since the error is only kept
        // here.
        FModel->Freeze(false);
    }
    // The filter menu's data is loaded again before the views are shown.
    FActions.ReloadFilterMenu();
    Refresh();
    // The error after the views are shown again, as they are now.
    if (Error) {
        try {
            std::rethrow_exception(Error);
        } catch (const EDatabaseError &E) {
            FSession.Interaction().ShowError(E.Message());
        } catch (...) {
            ShowError(std::current_exception());
        }
    }
}

void TContactsPage::ConvertPhones()
{
    if (!FStarted || FModel->IsFrozen() || !FPhoneCleaning.CanConvertPhones() || !PostPendingEdit())
        return;
    Guarded([this] {
        // The conversion is handed the page's Refresh to call, along with the dialog that asks for
        // the choice.
        FPhoneCleaning.ConvertPhones(
            [this](TPhoneCleaningChoice &Choice) { return TfrmConvertPhones::Ask(Choice, window()); },
            [this] { Refresh(); });
    });
    Refresh();
}

void TContactsPage::UpdateStatus()
{
    // Status updates are not offered for the black list.
    if (!FStarted || FSession.Groups().IsBlackListCurrent() || !PostPendingEdit())
        return;
    Guarded([this] { FSession.StatusUpdate().StartStatusUpdate(); });
    Refresh();
}

bool TContactsPage::BuildGridMenu()
{
    // No menu is shown on an empty grid or while a row is in edit.
    if (!FStarted || FModel->rowCount() == 0 || FModel->IsEditing())
        return false;
    FGridMenu->clear();
    // Sending and black-listing are offered only outside the black list.
    if (!FSession.Groups().IsBlackListCurrent()) {
        connect(FGridMenu->addAction(Translate("Отправить СМС...")), &QAction::triggered, this, [this] { SendSms(); });
        connect(FGridMenu->addAction(Translate("Добавить в черный список")), &QAction::triggered, this,
                [this] { AddToBlackList(); });
    }
    connect(FGridMenu->addAction(Translate("Добавить")), &QAction::triggered, this, [this] { AppendRow(); });
    connect(FGridMenu->addAction(Translate("Удалить")), &QAction::triggered, this, [this] { DeleteRow(); });
    return true;
}

void TContactsPage::SendSms()
{
    // Nothing happens while the mailing is processing messages.
    if (!FStarted || FSession.Mailing().ProcessingMessages())
        return;
    bool Sent = false;
    Guarded([this, &Sent] {
        // The contact is the grid view's current row, which the grid keeps on its current row.
        Sent = SendSingleSmsTo(FSession.SingleSms(), FSession.Groups().tblCustomersGrid().CurrentId(), window());
    });
    // Only a sent message changes the rows, so only then is the grid refreshed.
    if (Sent)
        Refresh();
}

void TContactsPage::AddToBlackList()
{
    Guarded([this] { FActions.AddToBlackList(); });
}

void TContactsPage::BuildTabMenu()
{
    FTabMenu->clear();
    const bool BlackList = FStarted && FSession.Groups().IsBlackListCurrent();
    connect(FTabMenu->addAction(Translate("Добавить группу...")), &QAction::triggered, this, [this] { AddGroup(); });
    QAction *Rename = FTabMenu->addAction(Translate("Переименовать..."));
    // The black list cannot be renamed or deleted from here.
    Rename->setEnabled(!BlackList);
    connect(Rename, &QAction::triggered, this, [this] { RenameGroup(); });
    QAction *Delete = FTabMenu->addAction(Translate("Удалить"));
    Delete->setEnabled(!BlackList);
    connect(Delete, &QAction::triggered, this, [this] { DeleteGroup(); });
}

void TContactsPage::AddGroup()
{
    if (!FStarted || !PostPendingEdit())
        return;
    Guarded([this] { FActions.AddGroup(); });
    Refresh();
}

void TContactsPage::RenameGroup()
{
    if (!FStarted)
        return;
    Guarded([this] { FActions.RenameGroup(); });
    Refresh();
}

void TContactsPage::DeleteGroup()
{
    if (!FStarted || !FGrid->CommitOpenEditor())
        return;
    Guarded([this] {
        // The pending edit is dropped rather than written, since its group is about to go.
        FModel->Cancel();
        FActions.DeleteGroup();
    });
    Refresh();
}

void TContactsPage::TabChanged(int Index)
{
    // Selecting the current group does nothing.
    if (!FStarted || Index == FSession.Groups().CurrentIndex())
        return;
    // The edit of the group left is written first; when it cannot be, the tab stays.
    if (PostPendingEdit())
        Guarded([this, Index] { FActions.ChangeGroup(Index); });
    // When the edit could not be written, Refresh puts the tab bar back on the group that is still
    // current.
    Refresh();
}

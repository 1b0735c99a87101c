/*
 * Builds the automation page and keeps its widgets in step with the session's TFolderAutomation.
 * Edits in the folder fields and the file-action box go straight into the session state. Start and
 * Stop go through the TAutomationTicker under the busy cursor. Ticker changes, clicks and edits of
 * the watched folder or the file action end in ShowState, which enables the widgets as the
 * automation says and then tells the run-state handler. Log lines arrive through the automation's
 * event observer and are trimmed to MaxLogLines. The page stays disabled until SessionStarted has
 * loaded the settings.
 */
#include "ui/AutomationPage.h"

#include "app/AppSession.h"
#include "app/AutomationTicker.h"
#include "app/FolderAutomation.h"
#include "app/StepNavigator.h"
#include "core/Platform.h"
#include "core/SettingsKeys.h"
#include "ui/BusyCursor.h"
#include "ui/FolderChooser.h"
#include "ui/UnexpectedError.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TAutomationPage::TAutomationPage(TAppSession &Session, QWidget *Parent)
    : TStepPage(TStepNavigator::AutomationPage, Parent)
    , FSession(Session)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(8, 8, 8, 4);
    Layout->setSpacing(6);

    auto *Fields = new QGridLayout;
    Fields->setHorizontalSpacing(6);
    Fields->setVerticalSpacing(6);
    Fields->setColumnStretch(1, 1);
    // Each folder row is a caption, an edit and a "..." button. The button's lambda captures
    // copies of the just-created label and edit pointers, so the chooser gets that row's caption
    // and writes the chosen folder back into that row's edit.
    const auto AddFolderRow = [this, Fields](int Row, const QString &Caption, QLabel *&Label, QLineEdit *&Edit,
                                             QToolButton *&Button) {
        Label = new QLabel(Caption, this);
        Edit = new QLineEdit(this);
        Label->setBuddy(Edit);
        Button = new QToolButton(this);
        Button->setText(u"..."_s);
        Button->setToolTip(Translate("Выбрать папку"));
        Fields->addWidget(Label, Row, 0);
        Fields->addWidget(Edit, Row, 1);
        Fields->addWidget(Button, Row, 2);
        QLabel *ForChooser = Label;
        QLineEdit *Field = Edit;
        connect(Button, &QToolButton::clicked, this, [this, ForChooser, Field] { ChooseFolder(ForChooser, Field); });
    };
    AddFolderRow(0, Translate("Следить за папкой:"), lblAutomatizationFolderToMonitor, edAutomatizationFolderToMonitor,
                 btnAutomatizationFolderToMonitor);
    lblAutomatizationFileAction = new QLabel(Translate("После рассылки:"), this);
    cmbAutomatizationFileAction = new QComboBox(this);
    // Index 0 deletes the file and index 1 moves it; SessionStarted maps the stored action onto
    // the same two indexes.
    cmbAutomatizationFileAction->addItems({Translate("Удалить файл"), Translate("Переместить файл в другую папку")});
    lblAutomatizationFileAction->setBuddy(cmbAutomatizationFileAction);
    Fields->addWidget(lblAutomatizationFileAction, 1, 0);
    Fields->addWidget(cmbAutomatizationFileAction, 1, 1, Qt::AlignLeft);
    AddFolderRow(2, Translate("Перемещать файлы в папку:"), lblAutomatizationMoveToFolder, edAutomatizationMoveToFolder,
                 btnAutomatizationMoveToFolder);
    AddFolderRow(3, Translate("Сохранять лог-файл в папку:"), lblAutomatizationLogFolder, edAutomatizationLogFolder,
                 btnAutomatizationLogFolder);
    Layout->addLayout(Fields);

    auto *Buttons = new QHBoxLayout;
    btnAutomatizationStart = new QPushButton(Translate("Старт"), this);
    btnAutomatizationStop = new QPushButton(Translate("Стоп"), this);
    btnAutomatizationStart->setToolTip(Translate("Отправлять сообщения из файлов папки каждую секунду"));
    btnAutomatizationStop->setToolTip(Translate("Остановить после сообщения, которое отправляется сейчас"));
    Buttons->addWidget(btnAutomatizationStart);
    Buttons->addWidget(btnAutomatizationStop);
    Buttons->addStretch(1);
    Layout->addSpacing(2);
    Layout->addLayout(Buttons);
    Layout->addSpacing(4);

    lblAutomatizationLog = new QLabel(TFolderAutomation::LogListTitle(), this);
    lbAutomatizationLog = new QListWidget(this);
    lbAutomatizationLog->setUniformItemSizes(true);
    lbAutomatizationLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblAutomatizationLog->setBuddy(lbAutomatizationLog);
    Layout->addWidget(lblAutomatizationLog);
    Layout->addWidget(lbAutomatizationLog, 1);
    // The list follows the newest event unless the person has scrolled up to read. The list lays its items
    // out later, so the end is kept when its range grows rather than right after an item is added.
    QScrollBar *Bar = lbAutomatizationLog->verticalScrollBar();
    // FFollowLog is true only while the bar sits at its maximum. Scrolling up stops the following,
    // and scrolling back to the end resumes it.
    connect(Bar, &QScrollBar::valueChanged, this, [this, Bar](int Value) { FFollowLog = Value == Bar->maximum(); });
    connect(Bar, &QScrollBar::rangeChanged, this, [this, Bar](int, int Maximum) {
        if (FFollowLog)
            Bar->setValue(Maximum);
    });

    // The ticker's changes redraw the page through ShowState, and an exception from a run is shown
    // in the error box of this window.
    FTicker = new TAutomationTicker(Automation(), this);
    FTicker->SetChangedHandler([this] { ShowState(); });
    FTicker->SetErrorHandler([this](const std::exception_ptr &Error) { ShowUnexpectedError(Error, window()); });
    Automation().SetEventObserver([this](const QString &Line) { AddEvent(Line); });

    // A new watched folder is written to the state and also reported to the automation before the
    // buttons are redrawn.
    connect(edAutomatizationFolderToMonitor, &QLineEdit::textChanged, this, [this](const QString &Text) {
        FSession.State().SetFolderToMonitor(Text);
        Automation().FolderToMonitorChanged();
        ShowState();
    });
    connect(edAutomatizationMoveToFolder, &QLineEdit::textChanged, this,
            [this](const QString &Text) { FSession.State().SetMoveToFolder(Text); });
    connect(edAutomatizationLogFolder, &QLineEdit::textChanged, this,
            [this](const QString &Text) { FSession.State().SetLogFolder(Text); });
    // While SessionStarted loads the saved action, or while the box has no current item (-1), the
    // change is not a choice by the person and is not passed on.
    connect(cmbAutomatizationFileAction, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (FLoading || Index < 0)
            return;
        Automation().FileActionChanged(Index);
        ShowState();
    });
    connect(btnAutomatizationStart, &QPushButton::clicked, this, [this] { StartClick(); });
    connect(btnAutomatizationStop, &QPushButton::clicked, this, [this] { StopClick(); });
    ShowState();
    setEnabled(false); // until the session has started
}

TAutomationPage::~TAutomationPage()
{
    // A scan still running ends before the widgets go; its last events no longer come here.
    Automation().SetEventObserver({});
    delete FTicker;
}

TFolderAutomation &TAutomationPage::Automation() const
{
    return FSession.Automation();
}

void TAutomationPage::SessionStarted()
{
    const TAppState &State = FSession.State();
    {
        // The blocker and FLoading keep the loaded value from counting as a change. A stored move
        // action selects index 1; any other value selects index 0.
        const QSignalBlocker Blocker(cmbAutomatizationFileAction);
        FLoading = true;
        cmbAutomatizationFileAction->setCurrentIndex(State.FileAction() == SettingsKeys::FileActionMove ? 1 : 0);
        FLoading = false;
    }
    // All three folders are read before any setText. Each setText fires textChanged, whose handler
    // writes back into the state and, for the watched folder, notifies the automation.
    const QString Folder = State.FolderToMonitor();
    const QString MoveTo = State.MoveToFolder();
    const QString Logs = State.LogFolder();
    edAutomatizationFolderToMonitor->setText(Folder);
    edAutomatizationMoveToFolder->setText(MoveTo);
    edAutomatizationLogFolder->setText(Logs);
    // The list is replaced by the lines the automation already holds, so a restarted session shows
    // no stale entries.
    lbAutomatizationLog->clear();
    lbAutomatizationLog->addItems(Automation().LogLines());
    setEnabled(true);
    // Only an idle automation is told the page is shown; a run in progress is left as it is.
    if (!Running())
        Automation().PageShown();
    ShowState();
}

void TAutomationPage::PageShown()
{
    if (!Running())
        Automation().PageShown();
    ShowState();
}

bool TAutomationPage::Running() const
{
    return Automation().Running();
}

bool TAutomationPage::Scanning() const
{
    return Automation().Scanning();
}

QString TAutomationPage::StatusText() const
{
    return Automation().StatusText();
}

void TAutomationPage::StartClick()
{
    // The method is public, so a call while the button is disabled does nothing.
    if (!btnAutomatizationStart->isEnabled())
        return;
    // An exception from starting goes to the error box instead of out of the click. The busy
    // cursor is restored as the block ends, and ShowState runs either way.
    try {
        const TBusyCursor Busy;
        FTicker->Start();
    } catch (...) {
        ShowUnexpectedError(std::current_exception(), window());
    }
    ShowState();
}

void TAutomationPage::StopClick()
{
    if (!btnAutomatizationStop->isEnabled())
        return;
    try {
        const TBusyCursor Busy;
        FTicker->Stop();
    } catch (...) {
        ShowUnexpectedError(std::current_exception(), window());
    }
    ShowState();
}

void TAutomationPage::StopForClosing()
{
    // Nothing is done when no run is going or a stop is already pending, so a second close does
    // not repeat Stop.
    if (Running() && !Automation().StopRequested())
        StopClick();
}

void TAutomationPage::ChooseFolder(QLabel *Label, QLineEdit *Edit)
{
    QString Folder = Edit->text();
    // The field changes only when the chooser returns true; a cancelled choice keeps the typed
    // text.
    if (SelectFolder(window(), Label->text(), Folder))
        Edit->setText(Folder);
}

void TAutomationPage::AddEvent(const QString &Line)
{
    lbAutomatizationLog->addItem(Line);
    // The oldest line goes first. With the limit at 500, the 501st event removes item 0, so the
    // list keeps the newest 500.
    while (lbAutomatizationLog->count() > TFolderAutomation::MaxLogLines)
        delete lbAutomatizationLog->takeItem(0);
}

void TAutomationPage::ShowState()
{
    const TFolderAutomation &Run = Automation();
    // The watched folder, the file action and the log folder share the InputsEnabled switch; the
    // move-to folder and its button follow MoveToFolderEnabled alone.
    for (QWidget *Input : std::initializer_list<QWidget *>{
             edAutomatizationFolderToMonitor, btnAutomatizationFolderToMonitor, cmbAutomatizationFileAction,
             edAutomatizationLogFolder, btnAutomatizationLogFolder})
        Input->setEnabled(Run.InputsEnabled());
    edAutomatizationMoveToFolder->setEnabled(Run.MoveToFolderEnabled());
    btnAutomatizationMoveToFolder->setEnabled(Run.MoveToFolderEnabled());
    btnAutomatizationStart->setEnabled(Run.StartEnabled());
    btnAutomatizationStop->setEnabled(Run.StopEnabled());
    // The handler is told last, once every widget matches the state, so the window reads Running
    // and StatusText after the page is up to date.
    if (FRunStateChanged)
        FRunStateChanged();
}

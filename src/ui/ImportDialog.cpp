/*
 * Builds the import dialog's widgets and keeps them as a view of a TImportDialogState. Every user
 * change goes through OnChange into a setter on the state, and ShowState then redraws all widgets
 * and the preview from the state. FShowing stops the signals raised by that redraw from writing
 * back. LoadFile hands a chosen file to the state and reports its error through the interaction;
 * accept asks the state to validate, and reject has the state delete its temporary file.
 */
#include "ui/ImportDialog.h"

#include "app/ImportActions.h"
#include "core/Interaction.h"
#include "core/Platform.h"
#include "ui/BusyCursor.h"
#include "ui/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TfrmImport::TfrmImport(TImportDialogState &State, TInteraction &Interaction, QWidget *Parent)
    : QDialog(Parent)
    , FState(State)
    , FInteraction(Interaction)
{
    setWindowTitle(TImportDialogState::Title());
    auto *Layout = new QVBoxLayout(this);
    lblDescription = AddDialogHeading(*Layout, this, FState.Heading(), FState.Description());

    auto *FileRow = new QHBoxLayout;
    FileRow->addWidget(new QLabel(Translate("Файл:"), this));
    edFileName = new QLineEdit(this);
    edFileName->setReadOnly(true);
    FileRow->addWidget(edFileName, 1);
    // With auto-default off, Enter in the dialog goes to the Ok button rather than opening the
    // file dialog when this button has focus.
    btnChoose = new QPushButton(Translate("Выбрать..."), this);
    btnChoose->setAutoDefault(false);
    FileRow->addWidget(btnChoose);
    Layout->addLayout(FileRow);

    lvPreview = new QTableWidget(this);
    lvPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPreview->setSelectionMode(QAbstractItemView::NoSelection);
    lvPreview->verticalHeader()->hide();
    lvPreview->verticalHeader()->setDefaultSectionSize(lvPreview->fontMetrics().height() + 6);
    // This leaves room for twelve rows of the default height plus the column header.
    lvPreview->setMinimumHeight(lvPreview->verticalHeader()->defaultSectionSize() * 12 +
                                lvPreview->horizontalHeader()->sizeHint().height());
    Layout->addWidget(lvPreview, 1);

    auto *Form = new QFormLayout;
    Form->setLabelAlignment(Qt::AlignLeft);
    cbHeader = new QCheckBox(this);
    Form->addRow(Translate("Отметьте, если первая строка содержит названия колонок:"), cbHeader);
    cmbPhone = new QComboBox(this);
    cmbPhone->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Form->addRow(Translate("Колонка с номером телефона:"), cmbPhone);
    auto *CountryRow = new QHBoxLayout;
    cbCountryCode = new QCheckBox(this);
    cmbCountryCode = new QComboBox(this);
    CountryRow->addWidget(cbCountryCode);
    CountryRow->addWidget(cmbCountryCode);
    CountryRow->addStretch(1);
    Form->addRow(Translate("Заменить 8 в начале номеров на телефонный код страны:"), CountryRow);
    lblBirthday = new QLabel(Translate("Колонка с датой рождения:"), this);
    cmbBirthday = new QComboBox(this);
    cmbBirthday->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Form->addRow(lblBirthday, cmbBirthday);
    lblReason = new QLabel(Translate("Колонка с причиной:"), this);
    cmbReason = new QComboBox(this);
    cmbReason->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Form->addRow(lblReason, cmbReason);
    cbAppend = new QCheckBox(this);
    Form->addRow(Translate("Добавить импортированные контакты к существующим:"), cbAppend);
    cbKeepDuplicates = new QCheckBox(this);
    Form->addRow(Translate("Не удалять дублирующиеся номера:"), cbKeepDuplicates);
    Layout->addLayout(Form);

    QDialogButtonBox *Buttons = AddOkCancelButtons(*Layout, this);
    btnOk = Buttons->button(QDialogButtonBox::Ok);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnChoose, &QPushButton::clicked, this, [this] { ChooseFile(); });

    // Each choice goes into the state, and the dialog then shows the state again.
    const auto OnChange = [this](auto *Widget, auto Signal, auto Apply) {
        connect(Widget, Signal, this, [this, Apply](auto Value) {
            // ShowState sets checks, indexes and lists, which emit these same signals. Without
            // this guard, each of them would call a setter again and re-enter ShowState.
            if (FShowing)
                return;
            Apply(Value);
            ShowState();
        });
    };
    OnChange(cbHeader, &QCheckBox::toggled, [this](bool On) { FState.SetHeader(On); });
    OnChange(cmbPhone, &QComboBox::currentIndexChanged, [this](int Item) { FState.SetPhoneColumn(Item); });
    OnChange(cbCountryCode, &QCheckBox::toggled, [this](bool On) { FState.SetUseCountryCode(On); });
    OnChange(cmbCountryCode, &QComboBox::currentIndexChanged, [this](int Item) { FState.SetCountryItem(Item); });
    // The birthday and reason lists share the state's one extra-column choice, and ShowState shows
    // only one of the two.
    OnChange(cmbBirthday, &QComboBox::currentIndexChanged, [this](int Item) { FState.SetExtraItem(Item); });
    OnChange(cmbReason, &QComboBox::currentIndexChanged, [this](int Item) { FState.SetExtraItem(Item); });
    OnChange(cbAppend, &QCheckBox::toggled, [this](bool On) { FState.SetAppend(On); });
    OnChange(cbKeepDuplicates, &QCheckBox::toggled, [this](bool On) { FState.SetKeepDuplicates(On); });

    ShowState();
    resize(640, 600);
    btnChoose->setFocus();
}

void TfrmImport::ChooseFile()
{
    QFileDialog Dialog(this, TImportDialogState::FileDialogTitle());
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters(TImportDialogState::FileFilters());
    // A file already chosen is preselected. Otherwise the dialog opens in the documents folder, or
    // in the home folder when there is no documents folder or it does not exist.
    if (!FState.FileName().isEmpty()) {
        Dialog.selectFile(FState.FileName());
    } else {
        QString Folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (Folder.isEmpty() || !QDir(Folder).exists())
            Folder = QDir::homePath();
        Dialog.setDirectory(Folder);
    }
    // Cancelling, or getting no file, leaves the state unchanged.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return;
    LoadFile(Dialog.selectedFiles().constFirst());
}

bool TfrmImport::LoadFile(const QString &FileName)
{
    QString Error;
    {
        // The busy cursor is scoped so that it is restored before any error message is shown.
        const TBusyCursor Busy;
        Error = FState.ChooseFile(FileName);
    }
    if (!Error.isEmpty()) {
        FInteraction.ShowError(Error);
        return false;
    }
    ShowState();
    return true;
}

void TfrmImport::FillList(QComboBox *List, const QStringList &Items, int Selected)
{
    QStringList Current;
    for (int I = 0; I < List->count(); ++I)
        Current.append(List->itemText(I));
    // The list is rebuilt only when its entries differ, so an unchanged list keeps its items.
    // clear emits currentIndexChanged, which FShowing absorbs while ShowState runs.
    if (Current != Items) {
        List->clear();
        List->addItems(Items);
    }
    // An index outside Items, such as -1 for no choice or 5 for a three-entry list, leaves the
    // list with no current entry.
    List->setCurrentIndex(Selected >= 0 && Selected < Items.size() ? Selected : -1);
}

void TfrmImport::ShowState()
{
    FShowing = true;
    // Controls is read once and says which widgets are enabled and which of the birthday and
    // reason lists is shown.
    const TImportControls Controls = FState.Controls();
    lblDescription->setText(FState.Description());
    edFileName->setText(FState.FileName());
    cbHeader->setChecked(FState.Header());
    cbHeader->setEnabled(Controls.Header);
    FillList(cmbPhone, FState.PhoneColumnItems(), FState.PhoneColumn());
    cmbPhone->setEnabled(Controls.PhoneColumn);
    cbCountryCode->setChecked(FState.UseCountryCode());
    cbCountryCode->setEnabled(Controls.CountryCode);
    FillList(cmbCountryCode, FState.CountryItems(), FState.CountryItem());
    cmbCountryCode->setEnabled(Controls.CountryList);
    const QStringList ExtraItems = FState.ExtraColumnItems();
    for (QComboBox *List : {cmbBirthday, cmbReason}) {
        FillList(List, ExtraItems, FState.ExtraItem());
        List->setEnabled(Controls.ExtraColumn);
    }
    lblBirthday->setVisible(Controls.BirthdayVisible);
    cmbBirthday->setVisible(Controls.BirthdayVisible);
    lblReason->setVisible(!Controls.BirthdayVisible);
    cmbReason->setVisible(!Controls.BirthdayVisible);
    cbAppend->setChecked(FState.Append());
    cbAppend->setEnabled(Controls.Append);
    cbKeepDuplicates->setChecked(FState.KeepDuplicates());
    cbKeepDuplicates->setEnabled(Controls.KeepDuplicates);
    btnOk->setEnabled(Controls.Ok);

    const QList<TPhoneList::TPreviewColumn> Columns = FState.PreviewColumns();
    QStringList Captions;
    for (const TPhoneList::TPreviewColumn &Column : Columns)
        Captions.append(Column.Caption);
    lvPreview->setColumnCount(int(Columns.size()));
    lvPreview->setHorizontalHeaderLabels(Captions);
    // Rows are filled before the widths are set, so resizeColumnToContents measures the rows
    // shown.
    ShowPreviewRows();
    // As wide as its caption asks for, and wider where the rows shown need it, up to a limit.
    for (int K = 0; K < Columns.size(); ++K) {
        lvPreview->resizeColumnToContents(K);
        // Worked example: a column asking for 80 px whose rows need 120 gets 120, and one whose
        // rows need 600 gets 400.
        lvPreview->setColumnWidth(K, std::min(std::max(Columns[K].Width, lvPreview->columnWidth(K)), 400));
    }
    // This is cleared only after every widget is set, so all the signals raised above are ignored.
    FShowing = false;
}

void TfrmImport::ShowPreviewRows()
{
    const QList<QStringList> Rows = FState.PreviewRows();
    lvPreview->setRowCount(int(Rows.size()));
    for (int Row = 0; Row < Rows.size(); ++Row)
        for (int K = 0; K < lvPreview->columnCount(); ++K)
            lvPreview->setItem(Row, K, new QTableWidgetItem(Rows[Row].value(K)));
}

void TfrmImport::accept()
{
    // Ok does nothing until a file has been loaded.
    if (!FState.IsLoaded())
        return;
    if (const QString Message = FState.Validate(); !Message.isEmpty()) {
        // A validation message keeps the dialog open so the choices can be corrected.
        FInteraction.ShowMessageBox(Message, Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Information);
        return;
    }
    QDialog::accept();
}

void TfrmImport::reject()
{
    // The temporary file is deleted here on reject; accept does not delete it.
    FState.DeleteTempFile();
    QDialog::reject();
}

/*
 * Builds the phone-cleaning dialog and keeps the rules' state in TPhoneRuleList FRules, which
 * holds the rules, their ticks and the selected line. Each button handler changes FRules first.
 * ShowRules then rebuilds the list widget from it, and UpdateButtons decides what can be pressed.
 * Signals from the list widget flow the other way: the current line and the ticks are written back
 * into FRules. Ask loads a choice with SetChoice, runs the dialog modally and reads the choice
 * back with ReadChoice.
 */
#include "ui/ConvertPhonesDialog.h"

#include "core/Platform.h"
#include "store/CountryCodes.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"
#include "ui/PhoneConversionRuleDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// FCodeItems is filled once, before the combo, so the combo's indexes and PhoneCode/SetPhoneCode's
// lookups refer to the same list.
TfrmConvertPhones::TfrmConvertPhones(QWidget *Parent)
    : QDialog(Parent)
    , FCodeItems(CountryCodeItems())
{
    setWindowTitle(Translate("Чистка номеров"));
    auto *Layout = new QVBoxLayout(this);
    AddDialogHeading(*Layout, this, Translate("Действия при чистке номеров"),
                     Translate("Задайте действия при чистке номеров и определите правила перевода городских номеров в "
                               "федеральные."));

    auto *Cleaning = new QGroupBox(Translate("Чистка номеров"), this);
    auto *CleaningLayout = new QVBoxLayout(Cleaning);
    cbFixChars = new QCheckBox(Translate("Удалить н&еправильные символы из номеров"), Cleaning);
    CleaningLayout->addWidget(cbFixChars);
    auto *CodeRow = new QHBoxLayout;
    cbFixCode = new QCheckBox(Translate("Заменить &8 в начале номеров на телефонный код страны"), Cleaning);
    cmbCode = new QComboBox(Cleaning);
    cmbCode->addItems(FCodeItems);
    CodeRow->addWidget(cbFixCode);
    CodeRow->addWidget(cmbCode);
    CodeRow->addStretch(1);
    CleaningLayout->addLayout(CodeRow);
    Layout->addWidget(Cleaning);

    auto *Conversion = new QGroupBox(Translate("Перевод городских номеров в федеральные"), this);
    auto *ConversionLayout = new QVBoxLayout(Conversion);
    auto *RulesCaption = new QLabel(Translate("&Заменить в начале коротких номеров"), Conversion);
    ConversionLayout->addWidget(RulesCaption);
    auto *RulesRow = new QHBoxLayout;
    lvRules = new QListWidget(Conversion);
    RulesCaption->setBuddy(lvRules);
    RulesRow->addWidget(lvRules, 1);
    auto *Buttons = new QVBoxLayout;
    btnAdd = new QPushButton(Translate("&Добавить..."), Conversion);
    btnEdit = new QPushButton(Translate("&Изменить..."), Conversion);
    btnDelete = new QPushButton(Translate("&Удалить"), Conversion);
    btnUp = new QPushButton(Translate("В&верх"), Conversion);
    btnDown = new QPushButton(Translate("В&низ"), Conversion);
    for (QPushButton *Button : {btnAdd, btnEdit, btnDelete, btnUp, btnDown}) {
        Buttons->addWidget(Button);
        // Enter in the list closes the dialog with "ОК", as everywhere else in it.
        Button->setAutoDefault(false);
    }
    Buttons->addStretch(1);
    RulesRow->addLayout(Buttons);
    ConversionLayout->addLayout(RulesRow, 1);
    Layout->addWidget(Conversion, 1);

    cbRemoveDuplicates =
        new QCheckBox(Translate("Удалить ду&блирующиеся номера, если такие появятся при чистке"), this);
    Layout->addWidget(cbRemoveDuplicates);
    QDialogButtonBox *OkCancel = AddOkCancelButtons(*Layout, this);
    connect(OkCancel, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(OkCancel, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // This is connected before the initial ticks below, so setting cbFixCode, here or in
    // SetChoice, already enables or disables the country list.
    connect(cbFixCode, &QCheckBox::toggled, cmbCode, &QWidget::setEnabled);
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { MoveClick(true); });
    connect(btnDown, &QPushButton::clicked, this, [this] { MoveClick(false); });
    connect(lvRules, &QListWidget::itemDoubleClicked, this, [this] { EditClick(); });
    // The selection in FRules follows the widget's current line. During ShowRules this signal is
    // blocked, so a rebuild cannot overwrite FRules' selection.
    connect(lvRules, &QListWidget::currentRowChanged, this, [this](int Row) {
        FRules.Select(Row);
        UpdateButtons();
    });
    // A clicked tick is stored in FRules by the item's row, which matches the rule's index because
    // ShowRules adds the items in FRules' order.
    connect(lvRules, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *Item) { FRules.SetTicked(lvRules->row(Item), Item->checkState() == Qt::Checked); });

    cbFixChars->setChecked(true);
    cbFixCode->setChecked(true);
    cmbCode->setCurrentIndex(0);
    // The size scales with the font: an average character width of 7 pixels gives 504 by 403.
    const int Width = fontMetrics().averageCharWidth() * 72;
    resize(Width, Width * 4 / 5);
    // With no rules yet this shows an empty list, and UpdateButtons leaves Edit, Delete, Up and
    // Down disabled.
    ShowRules();
}

QString TfrmConvertPhones::PhoneCode() const
{
    return SelectedCountryCode(FCodeItems, cmbCode->currentIndex());
}

void TfrmConvertPhones::SetPhoneCode(const QString &Code)
{
    cmbCode->setCurrentIndex(FindCountryCodeItem(FCodeItems, Code));
}

void TfrmConvertPhones::SetPhoneConversionRules(const QStringList &Rules)
{
    // The same rules are skipped so that the person's ticks and the current line are not reset.
    if (Rules == FRules.Rules())
        return;
    FRules.SetRules(Rules);
    ShowRules();
}

void TfrmConvertPhones::SetChoice(const TPhoneCleaningChoice &Choice)
{
    cbFixChars->setChecked(Choice.FixPhoneChars);
    cbFixCode->setChecked(Choice.FixPhoneCode);
    SetPhoneCode(Choice.PhoneCode);
    SetPhoneConversionRules(Choice.Rules);
    cbRemoveDuplicates->setChecked(Choice.RemoveDuplicates);
}

void TfrmConvertPhones::ReadChoice(TPhoneCleaningChoice &Choice) const
{
    Choice.PhoneCode = PhoneCode();
    Choice.Rules = FRules.Rules();
    Choice.FixPhoneChars = cbFixChars->isChecked();
    Choice.FixPhoneCode = cbFixCode->isChecked();
    Choice.RemoveDuplicates = cbRemoveDuplicates->isChecked();
    // Rules keeps every rule, while OldPhones and NewPhones carry only the ticked ones, as
    // parallel lists from FRules.
    Choice.OldPhones = FRules.TickedPrefixes();
    Choice.NewPhones = FRules.TickedReplacements();
}

bool TfrmConvertPhones::Ask(TPhoneCleaningChoice &Choice, QWidget *Parent)
{
    TfrmConvertPhones Dialog(Parent);
    Dialog.SetChoice(Choice);
    // ReadChoice runs after "Отмена" too, so Choice always receives the dialog's values; only the
    // returned flag tells whether they were accepted.
    const bool Accepted = Dialog.exec() == QDialog::Accepted;
    Dialog.ReadChoice(Choice);
    return Accepted;
}

void TfrmConvertPhones::showEvent(QShowEvent *Event)
{
    // Spontaneous shows come from the window system, such as a restore after minimizing, and they
    // keep the current state. Only the program's own show selects the first rule and re-syncs the
    // country list's enabled state.
    if (!Event->spontaneous()) {
        FRules.Select(0);
        ShowRules();
        cmbCode->setEnabled(cbFixCode->isChecked());
        // When the combo has no current item, it falls back to the first country, provided the
        // list has any.
        if (cmbCode->currentIndex() < 0 && cmbCode->count() > 0)
            cmbCode->setCurrentIndex(0);
    }
    QDialog::showEvent(Event);
}

void TfrmConvertPhones::ShowRules()
{
    {
        // Rebuilding the list moves its current line and its ticks; the rule list keeps its own.
        const QSignalBlocker Blocker(lvRules);
        lvRules->clear();
        const QStringList Texts = FRules.DisplayTexts();
        for (int I = 0; I < Texts.size(); ++I) {
            auto *Item = new QListWidgetItem(Texts[I], lvRules);
            Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
            Item->setCheckState(FRules.IsTicked(I) ? Qt::Checked : Qt::Unchecked);
        }
        // This runs inside the blocker, so moving the current row does not call FRules.Select
        // back. A negative Selected() leaves no row current.
        lvRules->setCurrentRow(int(FRules.Selected()));
    }
    UpdateButtons();
}

void TfrmConvertPhones::UpdateButtons()
{
    // Edit and Delete depend only on the rules not being empty, not on a selection. EditClick
    // therefore checks for a negative index itself.
    const bool HasRules = !FRules.Rules().isEmpty();
    btnEdit->setEnabled(HasRules);
    btnDelete->setEnabled(HasRules);
    btnUp->setEnabled(FRules.CanMoveUp());
    btnDown->setEnabled(FRules.CanMoveDown());
}

void TfrmConvertPhones::ShowDuplicateRuleError()
{
    TMessageBoxes::Show(this, DuplicatePhoneRuleMessage(), Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Error);
}

void TfrmConvertPhones::AddClick()
{
    // An empty string opens the rule dialog blank; nullopt means it was cancelled and nothing
    // changes.
    const std::optional<QString> Rule = TfrmPhoneConversionRule::Edit(QString(), this);
    if (!Rule)
        return;
    // Add refuses a rule whose leading digits are already used. The list is then left as it was
    // and only the error is shown.
    if (!FRules.Add(*Rule)) {
        ShowDuplicateRuleError();
        return;
    }
    ShowRules();
    lvRules->setFocus();
}

void TfrmConvertPhones::EditClick()
{
    const qsizetype Index = FRules.Selected();
    if (Index < 0)
        return;
    // The selected rule's current text is the starting value; Edit below refuses the change when
    // another rule already has its leading digits.
    const std::optional<QString> Rule = TfrmPhoneConversionRule::Edit(FRules.Rules()[Index], this);
    if (!Rule)
        return;
    if (!FRules.Edit(Index, *Rule)) {
        ShowDuplicateRuleError();
        return;
    }
    ShowRules();
}

void TfrmConvertPhones::DeleteClick()
{
    FRules.DeleteSelected();
    ShowRules();
    // Focus returns to the list so the person can go on with the keyboard after the rebuild.
    lvRules->setFocus();
}

void TfrmConvertPhones::MoveClick(bool Up)
{
    if (Up)
        FRules.MoveSelectedUp();
    else
        FRules.MoveSelectedDown();
    // The list is rebuilt from FRules, so the widget shows the new order and the current line
    // FRules keeps.
    ShowRules();
    lvRules->setFocus();
}

/*
 * Edits a contact filter as FilterRowCount rows of field, operator and value, plus an all/any
 * choice and a birthday box hidden for the black list. Each field combo starts with an empty
 * entry, so the combo index minus one is the position in FFields, and -1 means no field.
 * FieldChosen refills a row's operators whenever its field changes. Rows and SetRows convert
 * between the widgets and TFilterRows, and the expression methods pass those through GetExpression
 * and SetExpression. FState is told the expression when the dialog is shown, saved, accepted or
 * rejected, and it holds the filter's name.
 */
#include "ui/FilterDialog.h"

#include "core/Platform.h"
#include "ui/DialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmFilter::TfrmFilter(QList<TFilterField> Fields, bool IsBlackList, TSaveFilter SaveFilter, QWidget *Parent)
    : QDialog(Parent)
    , FFields(std::move(Fields))
    , FIsBlackList(IsBlackList)
    , FSaveFilter(std::move(SaveFilter))
{
    setWindowTitle(Translate("Фильтр контактов"));
    auto *Layout = new QVBoxLayout(this);
    AddDialogHeading(*Layout, this,
                     IsBlackList ? Translate("Фильтр черного списка контактов") : Translate("Фильтр списка контактов"),
                     Translate("Если вы будете часто использовать этот фильтр, то можете его сохранить. Тогда он "
                               "будет доступен из выпадающего меню под кнопкой \"Фильтр\"."));

    auto *Group = new QGroupBox(Translate("Фильтр"), this);
    auto *Grid = new QGridLayout(Group);
    for (int Row = 0; Row < FilterRowCount; ++Row) {
        // Each row owns one field combo, one operator combo and one value field, kept in FRows at
        // the same index as the grid row.
        TRowWidgets &Widgets = FRows[std::size_t(Row)];
        Widgets.cmbField = new QComboBox(Group);
        Widgets.cmbField->addItem(QString());
        for (const TFilterField &Field : FFields)
            Widgets.cmbField->addItem(Field.Caption);
        Widgets.cmbField->setCurrentIndex(0);
        Widgets.cmbField->setMinimumContentsLength(16);
        Widgets.cmbField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Widgets.cmbOper = new QComboBox(Group);
        Widgets.cmbOper->setMinimumContentsLength(14);
        Widgets.cmbOper->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        Widgets.edValue = new QLineEdit(Group);
        Grid->addWidget(Widgets.cmbField, Row, 0);
        Grid->addWidget(Widgets.cmbOper, Row, 1);
        Grid->addWidget(Widgets.edValue, Row, 2);
        // The lambda shifts by one, so picking the empty entry (index 0) reaches FieldChosen as
        // -1.
        connect(Widgets.cmbField, &QComboBox::currentIndexChanged, this,
                [this, Row](int Index) { FieldChosen(Row, Index - 1); });
        // The combo reached index 0 before the connection existed and fired nothing, so the empty,
        // disabled state is applied here by hand.
        FieldChosen(Row, -1);
    }
    Grid->setColumnStretch(0, 3);
    Grid->setColumnStretch(1, 2);
    Grid->setColumnStretch(2, 3);
    Layout->addWidget(Group);

    rbAND = new QRadioButton(Translate("Все условия должны выполняться"), this);
    rbOR = new QRadioButton(Translate("Одно из условий должно выполняться"), this);
    // All conditions is the default; Rows treats anything but a checked OR button as AND.
    rbAND->setChecked(true);
    Layout->addWidget(rbAND);
    Layout->addWidget(rbOR);
    cbHappyBirthday = new QCheckBox(Translate("Поздравить с днем рождения"), this);
    // Hidden for the black list; Rows and SetRows also force it off there, so a stale tick cannot
    // reach the filter.
    cbHappyBirthday->setVisible(!IsBlackList);
    Layout->addWidget(cbHappyBirthday);

    QDialogButtonBox *Buttons = AddOkCancelButtons(*Layout, this);
    // ResetRole keeps Save from accepting or rejecting, and autoDefault off keeps Enter on OK.
    btnSave = Buttons->addButton(Translate("Сохранить..."), QDialogButtonBox::ResetRole);
    btnSave->setAutoDefault(false);
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    setMinimumWidth(640);
}

void TfrmFilter::FieldChosen(int Row, int Field)
{
    const TRowWidgets &Widgets = FRows[std::size_t(Row)];
    // Even choosing the same field again empties the operator list and the value.
    Widgets.cmbOper->clear();
    Widgets.edValue->clear();
    // -1 and any index past FFields both count as no field.
    const bool Chosen = Field >= 0 && Field < FFields.size();
    if (Chosen) {
        // The operator combo's index equals the position in the OperatorsForField list, which is
        // what Rows stores as Operator.
        for (const TFilterOperator &Operator : OperatorsForField(FFields[Field]))
            Widgets.cmbOper->addItem(Operator.Caption);
        Widgets.cmbOper->setCurrentIndex(0);
    }
    Widgets.cmbOper->setEnabled(Chosen);
    Widgets.edValue->setEnabled(Chosen);
}

TFilterRows TfrmFilter::Rows() const
{
    TFilterRows Result;
    for (int Row = 0; Row < FilterRowCount; ++Row) {
        const TRowWidgets &Widgets = FRows[std::size_t(Row)];
        TFilterRow &Target = Result.Rows[std::size_t(Row)];
        // Example: combo index 3 gives field 2. The empty entry gives -1, and a combo with no
        // current item would give -2; the check below turns both into -1.
        Target.Field = Widgets.cmbField->currentIndex() - 1;
        if (Target.Field < 0) {
            Target.Field = -1;
            // A row without a field keeps TFilterRow's defaults for operator and value.
            continue;
        }
        Target.Operator = Widgets.cmbOper->currentIndex();
        Target.Value = Widgets.edValue->text();
    }
    Result.AllConditions = !rbOR->isChecked();
    // The black list never reports the birthday condition, whatever the hidden box holds.
    Result.HappyBirthday = !FIsBlackList && cbHappyBirthday->isChecked();
    return Result;
}

void TfrmFilter::SetRows(const TFilterRows &Rows)
{
    for (int Row = 0; Row < FilterRowCount; ++Row) {
        const TRowWidgets &Widgets = FRows[std::size_t(Row)];
        const TFilterRow &Source = Rows.Rows[std::size_t(Row)];
        // An out-of-range field index in the source clears the row instead of failing.
        const int Field = Source.Field >= 0 && Source.Field < FFields.size() ? Source.Field : -1;
        // The same field again changes nothing in the list: the row is refilled all the same.
        if (Widgets.cmbField->currentIndex() == Field + 1)
            FieldChosen(Row, Field);
        else
            Widgets.cmbField->setCurrentIndex(Field + 1);
        // A cleared row keeps the empty, disabled operator and value that FieldChosen left.
        if (Field < 0)
            continue;
        // An operator index outside the list keeps the first operator that FieldChosen selected.
        if (Source.Operator >= 0 && Source.Operator < Widgets.cmbOper->count())
            Widgets.cmbOper->setCurrentIndex(Source.Operator);
        Widgets.edValue->setText(Source.Value);
    }
    (Rows.AllConditions ? rbAND : rbOR)->setChecked(true);
    // Forced off for the black list, matching Rows.
    cbHappyBirthday->setChecked(!FIsBlackList && Rows.HappyBirthday);
}

QString TfrmFilter::FilterExpr() const
{
    // false gives the expression form; FilterHumanExpr passes true for the words.
    return GetExpression(Rows(), FFields, false);
}

void TfrmFilter::SetFilterExpr(const QString &Expression)
{
    SetRows(SetExpression(Expression, FFields));
}

QString TfrmFilter::FilterHumanExpr() const
{
    return GetExpression(Rows(), FFields, true);
}

void TfrmFilter::showEvent(QShowEvent *Event)
{
    // Only a show requested by the program reports the current expression to FState.
    if (!Event->spontaneous())
        FState.Shown(FilterExpr());
    QDialog::showEvent(Event);
}

void TfrmFilter::SaveClick()
{
    // Both forms and the caller's callback go to FState; the dialog stays open afterwards.
    FState.Save(FilterExpr(), FilterHumanExpr(), FSaveFilter);
}

void TfrmFilter::done(int Result)
{
    // QDialog's accept and reject both end in done, so every close path, including Escape and the
    // window's close button, reaches FState here.
    if (Result == QDialog::Accepted)
        FState.Accepted(FilterExpr());
    else
        FState.Rejected();
    QDialog::done(Result);
}

/*
 * Edits one phone conversion rule: the leading digits to replace, a country code from a list and
 * the new digits. Edit loads the program's code list first, then splits an existing rule into the
 * three fields, runs the dialog modally and joins the fields back with MakePhoneRule. The codes
 * must be set before the rule, because choosing the code searches the items already in the box.
 * The accept override keeps the dialog open until IsCompletePhoneRule accepts both digit fields.
 */
#include "ui/PhoneConversionRuleDialog.h"

#include "core/Platform.h"
#include "store/CountryCodes.h"
#include "store/PhoneCleaning.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TfrmPhoneConversionRule::TfrmPhoneConversionRule(QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(Translate("Правило перевода номеров"));
    auto *Layout = new QVBoxLayout(this);
    auto *Caption = new QLabel(Translate("Заменить в начале коротких номеров"), this);
    Layout->addWidget(Caption);
    auto *Row = new QHBoxLayout;
    // Digits only: anything else typed or pasted is refused by the field.
    auto *Digits = new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), this);
    edOld = new QLineEdit(this);
    edOld->setValidator(Digits);
    Caption->setBuddy(edOld);
    cmbCode = new QComboBox(this);
    edNew = new QLineEdit(this);
    edNew->setValidator(Digits);
    // Room for eight digits plus 12 pixels of margin.
    const int DigitsWidth = fontMetrics().horizontalAdvance(u"00000000"_s) + 12;
    edOld->setMinimumWidth(DigitsWidth);
    edNew->setMinimumWidth(DigitsWidth);
    Row->addWidget(edOld, 1);
    Row->addWidget(new QLabel(Translate("на"), this));
    Row->addWidget(cmbCode);
    Row->addWidget(edNew, 1);
    Layout->addLayout(Row);
    QDialogButtonBox *OkCancel = AddOkCancelButtons(*Layout, this);
    // The buttons call the overridden accept, so the rule is checked before the dialog closes.
    connect(OkCancel, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(OkCancel, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Tab moves left to right: old digits, code, new digits.
    setTabOrder(edOld, cmbCode);
    setTabOrder(cmbCode, edNew);
}

void TfrmPhoneConversionRule::SetPhoneCodes(const QStringList &Items)
{
    // Clearing first makes a repeated call replace the list instead of appending to it.
    cmbCode->clear();
    cmbCode->addItems(Items);
}

QString TfrmPhoneConversionRule::PhoneConversionRule() const
{
    // The code goes in as the whole visible item text of the box; MakePhoneRule receives it as
    // such.
    return MakePhoneRule(edOld->text(), cmbCode->currentText(), edNew->text());
}

void TfrmPhoneConversionRule::SetPhoneConversionRule(const QString &Rule)
{
    const TPhoneRuleParts Parts = SplitPhoneRule(Rule);
    edOld->setText(Parts.OldDigits);
    QStringList Items;
    // The current items are copied so FindRuleCodeItem can look up the rule's code among them.
    for (int I = 0; I < cmbCode->count(); ++I)
        Items.append(cmbCode->itemText(I));
    // With an empty list there is nothing to select, and the selection is left as it is.
    if (!Items.isEmpty())
        cmbCode->setCurrentIndex(FindRuleCodeItem(Items, Parts.Code));
    edNew->setText(Parts.NewDigits);
}

void TfrmPhoneConversionRule::showEvent(QShowEvent *Event)
{
    // Spontaneous shows come from the window system, such as a restore after minimising; only the
    // dialog's own show picks a default code and moves the focus.
    if (!Event->spontaneous()) {
        // A new rule starts on the first code rather than with no selection.
        if (cmbCode->currentIndex() < 0 && cmbCode->count() > 0)
            cmbCode->setCurrentIndex(0);
        edOld->setFocus();
    }
    QDialog::showEvent(Event);
}

void TfrmPhoneConversionRule::accept()
{
    if (IsCompletePhoneRule(edOld->text(), edNew->text())) {
        QDialog::accept();
        return;
    }
    TMessageBoxes::Show(this, InvalidPhoneRuleMessage(), Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Error);
    // The focus goes to the old digits when they are blank and to the new digits otherwise.
    if (edOld->text().trimmed().isEmpty())
        edOld->setFocus();
    else
        edNew->setFocus();
}

std::optional<QString> TfrmPhoneConversionRule::Edit(const QString &Rule, QWidget *Parent)
{
    TfrmPhoneConversionRule Dialog(Parent);
    Dialog.SetPhoneCodes(CountryCodeItems());
    // An empty Rule leaves the fields blank, and showEvent then selects the first code.
    if (!Rule.isEmpty())
        Dialog.SetPhoneConversionRule(Rule);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.PhoneConversionRule();
}

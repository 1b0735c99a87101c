/*
 * Lets the user switch database encryption on or off and type the new password twice. The checkbox
 * starts at the current state, and UpdateEnabled enables both password rows only while it is
 * ticked. accept is overridden so that a message from ValidateDbEncryption is shown and the dialog
 * stays open. Ask runs the dialog modally and returns Choice only after an accepted close.
 */
#include "ui/DbSettingsDialog.h"

#include "core/Platform.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDbSettings::TfrmDbSettings(bool HasPassword, QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(Translate("Шифрование базы данных"));
    auto *Layout = new QVBoxLayout(this);
    AddDialogHeading(*Layout, this, Translate("Шифрование базы данных"),
                     Translate("ВНИМАНИЕ: Обязательно сохраните пароль. В случае утери пароля восстановить базу "
                               "данных будет невозможно."));
    cbDbEncrypt = new QCheckBox(Translate("Шифровать базу данных"), this);
    cbDbEncrypt->setChecked(HasPassword);
    Layout->addWidget(cbDbEncrypt);
    auto *Form = new QFormLayout;
    lblDbPassword1 = new QLabel(Translate("Пароль:"), this);
    edDbPassword1 = new QLineEdit(this);
    lblDbPassword2 = new QLabel(Translate("Пароль еще раз:"), this);
    edDbPassword2 = new QLineEdit(this);
    for (QLineEdit *Field : {edDbPassword1, edDbPassword2})
        Field->setEchoMode(QLineEdit::Password);
    lblDbPassword1->setBuddy(edDbPassword1);
    lblDbPassword2->setBuddy(edDbPassword2);
    Form->addRow(lblDbPassword1, edDbPassword1);
    Form->addRow(lblDbPassword2, edDbPassword2);
    Layout->addLayout(Form);
    QDialogButtonBox *Buttons = AddOkCancelButtons(*Layout, this);
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(Buttons, &QDialogButtonBox::accepted, this, &TfrmDbSettings::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TfrmDbSettings::reject);
    connect(cbDbEncrypt, &QCheckBox::toggled, this, [this](bool Checked) {
        UpdateEnabled();
        if (Checked)
            edDbPassword1->setFocus();
    });
    setMinimumWidth(460);
    // toggled only reports changes, so the starting enabled state of the password rows must be
    // applied explicitly.
    UpdateEnabled();
}

std::optional<TDbEncryptionChoice> TfrmDbSettings::Ask(bool HasPassword, QWidget *Parent)
{
    TfrmDbSettings Dialog(HasPassword, Parent);
    // Cancel, Escape and the window's close button all end here as nullopt.
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.Choice();
}

TDbEncryptionChoice TfrmDbSettings::Choice() const
{
    const bool Encrypt = cbDbEncrypt->isChecked();
    // With the box unticked any typed text is dropped: the result is {false, empty string}.
    return {Encrypt, Encrypt ? edDbPassword1->text() : QString()};
}

void TfrmDbSettings::UpdateEnabled()
{
    const bool On = cbDbEncrypt->isChecked();
    for (QWidget *Widget : {static_cast<QWidget *>(lblDbPassword1), static_cast<QWidget *>(edDbPassword1),
                            static_cast<QWidget *>(lblDbPassword2), static_cast<QWidget *>(edDbPassword2)})
        Widget->setEnabled(On);
}

void TfrmDbSettings::accept()
{
    // The unticked state is validated too, so ValidateDbEncryption alone decides what may pass; a
    // returned message means the input is refused.
    if (const std::optional<QString> Error =
            ValidateDbEncryption(cbDbEncrypt->isChecked(), edDbPassword1->text(), edDbPassword2->text())) {
        TMessageBoxes::Show(this, *Error, Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Error);
        // Focus goes back to the first password field whatever the error, ready for retyping.
        edDbPassword1->setFocus();
        return;
    }
    QDialog::accept();
}

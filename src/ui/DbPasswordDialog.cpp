/*
 * Asks for the password of an encrypted database, or lets the user give that database up for a new
 * one. The constructor builds a heading, a masked password field, OK/Cancel and a "Создать новую"
 * button. That button asks for confirmation and ends exec() with one of two custom result codes.
 * Callback wraps the dialog in a loop: OK gives Retry with the typed text, a confirmed new
 * database gives CreateNew, and AskAgainResult loops to a fresh dialog. Any other close gives
 * Cancel.
 */
#include "ui/DbPasswordDialog.h"

#include "core/Platform.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDbPassword::TfrmDbPassword(QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(Translate("Открытие базы данных"));
    auto *Layout = new QVBoxLayout(this);
    AddDialogHeading(*Layout, this, Translate("Ввод пароля"),
                     Translate("База данных зашифрована. Чтобы ее открыть, требуется ввести пароль, который был "
                               "задан при ее шифровании. Если пароль утерян, то восстановить старую базу данных "
                               "невозможно, но можно создать новую."));
    auto *Form = new QFormLayout;
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    Form->addRow(Translate("Введите пароль:"), edPassword);
    Layout->addLayout(Form);
    QDialogButtonBox *Buttons = AddOkCancelButtons(*Layout, this);
    // ResetRole emits neither accepted nor rejected, so this button's click reaches only
    // CreateNewClick.
    QPushButton *CreateNew = Buttons->addButton(Translate("Создать новую"), QDialogButtonBox::ResetRole);
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(CreateNew, &QPushButton::clicked, this, [this] { CreateNewClick(); });
    setMinimumWidth(480);
    edPassword->setFocus();
}

QString TfrmDbPassword::Password() const
{
    return edPassword->text();
}

QString TfrmDbPassword::CreateNewWarning()
{
    return Translate("Будьте внимательны!\r\nПри создании новой базы все старые данные будут безвозвратно "
                     "утеряны.\r\n\r\nВы действительно хотите создать новую базу данных?");
}

void TfrmDbPassword::CreateNewClick()
{
    // FCreateNew is set before done(), so CreateNewChosen already holds the answer when exec()
    // returns.
    FCreateNew = TMessageBoxes::Show(this, CreateNewWarning(), Translate("Предупреждение"), TMsgButtons::YesNo,
                                     TMsgIcon::Warning) == TMsgResult::Yes;
    // No: the same question again.
    done(FCreateNew ? CreateNewResult : AskAgainResult);
}

TPasswordCallback TfrmDbPassword::Callback(QWidget *Parent)
{
    return [Parent](TPasswordReason) {
        for (;;) {
            // A new dialog on each pass, so after a declined warning the password field starts
            // empty again.
            TfrmDbPassword Dialog(Parent);
            const int Result = Dialog.exec();
            if (Result == QDialog::Accepted)
                return TPasswordAnswer{TPasswordAnswer::Retry, Dialog.Password()};
            if (Result == CreateNewResult)
                return TPasswordAnswer{TPasswordAnswer::CreateNew, QString()};
            // Rejected (Cancel, Escape, the window's close button) and any unknown code end the
            // loop with Cancel; only AskAgainResult goes round again.
            if (Result != AskAgainResult)
                return TPasswordAnswer{TPasswordAnswer::Cancel, QString()};
        }
    };
}

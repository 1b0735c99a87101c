/*
 * Shows the single-SMS dialog pre-filled with a contact's phone and message, and keeps it open
 * until the input passes the single-SMS checks. SendSingleSmsTo drives the order: prepare a draft,
 * run the dialog, and send only when the dialog is accepted.
 */
#include "ui/SendMessageDialog.h"

#include "core/Platform.h"
#include "runs/SingleSms.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmSendMessage::TfrmSendMessage(const QString &Phone, const QString &Text, QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(Translate("Отправка СМС"));
    auto *Layout = new QVBoxLayout(this);
    AddDialogHeading(*Layout, this, Translate("Отправка тестового СМС"),
                     Translate("Введите номер телефона получателя и текст сообщения для отправки СМС."));
    auto *PhoneCaption = new QLabel(Translate("Телефон:"), this);
    Layout->addWidget(PhoneCaption);
    edPhone = new QLineEdit(Phone, this);
    PhoneCaption->setBuddy(edPhone);
    Layout->addWidget(edPhone);
    auto *TextCaption = new QLabel(Translate("Сообщение:"), this);
    Layout->addWidget(TextCaption);
    memText = new QPlainTextEdit(Text, this);
    // Tab moves on to the buttons instead of putting a tab character into the message.
    memText->setTabChangesFocus(true);
    TextCaption->setBuddy(memText);
    // Stretch factor 1 gives the message field all the height the dialog gains when resized.
    Layout->addWidget(memText, 1);
    AddOkCancelButtons(*Layout, this);
    const int Width = fontMetrics().averageCharWidth() * 60;
    // The starting size follows the font: 60 average characters wide and three quarters of that
    // tall, so 7-pixel characters give 420 by 315.
    resize(Width, Width * 3 / 4);
    edPhone->setFocus();
}

QString TfrmSendMessage::Phone() const
{
    return edPhone->text();
}

QString TfrmSendMessage::Text() const
{
    return memText->toPlainText();
}

void TfrmSendMessage::accept()
{
    const TSingleSms::TInputError Error = TSingleSms::CheckSingleSmsInput(Phone(), Text());
    // An empty message means both fields passed, and only then does the base accept close the
    // dialog as Accepted.
    if (Error.Message.isEmpty()) {
        QDialog::accept();
        return;
    }
    TMessageBoxes::Show(this, Error.Message, Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Error);
    // Any field other than the text, the phone included, gets the focus back so the value can be
    // corrected there.
    if (Error.Field == TSingleSms::TField::Text)
        memText->setFocus();
    else
        edPhone->setFocus();
}

bool SendSingleSmsTo(TSingleSms &SingleSms, qint64 ContactId, QWidget *Parent)
{
    const std::optional<TSingleSms::TDraft> Draft = SingleSms.PrepareSingleSms(ContactId);
    // With no draft the dialog is not shown and nothing is sent.
    if (!Draft)
        return false;
    TfrmSendMessage Dialog(Draft->Phone, Draft->Text, Parent);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // The values sent are the dialog's, not the draft's, since either field may have been edited.
    SingleSms.SendSingleSms(Dialog.Phone(), Dialog.Text());
    return true;
}

/*
 * Edits the proxy settings: a use-proxy check box, the address, the login and the password. Edit
 * copies the stored values from the shared ProxySettings object into the dialog. After acceptance
 * it writes all four values back and saves them to the ini file; on cancel it changes nothing.
 * While the box is unchecked, UpdateEnabled greys out the three rows. Typed characters in the
 * address field pass through ProxyKeyAccepted via eventFilter. The overridden accept runs the
 * static Validate and keeps the dialog open on an error, with a message and the focus on the
 * failing field.
 */
#include "ui/ProxySettingsDialog.h"

#include "core/Platform.h"
#include "core/ProxySettings.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmProxySettings::TfrmProxySettings(QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(Translate("Настройки прокси-сервера"));
    auto *Layout = new QVBoxLayout(this);
    AddDialogHeading(*Layout, this, Translate("Настройки прокси-сервера"),
                     Translate("Уточнить настройки прокси-сервера вы можете у системного администратора. "
                               "Прокси-сервер дожен быть задан в формате Адрес:Порт."));
    cbUseProxy = new QCheckBox(Translate("Использовать прокси-сервер"), this);
    Layout->addWidget(cbUseProxy);
    auto *Form = new QFormLayout;
    lblProxy = new QLabel(Translate("Прокси-сервер:"), this);
    edProxy = new QLineEdit(this);
    // The dialog filters the address field's events, so eventFilter sees each key press before the
    // field does.
    edProxy->installEventFilter(this);
    lblProxyUser = new QLabel(Translate("Логин:"), this);
    edProxyUser = new QLineEdit(this);
    lblProxyPassword = new QLabel(Translate("Пароль:"), this);
    edProxyPassword = new QLineEdit(this);
    edProxyPassword->setEchoMode(QLineEdit::Password);
    Form->addRow(lblProxy, edProxy);
    Form->addRow(lblProxyUser, edProxyUser);
    Form->addRow(lblProxyPassword, edProxyPassword);
    Layout->addLayout(Form);
    QDialogButtonBox *Buttons = AddOkCancelButtons(*Layout, this);
    // Wired to the overridden accept so Validate runs before closing.
    connect(Buttons, &QDialogButtonBox::accepted, this, &TfrmProxySettings::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &TfrmProxySettings::reject);
    // The isVisible check keeps SetValues, which runs before the dialog is shown, from moving the
    // focus; a toggle made by the user moves it to the address.
    connect(cbUseProxy, &QCheckBox::toggled, this, [this](bool Checked) {
        UpdateEnabled();
        if (Checked && isVisible())
            edProxy->setFocus();
    });
    setMinimumWidth(460);
    // The box starts unchecked, so the rows start disabled.
    UpdateEnabled();
}

bool TfrmProxySettings::Edit(QWidget *Parent)
{
    // A reference to the shared settings object; it is written only after the dialog is accepted.
    TProxySettings &Settings = ProxySettings();
    TfrmProxySettings Dialog(Parent);
    Dialog.SetValues(Settings.UseProxy(), Settings.StoredProxy(), Settings.StoredProxyUserName(),
                     Settings.StoredProxyPassword());
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // All four values are stored even with the proxy off, so the address and login are kept for
    // the next time it is turned on.
    Settings.SetUseProxy(Dialog.UseProxy());
    Settings.SetProxy(Dialog.Proxy());
    Settings.SetProxyUserName(Dialog.UserName());
    Settings.SetProxyPassword(Dialog.Password());
    Settings.SaveToIniFile();
    return true;
}

void TfrmProxySettings::SetValues(bool UseProxy, const QString &Proxy, const QString &UserName, const QString &Password)
{
    cbUseProxy->setChecked(UseProxy);
    edProxy->setText(Proxy);
    edProxyUser->setText(UserName);
    edProxyPassword->setText(Password);
    // toggled fires only when the checked state changes, so the rows are updated here explicitly
    // to match the loaded value whatever the previous state was.
    UpdateEnabled();
}

bool TfrmProxySettings::UseProxy() const
{
    return cbUseProxy->isChecked();
}

QString TfrmProxySettings::Proxy() const
{
    return edProxy->text();
}

QString TfrmProxySettings::UserName() const
{
    return edProxyUser->text();
}

QString TfrmProxySettings::Password() const
{
    return edProxyPassword->text();
}

void TfrmProxySettings::UpdateEnabled()
{
    const bool On = cbUseProxy->isChecked();
    for (QWidget *Widget : {static_cast<QWidget *>(lblProxy), static_cast<QWidget *>(edProxy),
                            static_cast<QWidget *>(lblProxyUser), static_cast<QWidget *>(edProxyUser),
                            static_cast<QWidget *>(lblProxyPassword), static_cast<QWidget *>(edProxyPassword)})
        Widget->setEnabled(On);
}

bool TfrmProxySettings::ProxyKeyAccepted(const QString &FieldText, QChar Key)
{
    // Backspace is always allowed.
    if (Key == u'\b')
        return true;
    // Only one colon is allowed: in "host:8080" a second ':' is refused.
    if (Key == u':')
        return !FieldText.contains(u':');
    // Besides the colon, only '-', '.', '_', ASCII digits and ASCII letters are allowed; Cyrillic
    // letters or a space are refused.
    const char16_t C = Key.unicode();
    return C == u'-' || C == u'.' || C == u'_' || (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') ||
           (C >= u'a' && C <= u'z');
}

// Returns the message and the field to focus (0 for the address, 2 for the password), or nullopt
// when the proxy is off, in which case nothing is checked, or when the values pass.
std::optional<std::pair<QString, int>> TfrmProxySettings::Validate(bool UseProxy, const QString &Proxy,
                                                                   const QString &UserName, const QString &Password)
{
    if (!UseProxy)
        return std::nullopt;
    // An address of blanks counts as missing.
    if (Proxy.trimmed().isEmpty())
        return std::pair(Translate("Прокси-сервер должен быть задан!"), 0);
    // A password is required only when a non-blank login is given; the password is not trimmed, so
    // a single space counts as given.
    if (!UserName.trimmed().isEmpty() && Password.isEmpty())
        return std::pair(Translate("Пароль должен быть задан!"), 2);
    return std::nullopt;
}

void TfrmProxySettings::accept()
{
    if (const auto Error = Validate(UseProxy(), Proxy(), UserName(), Password())) {
        TMessageBoxes::Show(this, Error->first, Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Error);
        (Error->second == 0 ? edProxy : edProxyPassword)->setFocus();
        return;
    }
    QDialog::accept();
}

bool TfrmProxySettings::eventFilter(QObject *Watched, QEvent *Event)
{
    // Only key presses on the address field are filtered; every other event goes to the base
    // handler unchanged.
    if (Watched == edProxy && Event->type() == QEvent::KeyPress) {
        const auto *Key = static_cast<QKeyEvent *>(Event);
        const QString Text = Key->text();
        // Keys without a character (arrows, Delete, shortcuts) are the field's own business.
        if (Text.size() == 1 && Text.at(0).isPrint() && !ProxyKeyAccepted(edProxy->text(), Text.at(0)))
            return true;
    }
    // Accepted keys and all other events fall through here, so the field handles them as usual.
    return QDialog::eventFilter(Watched, Event);
}

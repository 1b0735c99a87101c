#pragma once

#include <QDialog>

#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;

// "Настройки прокси-сервера": whether a proxy is used, its address as host and port, and optional
// credentials. The address field takes only the characters of a host name and one ":"; "ОК" checks the
// values while the proxy is on.
//
// Threads: user-interface thread only.
class TfrmProxySettings : public QDialog
{
public:
    explicit TfrmProxySettings(QWidget *Parent = nullptr);

    // Shows the dialog on the shared proxy settings; on "ОК" the values are stored and saved at once.
    static bool Edit(QWidget *Parent);

    void SetValues(bool UseProxy, const QString &Proxy, const QString &UserName, const QString &Password);
    bool UseProxy() const;
    QString Proxy() const;
    QString UserName() const;
    QString Password() const;

    // The keys the address field takes: "-", ".", digits, Latin letters, "_", backspace, and ":" while the
    // field holds none.
    static bool ProxyKeyAccepted(const QString &FieldText, QChar Key);
    // The error of the values and the field it concerns (0 proxy, 2 password), nothing when they pass.
    static std::optional<std::pair<QString, int>> Validate(bool UseProxy, const QString &Proxy, const QString &UserName,
                                                           const QString &Password);

    QLineEdit *ProxyField() const { return edProxy; }
    QLineEdit *UserNameField() const { return edProxyUser; }
    QLineEdit *PasswordField() const { return edProxyPassword; }
    QCheckBox *UseProxyBox() const { return cbUseProxy; }

    void accept() override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateEnabled();

    QCheckBox *cbUseProxy = nullptr;
    QLabel *lblProxy = nullptr;
    QLineEdit *edProxy = nullptr;
    QLabel *lblProxyUser = nullptr;
    QLineEdit *edProxyUser = nullptr;
    QLabel *lblProxyPassword = nullptr;
    QLineEdit *edProxyPassword = nullptr;
};

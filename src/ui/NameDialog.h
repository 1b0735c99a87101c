#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

// The name dialog ("Название"): one labelled field holding a proposal; "ОК" works only while the field
// holds more than blanks. The name comes back as typed (blanks included).
//
// Threads: user-interface thread only.
class TfrmName : public QDialog
{
public:
    TfrmName(const QString &Label, const QString &Name, QWidget *Parent = nullptr);

    // Shows the dialog; nullopt when it was cancelled.
    static std::optional<QString> Ask(const QString &Label, const QString &Name, QWidget *Parent);

    QString Name() const;
    QLineEdit *NameField() const { return FName; }
    QPushButton *OkButton() const { return FOk; }

private:
    QLineEdit *FName = nullptr;
    QPushButton *FOk = nullptr;
};

#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QComboBox;
class QLineEdit;

// "Правило перевода номеров": the leading digits of short numbers, "на", a country code and the digits
// that replace them. Both digit fields take only the digits 0-9. "ОК" refuses a rule with either digit field
// blank ("Правило перевода номеров задано неверно!") and puts the focus on that field.
//
// Threads: user-interface thread only.
class TfrmPhoneConversionRule : public QDialog
{
public:
    explicit TfrmPhoneConversionRule(QWidget *Parent = nullptr);

    // The items of the code list, "+7 (Россия)" and so on.
    void SetPhoneCodes(const QStringList &Items);
    // The rule as it is stored: old digits, ";", code, " ", new digits.
    QString PhoneConversionRule() const;
    void SetPhoneConversionRule(const QString &Rule);

    QLineEdit *OldDigitsField() const { return edOld; }
    QComboBox *CodeBox() const { return cmbCode; }
    QLineEdit *NewDigitsField() const { return edNew; }

    // The dialog over Parent with the program's country codes and Rule (empty: a new rule); the rule
    // given, or nullopt when cancelled.
    static std::optional<QString> Edit(const QString &Rule, QWidget *Parent);

    void accept() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QLineEdit *edOld = nullptr;
    QComboBox *cmbCode = nullptr;
    QLineEdit *edNew = nullptr;
};

#pragma once

#include "app/PhoneCleaningActions.h"
#include "store/PhoneCleaning.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

// "Чистка номеров": the two cleaning options (wrong characters, a leading 8 replaced by the country code
// chosen in the list beside it), the conversion rules of short numbers with a tick each, and whether
// numbers that become duplicates are deleted. The rules are added and edited in the rule dialog, deleted
// and moved here; a rule whose leading digits another rule has already is refused ("Замена для заданного
// набора цифр номера уже существует!"). The dialog keeps its own copy of the rules (TPhoneRuleList), which
// the caller reads back however the dialog was closed.
//
// Threads: user-interface thread only.
class TfrmConvertPhones : public QDialog
{
public:
    explicit TfrmConvertPhones(QWidget *Parent = nullptr);

    // The selected country's code (DefaultCountryCode() when it has none); setting it selects the country.
    QString PhoneCode() const;
    void SetPhoneCode(const QString &Code);
    // The rules in their order; setting them (unless they are the same) ticks all and selects the first.
    const QStringList &PhoneConversionRules() const { return FRules.Rules(); }
    void SetPhoneConversionRules(const QStringList &Rules);
    const TPhoneRuleList &RuleList() const { return FRules; }

    // The dialog's values into Choice: the code and the rules always, the options and the ticked rules'
    // prefixes and replacements too.
    void SetChoice(const TPhoneCleaningChoice &Choice);
    void ReadChoice(TPhoneCleaningChoice &Choice) const;
    // Shows the dialog with Choice and writes it back; true after "ОК".
    static bool Ask(TPhoneCleaningChoice &Choice, QWidget *Parent);

    QCheckBox *FixCharsBox() const { return cbFixChars; }
    QCheckBox *FixCodeBox() const { return cbFixCode; }
    QComboBox *CodeBox() const { return cmbCode; }
    QListWidget *RulesList() const { return lvRules; }
    QPushButton *AddButton() const { return btnAdd; }
    QPushButton *EditButton() const { return btnEdit; }
    QPushButton *DeleteButton() const { return btnDelete; }
    QPushButton *UpButton() const { return btnUp; }
    QPushButton *DownButton() const { return btnDown; }
    QCheckBox *RemoveDuplicatesBox() const { return cbRemoveDuplicates; }

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void AddClick();
    void EditClick();
    void DeleteClick();
    void MoveClick(bool Up);
    // The list widget, its ticks and its current line as FRules has them, then the buttons.
    void ShowRules();
    void UpdateButtons();
    void ShowDuplicateRuleError();

    TPhoneRuleList FRules;
    QStringList FCodeItems;
    QCheckBox *cbFixChars = nullptr;
    QCheckBox *cbFixCode = nullptr;
    QComboBox *cmbCode = nullptr;
    QListWidget *lvRules = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnUp = nullptr;
    QPushButton *btnDown = nullptr;
    QCheckBox *cbRemoveDuplicates = nullptr;
};

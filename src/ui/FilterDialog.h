#pragma once

#include "store/FilterDialogState.h"
#include "store/FilterExpression.h"

#include <QDialog>
#include <QList>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Фильтр контактов": up to five conditions (field, operator, value), joined by "all" or "one of",
// optionally with the birthday condition (not for the black list). The rows give the filter's expression
// and words (GetExpression) and are filled from an expression (SetExpression); "Сохранить..." saves them
// under a name through the caller. The name the dialog carries follows TFilterDialogState.
//
// A row's field list starts with an empty line: choosing it clears the row again. Choosing a field fills
// the operators it offers, selects the first and clears the value; without a field the operator and the
// value are empty and disabled. The value is taken as typed, whatever it holds.
//
// Threads: user-interface thread only.
class TfrmFilter : public QDialog
{
public:
    using TSaveFilter = TFilterDialogState::TSaveFilter;

    TfrmFilter(QList<TFilterField> Fields, bool IsBlackList, TSaveFilter SaveFilter, QWidget *Parent = nullptr);

    bool IsBlackList() const { return FIsBlackList; }
    const QList<TFilterField> &Fields() const { return FFields; }

    QString FilterName() const { return FState.Name(); }
    void SetFilterName(const QString &Name) { FState.SetName(Name); }
    // The expression the rows give; writing fills the rows from an expression.
    QString FilterExpr() const;
    void SetFilterExpr(const QString &Expression);
    // The rows' condition in words.
    QString FilterHumanExpr() const;

    TFilterRows Rows() const;
    void SetRows(const TFilterRows &Rows);

    QComboBox *FieldBox(int Row) const { return FRows.at(std::size_t(Row)).cmbField; }
    QComboBox *OperatorBox(int Row) const { return FRows.at(std::size_t(Row)).cmbOper; }
    QLineEdit *ValueField(int Row) const { return FRows.at(std::size_t(Row)).edValue; }
    QRadioButton *AllConditionsButton() const { return rbAND; }
    QRadioButton *AnyConditionButton() const { return rbOR; }
    QCheckBox *HappyBirthdayBox() const { return cbHappyBirthday; }
    QPushButton *SaveButton() const { return btnSave; }

    // "ОК" keeps the name only when the rows still give the expression it belongs to; any other close
    // drops it.
    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    struct TRowWidgets
    {
        QComboBox *cmbField = nullptr;
        QComboBox *cmbOper = nullptr;
        QLineEdit *edValue = nullptr;
    };

    // A field chosen in a row (Field -1: the empty line).
    void FieldChosen(int Row, int Field);
    void SaveClick();

    QList<TFilterField> FFields;
    bool FIsBlackList = false;
    TSaveFilter FSaveFilter;
    TFilterDialogState FState;
    std::array<TRowWidgets, FilterRowCount> FRows;
    QRadioButton *rbAND = nullptr;
    QRadioButton *rbOR = nullptr;
    QCheckBox *cbHappyBirthday = nullptr;
    QPushButton *btnSave = nullptr;
};

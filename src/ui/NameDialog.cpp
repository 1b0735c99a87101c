/*
 * Shows a dialog with one labelled field that starts with a proposed name and OK/Cancel buttons.
 * OK stays enabled only while the trimmed text is non-empty, and this is re-checked on every edit.
 * Ask runs it modally and returns the untrimmed text, or nullopt when it does not end accepted.
 */
#include "ui/NameDialog.h"

#include "core/Platform.h"
#include "ui/DialogParts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmName::TfrmName(const QString &Label, const QString &Name, QWidget *Parent)
    : QDialog(Parent)
{
    setWindowTitle(Translate("Название"));
    auto *Layout = new QVBoxLayout(this);
    auto *Caption = new QLabel(Label, this);
    Layout->addWidget(Caption);
    FName = new QLineEdit(Name, this);
    // Wide enough for about 40 average characters of the dialog's font.
    FName->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    Caption->setBuddy(FName);
    Layout->addWidget(FName);
    QDialogButtonBox *Buttons = AddOkCancelButtons(*Layout, this);
    FOk = Buttons->button(QDialogButtonBox::Ok);
    // Only the enabled state depends on trimming: "  " disables OK, while " a " enables it and
    // comes back from Name with its blanks.
    const auto Check = [this] { FOk->setEnabled(!FName->text().trimmed().isEmpty()); };
    connect(FName, &QLineEdit::textChanged, this, Check);
    // Run once so the starting state matches the proposal; an empty Name opens with OK disabled.
    Check();
    // The proposal is selected so that typing replaces it as a whole.
    FName->selectAll();
    FName->setFocus();
    setSizeGripEnabled(false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString TfrmName::Name() const
{
    return FName->text();
}

std::optional<QString> TfrmName::Ask(const QString &Label, const QString &Name, QWidget *Parent)
{
    TfrmName Dialog(Label, Name, Parent);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.Name();
}

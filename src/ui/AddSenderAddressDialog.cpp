/*
 * Builds the dialog for adding a sender address and keeps it open until its check accepts what was
 * typed. The constructor stacks the heading, the caption, the field and the OK/Cancel buttons in
 * one column at a fixed size. accept runs the check on Address() and either closes the dialog or
 * sends the person back to the field.
 */
#include "ui/AddSenderAddressDialog.h"

#include "app/GatewayLogin.h"
#include "ui/DialogParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmAddSenderAddress::TfrmAddSenderAddress(TCheck Check, QWidget *Parent)
    : QDialog(Parent)
    , FCheck(std::move(Check))
{
    setWindowTitle(TGatewayLogin::AddAddressCaption());
    auto *Layout = new QVBoxLayout(this);
    QLabel *Description =
        AddDialogHeading(*Layout, this, TGatewayLogin::AddAddressCaption(), TGatewayLogin::AddAddressDescription());
    auto *Caption = new QLabel(TGatewayLogin::AddAddressLabel(), this);
    Layout->addWidget(Caption);
    edAddress = new QLineEdit(this);
    Caption->setBuddy(edAddress);
    Layout->addWidget(edAddress);
    AddOkCancelButtons(*Layout, this);
    // Wide enough for the description on three lines or so, whatever the language.
    const int Width = fontMetrics().averageCharWidth() * 56;
    Description->setMinimumWidth(Width);
    setSizeGripEnabled(false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    edAddress->setFocus();
}

QString TfrmAddSenderAddress::Address() const
{
    return edAddress->text();
}

void TfrmAddSenderAddress::accept()
{
    // Without a check, any address is accepted, even an empty one. A refused address keeps the
    // dialog open with the whole text selected, so typing replaces it.
    if (!FCheck || FCheck(Address())) {
        QDialog::accept();
        return;
    }
    edAddress->setFocus();
    edAddress->selectAll();
}

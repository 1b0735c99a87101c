#include "ui/DialogParts.h"

#include "core/Platform.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel *AddDialogHeading(QVBoxLayout &Layout, QWidget *Parent, const QString &Heading, const QString &Text)
{
    auto *Title = new QLabel(Heading, Parent);
    QFont Bold = Title->font();
    Bold.setBold(true);
    Bold.setPointSizeF(Bold.pointSizeF() * 1.15);
    Title->setFont(Bold);
    Layout.addWidget(Title);
    QLabel *Description = nullptr;
    if (!Text.isEmpty()) {
        Description = new QLabel(Text, Parent);
        Description->setWordWrap(true);
        Layout.addWidget(Description);
    }
    Layout.addSpacing(6);
    return Description;
}

QDialogButtonBox *AddOkCancelButtons(QVBoxLayout &Layout, QWidget *Parent)
{
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Parent);
    Buttons->button(QDialogButtonBox::Ok)->setText(Translate("ОК"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(Translate("Отмена"));
    Layout.addStretch(1);
    Layout.addWidget(Buttons);
    return Buttons;
}

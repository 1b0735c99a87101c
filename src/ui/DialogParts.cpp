/*
 * Builds the pieces the program's dialogs share on a vertical layout: a bold, enlarged heading, an
 * optional wrapped description followed by a small gap, and an OK/Cancel button box pushed to the
 * bottom. Callers add their own inputs between the two, so the heading is added first and the
 * buttons last.
 */
#include "ui/DialogParts.h"

#include "core/Platform.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void MakeBold(QWidget *Widget, double Scale)
{
    QFont Bold = Widget->font();
    Bold.setBold(true);
    // A scale of 1.0 leaves the size alone; 1.15 turns a 10-point font into 11.5 points.
    if (Scale != 1.0)
        Bold.setPointSizeF(Bold.pointSizeF() * Scale);
    Widget->setFont(Bold);
}

QLabel *AddHeadingLabel(QVBoxLayout &Layout, QWidget *Parent, const QString &Text)
{
    auto *Heading = new QLabel(Text, Parent);
    MakeBold(Heading, 1.15);
    Heading->setWordWrap(true);
    Layout.addWidget(Heading);
    return Heading;
}

QLabel *AddDialogHeading(QVBoxLayout &Layout, QWidget *Parent, const QString &Heading, const QString &Text)
{
    AddHeadingLabel(Layout, Parent, Heading);
    QLabel *Description = nullptr;
    // An empty text adds no label and returns null, but the spacing below is still added.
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
    // The stretch before the box keeps the buttons at the bottom when the dialog is taller than
    // its contents.
    Layout.addStretch(1);
    Layout.addWidget(Buttons);
    return Buttons;
}

#pragma once

#include <QString>

class QDialogButtonBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// The parts every dialog of the program shares: a bold heading with its description above the inputs,
// and the "ОК"/"Отмена" buttons with the program's captions.
QLabel *AddDialogHeading(QVBoxLayout &Layout, QWidget *Parent, const QString &Heading, const QString &Text);
QDialogButtonBox *AddOkCancelButtons(QVBoxLayout &Layout, QWidget *Parent);

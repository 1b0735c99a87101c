#pragma once

#include <QString>

class QDialogButtonBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// The parts every dialog of the program shares: a bold heading with its description above the inputs,
// and the "ОК"/"Отмена" buttons with the program's captions.
// A label's font in bold, Scale times its size.
void MakeBold(QWidget *Widget, double Scale = 1.0);
// A bold, word-wrapped heading added to Layout.
QLabel *AddHeadingLabel(QVBoxLayout &Layout, QWidget *Parent, const QString &Text);
QLabel *AddDialogHeading(QVBoxLayout &Layout, QWidget *Parent, const QString &Heading, const QString &Text);
QDialogButtonBox *AddOkCancelButtons(QVBoxLayout &Layout, QWidget *Parent);

/*
 * A read-only combo box that runs its refresh callback, when one is set, just before each opening
 * of its list.
 */
#include "ui/SenderAddressCombo.h"

TSenderAddressCombo::TSenderAddressCombo(QWidget *Parent)
    : QComboBox(Parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(11); // the longest alphanumeric address
}

void TSenderAddressCombo::showPopup()
{
    if (FRefresh)
        FRefresh();
    QComboBox::showPopup();
}

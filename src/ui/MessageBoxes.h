#pragma once

#include "core/Interaction.h"

#include <QString>

#include <deque>

class QWidget;

// The program's message boxes: exactly the title, text, buttons and icon a caller gives, with the
// standard buttons in the program's language. Tests queue the next answers; a box with an answer queued is
// recorded and not shown.
//
// Threads: user-interface thread only (TWindowInteraction hands a worker's box over to it).
class TMessageBoxes
{
public:
    struct TShownBox
    {
        QString Text;
        QString Title;
        TMsgButtons Buttons = TMsgButtons::Ok;
        TMsgIcon Icon = TMsgIcon::None;
    };

    static TMsgResult Show(QWidget *Parent, const QString &Text, const QString &Title, TMsgButtons Buttons,
                           TMsgIcon Icon);

    // Tests: the answers of the next boxes, in order; every box shown is recorded.
    static void QueueAnswer(TMsgResult Answer);
    static std::deque<TShownBox> &Shown();
    static void Reset();
};

/*
 * Shows the program's message boxes and lets tests script their answers. Each call to Show first
 * records the box in a history capped at the last 100 boxes. If an answer is queued, Show takes
 * the oldest one and returns it without building a dialog; otherwise it runs a modal QMessageBox
 * and maps the button pressed back to a TMsgResult. The queue and the history are function-local
 * statics shared by every caller, and Reset empties both.
 */
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// A function-local static, created on first use, so tests can queue answers before any box is
// shown.
std::deque<TMsgResult> &QueuedAnswers()
{
    static std::deque<TMsgResult> Answers;
    return Answers;
}

QMessageBox::Icon IconOf(TMsgIcon Icon)
{
    switch (Icon) {
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    case TMsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(TMsgButtons Buttons)
{
    switch (Buttons) {
    case TMsgButtons::Ok:
        return QMessageBox::Ok;
    case TMsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case TMsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case TMsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case TMsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Any value without a case of its own maps to Cancel, including the Cancel button itself.
TMsgResult ResultOf(int Button)
{
    switch (Button) {
    case QMessageBox::Ok:
        return TMsgResult::Ok;
    case QMessageBox::Yes:
        return TMsgResult::Yes;
    case QMessageBox::No:
        return TMsgResult::No;
    case QMessageBox::Retry:
        return TMsgResult::Retry;
    default:
        return TMsgResult::Cancel;
    }
}

} // namespace

TMsgResult TMessageBoxes::Show(QWidget *Parent, const QString &Text, const QString &Title, TMsgButtons Buttons,
                               TMsgIcon Icon)
{
    Shown().push_back({Text, Title, Buttons, Icon});
    // At most 100 entries are kept: the 101st box pushes out the oldest one.
    if (Shown().size() > 100)
        Shown().pop_front();
    // Queued answers are used in the order they were queued, one per box.
    if (!QueuedAnswers().empty()) {
        const TMsgResult Answer = QueuedAnswers().front();
        QueuedAnswers().pop_front();
        return Answer;
    }
    // Without a parent the box is centred on the active window, which may itself be null.
    if (Parent == nullptr)
        Parent = QApplication::activeWindow();
    QMessageBox Box(IconOf(Icon), Title, Text, ButtonsOf(Buttons), Parent);
    // The texts come with CR LF line breaks; a box shows them as plain text.
    Box.setTextFormat(Qt::PlainText);
    // With Escape set to No, the Escape key answers a yes-or-no question the same way as pressing
    // No.
    if (Buttons == TMsgButtons::YesNo)
        Box.setEscapeButton(QMessageBox::No);
    const int Answer = Box.exec();
    // A box closed otherwise than by a button answers Cancel (or No for a yes-or-no question).
    if (Buttons == TMsgButtons::YesNo && Answer != QMessageBox::Yes)
        return TMsgResult::No;
    return ResultOf(Answer);
}

void TMessageBoxes::QueueAnswer(TMsgResult Answer)
{
    QueuedAnswers().push_back(Answer);
}

std::deque<TMessageBoxes::TShownBox> &TMessageBoxes::Shown()
{
    static std::deque<TShownBox> Boxes;
    return Boxes;
}

void TMessageBoxes::Reset()
{
    QueuedAnswers().clear();
    Shown().clear();
}

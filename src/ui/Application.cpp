#include "ui/Application.h"

#include "ui/UnexpectedError.h"

#include <QIcon>

using namespace Qt::Literals::StringLiterals;

namespace {

// The program's icon in every size it is drawn in (packaging/icons, compiled into the program).
QIcon ProgramIcon()
{
    QIcon Icon;
    for (const int Size : {16, 32, 48, 64, 128, 256})
        Icon.addFile(u":/icons/%1x%1/pelicast.png"_s.arg(Size), QSize(Size, Size));
    return Icon;
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setWindowIcon(ProgramIcon());
    // The desktop entry an installed program comes with (packaging/pelicast.desktop).
    setDesktopFileName(u"pelicast"_s);
}

bool TApplication::notify(QObject *Receiver, QEvent *Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        ShowUnexpectedError(std::current_exception());
    }
    return false;
}

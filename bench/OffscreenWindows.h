#pragma once

// What the window benchmarks share: the offscreen platform unless another one is asked for, without the
// notes it prints for every call it does not support (raise(), size hints).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace OffscreenWindows {
inline QtMessageHandler DefaultHandler = nullptr;

inline void DropPlatformNotes(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    if (Message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    DefaultHandler(Type, Context, Message);
}
} // namespace OffscreenWindows

// Called before the application object exists.
inline void UseOffscreenWindows()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    OffscreenWindows::DefaultHandler = qInstallMessageHandler(OffscreenWindows::DropPlatformNotes);
}

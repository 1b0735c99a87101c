#include "ui/WindowProgram.h"

#include "app/AppSession.h"
#include "app/OperatorEnvironment.h"
#include "core/Platform.h"
#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressWindow.h"
#include "ui/Translations.h"
#include "ui/WindowInteraction.h"

#include <QGuiApplication>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt ends the process when its platform cannot start; the program asks for a display it can do without
// (the "minimal" platform) behind the usual one, and tells the person when it got nothing better.
void PreferPlatformsWithFallback()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const QByteArray Usual = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb" : "wayland;xcb";
    qputenv("QT_QPA_PLATFORM", Usual + ";minimal");
}

bool DisplayMissing()
{
    return QGuiApplication::platformName() == u"minimal"_s;
}

} // namespace

int RunWindowProgram(int &argc, char **argv)
{
    PreferPlatformsWithFallback();
    TApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"Pelicast"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(PELICAST_VERSION));
    InitializeHelpers();
    const QString Language = ProgramLanguage();
    InstallTranslations(Language);

    if (DisplayMissing()) {
        QTextStream(stderr) << Translate("Окно программы не может открыться: нет графического дисплея (переменная "
                                         "DISPLAY не задана или дисплей недоступен). Без окна рассылку из папки "
                                         "выполняет автоматизация: pelicast -auto:<папка> [-autolog:<папка>]")
                            << Qt::endl;
        return 1;
    }

    TOperatorEnvironment Operator;
    QString OperatorError;
    if (!Operator.Open(QString(), &OperatorError)) {
        TMessageBoxes::Show(nullptr, Translate("Ошибка: %1").arg(OperatorError), Translate("Ошибка"), TMsgButtons::Ok,
                            TMsgIcon::Error);
        return 1;
    }

    TWindowInteraction Interaction;
    TWindowProgressHost ProgressHost;
    TAppSession Session(Operator.Deployment(), Interaction, &ProgressHost);
    TfrmMain::TOptions Options;
    Options.Sandbox = Operator.UsesSandbox();
    Options.Language = Language;
    if (TOperatorSandbox *Sandbox = Operator.Sandbox())
        Options.SandboxCode = [Sandbox](const QString &Login) { return Sandbox->RegistrationCode(Login); };
    TfrmMain Window(Session, Interaction, ProgressHost, Options);
    // A start-up that ends early never shows the window and never enters the event loop.
    if (!Window.Start())
        return 0;
    Window.show();
    return QApplication::exec();
}

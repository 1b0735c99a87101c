#include "ui/HelpWindow.h"

#include "core/Platform.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

THelpWindow::THelpWindow(const QString &Language, QWidget *Parent)
    : QDialog(Parent, Qt::Window)
{
    setWindowTitle(Translate("Справка"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    FBrowser = new QTextBrowser(this);
    FBrowser->setOpenExternalLinks(true);
    FBrowser->setSource(QUrl(HelpSource(Language)));
    Layout->addWidget(FBrowser);
    resize(760, 600);
}

QString THelpWindow::HelpSource(const QString &Language)
{
    const QString Localised = u"qrc:/help/help_"_s + Language + u".html"_s;
    return QFile::exists(Localised.mid(3)) ? Localised : u"qrc:/help/help_ru.html"_s;
}

#pragma once

#include <QDialog>

class QTextBrowser;

// The program's help in the program's language, in a window of its own beside the main window.
//
// Threads: user-interface thread only.
class THelpWindow : public QDialog
{
public:
    THelpWindow(const QString &Language, QWidget *Parent = nullptr);

    QTextBrowser *Browser() const { return FBrowser; }
    // The resource of a language's help ("ru" when there is none for it).
    static QString HelpSource(const QString &Language);

private:
    QTextBrowser *FBrowser = nullptr;
};

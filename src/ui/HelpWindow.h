#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The program's help in the program's language, in a window of its own beside the main window: the contents
// (the h2 sections with their h3 subsections, made from the page itself) on the left, the page on the right,
// and a search field above the contents. Typing keeps in the contents the sections that hold the text and
// marks every occurrence on the page; Enter and F3 go to the next occurrence, Shift+F3 to the previous one.
//
// Threads: user-interface thread only.
class THelpWindow : public QDialog
{
public:
    THelpWindow(const QString &Language, QWidget *Parent = nullptr);

    QTextBrowser *Browser() const { return FBrowser; }
    QTreeWidget *Contents() const { return FContents; }
    QLineEdit *SearchField() const { return FSearch; }
    // "Ничего не найдено" and the like; hidden while there is nothing to say.
    QLabel *SearchStatus() const { return FStatus; }
    // The resource of a language's help ("ru" when there is none for it).
    static QString HelpSource(const QString &Language);

    // Scrolls the page so that the heading at Position (a position in the document) is at the top.
    void ShowSection(int Position);
    // Selects the next (or previous) occurrence of the searched text after the cursor, going round the
    // page's end; false, with the notice, when the page holds none.
    bool FindNext(bool Backward = false);

private:
    struct TSection
    {
        QTreeWidgetItem *Item = nullptr;
        QString Text; // the heading and everything up to the next heading
    };

    void BuildContents();
    void SearchChanged(const QString &Text);
    void ShowStatus(const QString &Text);
    // The contents entry of the section that holds Position, the last one before it.
    QTreeWidgetItem *SectionAt(int Position) const;

    QTextBrowser *FBrowser = nullptr;
    QTreeWidget *FContents = nullptr;
    QLineEdit *FSearch = nullptr;
    QLabel *FStatus = nullptr;
    QList<TSection> FSections;
};

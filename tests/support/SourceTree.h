#pragma once

#include <QList>
#include <QString>

// The program's own files read by tests that check the sources and the catalogue as a whole.

struct TSourceFile
{
    QString Path; // relative to the source tree, e.g. "src/ui/MainWindow.cpp"
    QString Code;
};

// The .cpp and .h files under Root/src, in a stable order; a file that cannot be read fails the test.
QList<TSourceFile> ProgramSources(const QString &Root);

struct TCatalogueEntry
{
    QString Source;
    QString Type; // the translation's type attribute: empty (finished), unfinished, vanished or obsolete
    QString Translation;
};

// The entries of a Qt Linguist catalogue; Error is set when the file cannot be read or parsed.
QList<TCatalogueEntry> ReadCatalogue(const QString &FileName, QString *Error);

/*
 * Reads the program's sources and its Qt Linguist catalogue for tests that check them as a whole:
 * sources sorted by their path relative to Root, and catalogue entries in file order.
 */
#include "tests/support/SourceTree.h"

#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

QList<TSourceFile> ProgramSources(const QString &Root)
{
    QList<TSourceFile> Files;
    QDirIterator Walk(Root + u"/src"_s, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (Walk.hasNext()) {
        QFile File(Walk.next());
        EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << File.fileName().toStdString();
        // Cutting Root and its slash turns "/r/src/a.cpp" under Root "/r" into "src/a.cpp".
        Files.append({File.fileName().mid(Root.size() + 1), QString::fromUtf8(File.readAll())});
    }
    // The walk's order depends on the file system, so sorting keeps the list the same from run to
    // run.
    std::sort(Files.begin(), Files.end(),
              [](const TSourceFile &Left, const TSourceFile &Right) { return Left.Path < Right.Path; });
    return Files;
}

QList<TCatalogueEntry> ReadCatalogue(const QString &FileName, QString *Error)
{
    QList<TCatalogueEntry> Entries;
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        *Error = FileName + u": "_s + File.errorString();
        return Entries;
    }
    QXmlStreamReader Xml(&File);
    while (!Xml.atEnd()) {
        Xml.readNext();
        if (!Xml.isStartElement())
            continue;
        // Each message element opens an entry that the source and translation after it fill; those
        // before any message are skipped.
        if (Xml.name() == u"message"_s) {
            Entries.emplace_back();
        } else if (Xml.name() == u"source"_s && !Entries.empty()) {
            Entries.back().Source = Xml.readElementText();
        } else if (Xml.name() == u"translation"_s && !Entries.empty()) {
            Entries.back().Type = Xml.attributes().value(u"type"_s).toString();
            // The text of child elements is kept, so a translation made of nested forms still
            // yields its text.
            Entries.back().Translation = Xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    if (Xml.hasError())
        *Error = FileName + u": "_s + Xml.errorString();
    return Entries;
}

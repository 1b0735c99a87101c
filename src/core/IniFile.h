#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>

#include <vector>

// The settings file: "[Section]" lines open sections, "Key=Value" lines hold values. Section and key names
// compare without regard to letter case; blanks around names and values are dropped on reading.
//
// The whole file is held in memory, and changes stay there until UpdateFile() writes it back. Everything the
// program does not know about survives a rewrite in its place: other sections and keys, comments (";" or
// "#"), blank lines, and the order of all of them. A new key goes after the last non-blank line of its
// section, a new section at the end of the file. When a section or key occurs twice, reads see the first
// occurrence, and DeleteKey and EraseSection remove every occurrence.
class TIniFile
{
public:
    // Loads FileName, read as UTF-8 with or without a byte order mark. An absent file is an empty one; a file
    // that exists but cannot be read throws EInOutError, so that it is never overwritten with defaults.
    explicit TIniFile(const QString &FileName);

    const QString &FileName() const { return FFileName; }

    // Values are single-line: line breaks in a written value are replaced by spaces.
    QString ReadString(const QString &Section, const QString &Key, const QString &Default = QString()) const;
    void WriteString(const QString &Section, const QString &Key, const QString &Value);

    // Written in decimal; read as decimal or as hexadecimal after "0x". Anything else gives Default.
    int ReadInteger(const QString &Section, const QString &Key, int Default) const;
    void WriteInteger(const QString &Section, const QString &Key, int Value);

    // Written as "1" or "0"; read as an integer, any non-zero value meaning true.
    bool ReadBool(const QString &Section, const QString &Key, bool Default) const;
    void WriteBool(const QString &Section, const QString &Key, bool Value);

    // The shortest form with up to 15 significant digits and the decimal separator of the current locale
    // ("," for Russian), no group separators; read back with the same separator.
    double ReadFloat(const QString &Section, const QString &Key, double Default) const;
    void WriteFloat(const QString &Section, const QString &Key, double Value);

    // Money is written as an exact decimal number in the same form as WriteFloat; a read value is taken to
    // the nearest ten-thousandth.
    Currency ReadCurrency(const QString &Section, const QString &Key, Currency Default) const;
    void WriteCurrency(const QString &Section, const QString &Key, Currency Value);

    bool SectionExists(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Key) const;
    // Key names of a section in file order, as spelt in the file.
    QStringList ReadSection(const QString &Section) const;
    // Section names in file order, as spelt in the file.
    QStringList ReadSections() const;
    void DeleteKey(const QString &Section, const QString &Key);
    void EraseSection(const QString &Section);

    // Writes the file as UTF-8 with CR LF line ends, creating its folder when needed. The text goes into a
    // temporary file that then replaces the old one, so a failure never leaves a half-written file behind.
    // Throws EInOutError when the file cannot be written.
    void UpdateFile();

private:
    struct TLine
    {
        QString Text;
        QString Key; // empty for anything but a "Key=Value" line
        QString Value;
    };
    struct TSection
    {
        QString Name;
        QString Header; // empty for the lines before the first section
        std::vector<TLine> Lines;
    };

    const TLine *FindValue(const QString &Section, const QString &Key) const;
    TLine *FindValue(const QString &Section, const QString &Key);
    void Load();

    QString FFileName;
    // FSections.front() holds the lines before the first section header, which belong to no section.
    std::vector<TSection> FSections;
};

/*
 * Keeps an INI file in memory as a list of sections, each holding its header text and its lines
 * verbatim, so that comments, blank lines and layout survive a write. The constructor loads the
 * whole file at once, and reads and writes touch only the memory copy. Nothing reaches the disk
 * until UpdateFile rebuilds the text from the stored lines. Section and key names match
 * case-insensitively. The first entry of FSections is an unnamed pseudo-section for lines before
 * any header, and lookups skip it.
 */
#include "core/IniFile.h"

#include "core/Exception.h"
#include "core/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

bool SameName(const QString &Left, const QString &Right)
{
    return QString::compare(Left, Right, Qt::CaseInsensitive) == 0;
}

// A value or name with a line break would spill into a line of its own and be read as something else.
QString SingleLine(const QString &Text)
{
    QString Result = Text;
    // The pair is replaced first so that a CRLF becomes one space rather than two.
    Result.replace(u"\r\n"_s, u" "_s);
    Result.replace(u'\r', u' ');
    Result.replace(u'\n', u' ');
    return Result;
}

QLocale NumberLocale()
{
    QLocale Locale;
    // Uses the system locale without grouping, so numbers are written and read with the regional
    // decimal separator but never with thousands separators.
    Locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return Locale;
}

std::optional<int> ParseInteger(const QString &Text)
{
    bool Ok = false;
    QStringView Digits(Text);
    const bool Negative = Digits.startsWith(u'-');
    if (Negative || Digits.startsWith(u'+'))
        Digits = Digits.mid(1);
    if (Digits.startsWith(u"0x"_s, Qt::CaseInsensitive)) {
        // Hexadecimal stands for a bit pattern, so "0xFFFFFFFF" is -1 as it would be in a 32-bit register.
        const uint Value = Digits.mid(2).toUInt(&Ok, 16);
        if (!Ok)
            return std::nullopt;
        // Negated in unsigned arithmetic, which wraps as the register would: "-0x80000000" is INT_MIN
        // itself, not an overflow.
        return static_cast<int>(Negative ? 0u - Value : Value);
    }
    // Decimal text goes to toInt whole, sign included; an out-of-range value fails and the caller
    // keeps its default.
    const int Value = Text.toInt(&Ok, 10);
    return Ok ? std::optional<int>(Value) : std::nullopt;
}

std::optional<double> ParseFloat(const QString &Text)
{
    bool Ok = false;
    const double Value = NumberLocale().toDouble(Text, &Ok);
    return Ok ? std::optional<double>(Value) : std::nullopt;
}

} // namespace

TIniFile::TIniFile(const QString &FileName)
    : FFileName(FileName)
{
    Load();
}

void TIniFile::Load()
{
    // Resets to just the pseudo-section, so a missing or empty file leaves an empty but usable
    // structure.
    FSections.assign(1, TSection());
    QFile File(FFileName);
    if (!File.exists())
        return;
    // An existing file that cannot be opened throws EInOutError rather than reading as empty.
    if (!File.open(QIODevice::ReadOnly))
        throw EInOutError(Translate("Не удалось прочитать файл \"%1\": %2").arg(FFileName, File.errorString()));
    QString Text = QString::fromUtf8(File.readAll());
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    Text.replace(u"\r\n"_s, u"\n"_s);
    Text.replace(u'\r', u'\n');
    // Without this the final newline would split off an extra empty line, which each save would
    // write back as a new blank line.
    if (Text.endsWith(u'\n'))
        Text.chop(1);
    if (Text.isEmpty())
        return;

    for (const QString &Line : Text.split(u'\n')) {
        const QString Trimmed = Line.trimmed();
        if (Trimmed.startsWith(u'[')) {
            const qsizetype Close = Trimmed.indexOf(u']');
            // A "[" line with a "]" after it opens a section, and "[]" gives an empty name. A line
            // with no "]" is kept as an ordinary line.
            if (Close > 0) {
                FSections.push_back({Trimmed.mid(1, Close - 1).trimmed(), Line, {}});
                continue;
            }
        }
        TLine Parsed{Line, QString(), QString()};
        const qsizetype Equals = Trimmed.indexOf(u'=');
        // Comments and lines without a key before "=" keep an empty Key, which every lookup skips.
        if (!Trimmed.startsWith(u';') && !Trimmed.startsWith(u'#') && Equals > 0) {
            Parsed.Key = Trimmed.left(Equals).trimmed();
            Parsed.Value = Trimmed.mid(Equals + 1).trimmed();
        }
        FSections.back().Lines.push_back(std::move(Parsed));
    }
}

const TIniFile::TLine *TIniFile::FindValue(const QString &Section, const QString &Key) const
{
    // The loop starts past the pseudo-section, so keys before the first header are never found.
    // With repeated sections or keys, the first match in file order wins.
    for (auto It = FSections.begin() + 1; It != FSections.end(); ++It) {
        if (!SameName(It->Name, Section))
            continue;
        for (const TLine &Line : It->Lines)
            if (!Line.Key.isEmpty() && SameName(Line.Key, Key))
                return &Line;
    }
    return nullptr;
}

TIniFile::TLine *TIniFile::FindValue(const QString &Section, const QString &Key)
{
    return const_cast<TLine *>(std::as_const(*this).FindValue(Section, Key));
}

QString TIniFile::ReadString(const QString &Section, const QString &Key, const QString &Default) const
{
    const TLine *Line = FindValue(Section, Key);
    return Line ? Line->Value : Default;
}

void TIniFile::WriteString(const QString &Section, const QString &Key, const QString &Value)
{
    const QString Clean = SingleLine(Value);
    // An existing key is rewritten in place as "Key=Value". It keeps its spelling and position but
    // loses its original spacing.
    if (TLine *Line = FindValue(Section, Key)) {
        Line->Value = Clean;
        Line->Text = Line->Key + u'=' + Clean;
        return;
    }
    const QString CleanKey = SingleLine(Key).trimmed();
    TLine NewLine{CleanKey + u'=' + Clean, CleanKey, Clean};
    auto Target = std::find_if(FSections.begin() + 1, FSections.end(),
                               [&Section](const TSection &Each) { return SameName(Each.Name, Section); });
    // A missing section is appended at the end of the file together with its header.
    if (Target == FSections.end()) {
        const QString Name = SingleLine(Section).trimmed();
        FSections.push_back({Name, u'[' + Name + u']', {}});
        FSections.back().Lines.push_back(std::move(NewLine));
        return;
    }
    // After the last non-blank line, so that the blank lines separating sections stay where they are.
    auto Position = Target->Lines.end();
    // For example, lines "a=1" and "" give Position 1, so the new key lands before the blank line.
    while (Position != Target->Lines.begin() && (Position - 1)->Text.trimmed().isEmpty())
        --Position;
    Target->Lines.insert(Position, std::move(NewLine));
}

int TIniFile::ReadInteger(const QString &Section, const QString &Key, int Default) const
{
    return ParseInteger(ReadString(Section, Key)).value_or(Default);
}

void TIniFile::WriteInteger(const QString &Section, const QString &Key, int Value)
{
    WriteString(Section, Key, QString::number(Value));
}

bool TIniFile::ReadBool(const QString &Section, const QString &Key, bool Default) const
{
    // Any nonzero integer, "0x10" included, reads as true; a non-numeric value gives Default.
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString &Section, const QString &Key, bool Value)
{
    WriteString(Section, Key, Value ? u"1"_s : u"0"_s);
}

double TIniFile::ReadFloat(const QString &Section, const QString &Key, double Default) const
{
    return ParseFloat(ReadString(Section, Key)).value_or(Default);
}

void TIniFile::WriteFloat(const QString &Section, const QString &Key, double Value)
{
    WriteString(Section, Key, NumberLocale().toString(Value, 'g', 15));
}

Currency TIniFile::ReadCurrency(const QString &Section, const QString &Key, Currency Default) const
{
    const std::optional<double> Value = ParseFloat(ReadString(Section, Key));
    if (!Value)
        return Default;
    // For example, "12,5" in a locale with a decimal comma gives 12.5, which rounds to 125000
    // units and drops any binary tail.
    const double Units = std::round(*Value * Currency::Scale);
    // Beyond this the count no longer fits 64 bits; such a value can only come from a damaged file.
    if (!std::isfinite(Units) || std::fabs(Units) >= 9.2e18)
        return Default;
    return Currency::FromUnits(static_cast<std::int64_t>(Units));
}

// The decimal point is localized so that the locale-aware parse in ReadCurrency reads it back;
// 12.5 is written as "12,5" under a decimal comma.
void TIniFile::WriteCurrency(const QString &Section, const QString &Key, Currency Value)
{
    // The exact decimal digits of the amount, rather than a double that may pick up a rounding tail.
    WriteString(Section, Key, Value.ToDecimalText().replace(u'.', NumberLocale().decimalPoint()));
}

bool TIniFile::SectionExists(const QString &Section) const
{
    return std::any_of(FSections.begin() + 1, FSections.end(),
                       [&Section](const TSection &Each) { return SameName(Each.Name, Section); });
}

bool TIniFile::ValueExists(const QString &Section, const QString &Key) const
{
    return FindValue(Section, Key) != nullptr;
}

QStringList TIniFile::ReadSection(const QString &Section) const
{
    QStringList Keys;
    // Same-named sections are merged: keys come in file order, each once, in the spelling first
    // seen.
    for (auto It = FSections.begin() + 1; It != FSections.end(); ++It) {
        if (!SameName(It->Name, Section))
            continue;
        for (const TLine &Line : It->Lines)
            if (!Line.Key.isEmpty() && !Keys.contains(Line.Key, Qt::CaseInsensitive))
                Keys.append(Line.Key);
    }
    return Keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList Names;
    for (auto It = FSections.begin() + 1; It != FSections.end(); ++It)
        if (!Names.contains(It->Name, Qt::CaseInsensitive))
            Names.append(It->Name);
    return Names;
}

void TIniFile::DeleteKey(const QString &Section, const QString &Key)
{
    for (auto It = FSections.begin() + 1; It != FSections.end(); ++It) {
        if (!SameName(It->Name, Section))
            continue;
        // Removes every matching key line in every section of that name.
        std::erase_if(It->Lines, [&Key](const TLine &Line) { return !Line.Key.isEmpty() && SameName(Line.Key, Key); });
    }
}

void TIniFile::EraseSection(const QString &Section)
{
    // The lines before the first section belong to no section and are never erased.
    FSections.erase(std::remove_if(FSections.begin() + 1, FSections.end(),
                                   [&Section](const TSection &Each) { return SameName(Each.Name, Section); }),
                    FSections.end());
}

// Rebuilds the text from the stored lines with CRLF endings, whatever endings the file had when
// loaded.
void TIniFile::UpdateFile()
{
    QString Text;
    for (const TSection &Section : FSections) {
        if (!Section.Header.isEmpty())
            Text += Section.Header + u"\r\n"_s;
        for (const TLine &Line : Section.Lines)
            Text += Line.Text + u"\r\n"_s;
    }

    // The lambda throws, so each Fail call below ends the write. The old file stays as it was,
    // because QSaveFile replaces it only on commit.
    const auto Fail = [this](const QString &Reason) {
        throw EInOutError(Translate("Не удалось сохранить файл \"%1\": %2").arg(FFileName, Reason));
    };
    const QString Folder = QFileInfo(FFileName).absolutePath();
    // This is checked before mkpath, so that only a folder created here gets its permissions
    // narrowed.
    const bool NewFolder = !QFileInfo(Folder).isDir();
    if (!QDir().mkpath(Folder))
        Fail(Translate("Не удалось создать папку \"%1\"").arg(Folder));
    // The file may hold passwords: it and a folder made for it are their owner's only, also after the
    // file is replaced.
    if (NewFolder)
        QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile File(FFileName);
    if (!File.open(QIODevice::WriteOnly))
        Fail(File.errorString());
    File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray Bytes = Text.toUtf8();
    if (File.write(Bytes) != Bytes.size())
        Fail(File.errorString());
    // Without a successful commit, QSaveFile discards what was written, and the file on disk is
    // left unchanged.
    if (!File.commit())
        Fail(File.errorString());
}

// The settings file: any bytes load without a crash; a rewrite keeps every section, key and value read; a
// value, an integer and an amount written into it read back as written.

#include "core/Exception.h"
#include "core/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QList>
#include <QPair>

using namespace Qt::Literals::StringLiterals;

namespace {

using TSnapshot = QList<QPair<QString, QList<QPair<QString, QString>>>>;

// Everything a reader sees, each value also through every typed reader (which must not crash).
TSnapshot Snapshot(const TIniFile &Ini)
{
    TSnapshot Result;
    for (const QString &Section : Ini.ReadSections()) {
        FUZZ_CHECK(Ini.SectionExists(Section), u"listed section missing: "_s + Visible(Section));
        QList<QPair<QString, QString>> Values;
        for (const QString &Key : Ini.ReadSection(Section)) {
            FUZZ_CHECK(Ini.ValueExists(Section, Key), u"listed key missing: "_s + Visible(Key));
            Values.append({Key, Ini.ReadString(Section, Key)});
            Ini.ReadInteger(Section, Key, 0);
            Ini.ReadBool(Section, Key, false);
            Ini.ReadFloat(Section, Key, 0.0);
            Ini.ReadCurrency(Section, Key, Currency());
        }
        Result.append({Section, Values});
    }
    return Result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    // The tail of the input chooses what is written: a key, an integer, an amount and a value.
    const uint8_t Choice = Input.Byte();
    const int Integer = int(Input.Word());
    const qint64 Units = qint64((quint64(Input.Word()) << 32) | Input.Word()) % 100'000'000'000'000;
    const QString Value = QString::fromUtf8(Input.Until('\0')).left(300);
    const QString FileName = WriteFuzzFile(u"Pelicast.ini"_s, Input.Rest());

    try {
        TIniFile Ini(FileName);
        const TSnapshot Before = Snapshot(Ini);
        Ini.UpdateFile();
        FUZZ_CHECK(Snapshot(TIniFile(FileName)) == Before, u"a rewrite changed what is read"_s);

        // An existing key of an existing section, or a new key. The program's keys are plain names; a key
        // of a hand-edited file such as "[x" is never written.
        QString Section = u"Settings"_s;
        QString Key = u"FuzzValue"_s;
        if (!Before.isEmpty()) {
            const auto &Chosen = Before[Choice % Before.size()];
            Section = Chosen.first;
            if (!Chosen.second.isEmpty()) {
                const QString &Existing = Chosen.second[(Choice / 16) % Chosen.second.size()].first;
                if (std::all_of(Existing.begin(), Existing.end(),
                                [](QChar Ch) { return Ch.isLetterOrNumber() || Ch == u'_'; }))
                    Key = Existing;
            }
        }
        Ini.WriteString(Section, Key, Value);
        Ini.WriteInteger(Section, u"FuzzInteger"_s, Integer);
        Ini.WriteCurrency(Section, u"FuzzMoney"_s, Currency::FromUnits(Units));
        Ini.UpdateFile();

        const TIniFile Again(FileName);
        QString Expected = Value;
        Expected.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
        Expected = Expected.trimmed();
        FUZZ_CHECK(Again.ReadString(Section, Key) == Expected,
                   u"["_s + Visible(Section) + u"] "_s + Visible(Key) + u" written as '"_s + Visible(Value) +
                       u"', read as '"_s + Visible(Again.ReadString(Section, Key)) + u'\'');
        FUZZ_CHECK(Again.ReadInteger(Section, u"FuzzInteger"_s, Integer == 0 ? 1 : 0) == Integer,
                   u"integer "_s + QString::number(Integer) + u" read back wrong"_s);
        FUZZ_CHECK(Again.ReadCurrency(Section, u"FuzzMoney"_s, Currency::FromUnits(Units + 1)).Units() == Units,
                   u"amount of "_s + QString::number(Units) + u" units read back wrong"_s);
        // Nothing else changed.
        for (const auto &[Name, Values] : Before)
            for (const auto &[Name2, Read] : Values)
                if (Name.compare(Section, Qt::CaseInsensitive) != 0 ||
                    (Name2.compare(Key, Qt::CaseInsensitive) != 0 && !Name2.startsWith(u"Fuzz"_s, Qt::CaseInsensitive)))
                    FUZZ_CHECK(Again.ReadString(Name, Name2) == Read,
                               u"writing changed ["_s + Visible(Name) + u"] "_s + Visible(Name2));
    } catch (const EInOutError &) {
        FuzzFailure(u"the settings file in the fuzz folder could not be read or written"_s);
    }
    return 0;
}

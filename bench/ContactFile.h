#pragma once

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

// A contact file of ContactCount rows for the import benchmarks: a header line, then phones written as people type them
// (a leading 8, blanks and dashes), Cyrillic names, birthdays (every tenth missing) and a whole number; every phone
// once.
inline void WriteContactsFile(const QString &FileName, int ContactCount)
{
    const QStringList Names = {u"Иван Петров"_s, u"Мария Иванова"_s, u"Алексей Сидоров"_s, u"Ольга Смирнова"_s,
                               u"John Smith"_s,  u"Анна Козлова"_s,  u"Дмитрий Волков"_s,  u"Елена Попова"_s};
    QRandomGenerator Random(20260101);
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    QByteArray Buffer = "Телефон;Имя;День рождения;Баллы\r\n";
    const QDate FirstBirthday(1950, 1, 1);
    for (int I = 0; I < ContactCount; ++I) {
        const QString Digits = QString::number(100000000 + I);
        const QString Phone =
            u"8 9"_s + Digits.left(2) + u' ' + Digits.mid(2, 3) + u'-' + Digits.mid(5, 2) + u'-' + Digits.mid(7, 2);
        const QString Birthday = Random.bounded(10) == 0
                                     ? QString()
                                     : FirstBirthday.addDays(Random.bounded(20000)).toString(u"dd.MM.yyyy"_s);
        Buffer += (Phone + u';' + Names[Random.bounded(int(Names.size()))] + u';' + Birthday + u';' +
                   QString::number(Random.bounded(100000)) + u"\r\n"_s)
                      .toUtf8();
        if (Buffer.size() > (1 << 20)) {
            File.write(Buffer);
            Buffer.clear();
        }
    }
    File.write(Buffer);
}

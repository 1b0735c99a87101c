#pragma once

// A group of contacts with Russian and Latin names, birthdays and status values for the store benchmarks:
// Count rows of Customers written in one transaction, the same rows on every run.

#include "store/Database.h"
#include "store/Schema.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

inline void FillContacts(TDatabase &Database, int ContactCount)
{
    const QStringList LastNames = {
        QStringLiteral("Иванов"),  QStringLiteral("Петров"),   QStringLiteral("Сидоров"), QStringLiteral("Кузнецов"),
        QStringLiteral("Смирнов"), QStringLiteral("Попов"),    QStringLiteral("Соколов"), QStringLiteral("Лебедев"),
        QStringLiteral("Козлов"),  QStringLiteral("Новиков"),  QStringLiteral("Морозов"), QStringLiteral("Волков"),
        QStringLiteral("Smith"),   QStringLiteral("Johnson"),  QStringLiteral("Müller"),  QStringLiteral("Brown"),
        QStringLiteral("Garcia"),  QStringLiteral("Шевченко"), QStringLiteral("Ким"),     QStringLiteral("Тарасюк")};
    const QStringList MaleNames = {QStringLiteral("Иван"),    QStringLiteral("Пётр"), QStringLiteral("Алексей"),
                                   QStringLiteral("Дмитрий"), QStringLiteral("John"), QStringLiteral("Михаил")};
    const QStringList FemaleNames = {QStringLiteral("Анна"),  QStringLiteral("Мария"), QStringLiteral("Елена"),
                                     QStringLiteral("Ольга"), QStringLiteral("Mary"),  QStringLiteral("Наталья")};
    const QStringList Patronymics = {QStringLiteral("Иванович"), QStringLiteral("Петрович"),
                                     QStringLiteral("Сергеевич"), QString()};
    QRandomGenerator Random(20260101);
    TDbTransaction Transaction(Database);
    TDbStatement Insert(Database, QStringLiteral("INSERT INTO Customers (Phone, LName, FName, MName, Birthday, Sent, "
                                                 "Delivered, SendError) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    const QDate FirstBirthday(1950, 1, 1);
    for (int I = 0; I < ContactCount; ++I) {
        const bool Female = Random.bounded(2) == 1;
        QString LastName = LastNames[Random.bounded(int(LastNames.size()))];
        // Russian surnames in -ов/-ев/-ин take -а for women; Latin ones stay as they are.
        if (Female && (LastName.endsWith(QStringLiteral("ов")) || LastName.endsWith(QStringLiteral("ев"))))
            LastName += u'а';
        const QStringList &Names = Female ? FemaleNames : MaleNames;
        Insert.Bind(1, QString(QStringLiteral("79") + QString::number(100000000 + I)));
        Insert.Bind(2, LastName);
        Insert.Bind(3, Names[Random.bounded(int(Names.size()))]);
        Insert.Bind(4, Patronymics[Random.bounded(int(Patronymics.size()))]);
        Insert.Bind(5, Random.bounded(10) == 0 ? TDbValue() : TDbValue(FirstBirthday.addDays(Random.bounded(20000))));
        const int Sent = Random.bounded(4) == 0 ? 0 : 1 + Random.bounded(3);
        Insert.Bind(6, Sent);
        Insert.Bind(7, Sent == 0 ? TDbValue() : TDbValue(Random.bounded(5) != 0));
        Insert.Bind(8, Sent == 0 && Random.bounded(3) == 0 ? TDbValue(QStringLiteral("Нет ответа оператора"))
                                                           : TDbValue());
        Insert.Execute();
        Insert.Reset();
    }
    Transaction.Commit();
}

// A new contact database at FileName with Count contacts in its first group. The connection is closed at
// the end, which checkpoints the log, so that every reader starts from the same file.
inline void CreateContactDatabase(const QString &FileName, int Count)
{
    TDatabase Database;
    Database.Create(FileName);
    WriteSchemaVersion(Database);
    EnsureTables(Database);
    FillContacts(Database, Count);
}

/*
 * Test store for message composing. TComposeStore creates a contact database in a temporary
 * folder, writes the schema, loads the group tabs and builds a composer on those groups. Its
 * helpers insert rows, then refresh the customer views so the groups see them. ComposeTest owns
 * one store and exposes references to its database, groups and composer.
 */
#pragma once

#include "compose/MessageComposer.h"
#include "store/ContactGroups.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "tests/core/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// A new contact database in a temporary folder with its groups opened, and a composer on them.
class TComposeStore
{
public:
    using TFields = QList<QPair<QString, TDbValue>>;

    explicit TComposeStore(const QString &Password = QString())
    {
        EXPECT_TRUE(FFolder.isValid());
        // The tables must exist before LoadGroupTabs, so the order is create, schema version,
        // tables, groups.
        Database.Create(FFolder.filePath(QStringLiteral("Pelicast.db")), Password);
        WriteSchemaVersion(Database);
        EnsureTables(Database);
        Groups.LoadGroupTabs();
    }

    // A row of Customers with the given columns; the views are read again.
    qint64 AddContact(const TFields &Fields)
    {
        InsertRow(QStringLiteral("Customers"), Fields);
        RefreshViews();
        return Database.LastInsertId();
    }

    // Many Customers rows in one transaction, phones "+7900" + 7 digits counted from First.
    void AddNumberedContacts(int Count, const QString &FName, int First = 1)
    {
        // One transaction and one prepared statement, reset after each row so it can be bound
        // again.
        TDbTransaction Transaction(Database);
        TDbStatement Insert(Database, QStringLiteral("INSERT INTO Customers (Phone, FName) VALUES (:Phone, :FName)"));
        for (int I = First; I < First + Count; ++I) {
            Insert.Bind(QStringLiteral(":Phone"), NumberedPhone(I));
            Insert.Bind(QStringLiteral(":FName"), FName);
            Insert.Execute();
            Insert.Reset();
        }
        Transaction.Commit();
        RefreshViews();
    }

    // Worked: I = 42 gives "+79000000042", the number zero-padded to seven digits.
    static QString NumberedPhone(int I) { return QStringLiteral("+7900%1").arg(I, 7, 10, QLatin1Char('0')); }

    void AddToBlackList(const QString &Phone)
    {
        InsertRow(QStringLiteral("BlackList"), {{QStringLiteral("Phone"), Phone}});
    }

    void RefreshViews()
    {
        // Both views are re-read and moved to their first row.
        Groups.tblCustomers().Refresh();
        Groups.tblCustomers().First();
        Groups.tblCustomersGrid().Refresh();
        Groups.tblCustomersGrid().First();
    }

    void InsertRow(const QString &Table, const TFields &Fields)
    {
        QStringList Names;
        QStringList Params;
        TDbParams Values;
        // Each column becomes a ":Name" parameter bound to its value; the table and column names
        // go into the SQL text as given.
        for (const auto &[Name, Value] : Fields) {
            Names.append(Name);
            Params.append(QLatin1Char(':') + Name);
            Values.emplace_back(QLatin1Char(':') + Name, Value);
        }
        Database.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(Table, Names.join(QLatin1Char(',')), Params.join(QLatin1Char(','))),
                         Values);
    }

    // Declaration order sets construction order: folder, then database, then the groups that take
    // the database, then the composer that takes the groups.
    QTemporaryDir FFolder;
    TDatabase Database;
    TContactGroups Groups{Database};
    TMessageComposer Composer{Groups};
};

class ComposeTest : public ::testing::Test
{
protected:
    // The store is declared first, so it exists before the references below bind to its members.
    std::unique_ptr<TComposeStore> Store = std::make_unique<TComposeStore>();
    TDatabase &Database = Store->Database;
    TContactGroups &Groups = Store->Groups;
    TMessageComposer &Composer = Store->Composer;
};

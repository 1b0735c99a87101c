#pragma once

#include "store/Database.h"
#include "store/Schema.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A new contact database (Customers, Tables, Filters, Templates, BlackList) in a temporary folder.
class ContactStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateStore(); }

    void CreateStore(const QString &Password = QString())
    {
        ASSERT_TRUE(FFolder.isValid());
        FDatabase.Create(FFolder.filePath(QStringLiteral("Pelicast.db")), Password);
        WriteSchemaVersion(FDatabase);
        EnsureTables(FDatabase);
    }

    // Customers rows with the given phones, in this order.
    void AddContacts(const QStringList &Phones)
    {
        TDbTransaction Transaction(FDatabase);
        TDbStatement Insert(FDatabase, QStringLiteral("INSERT INTO Customers (Phone, Sent) VALUES (:Phone, 0)"));
        for (const QString &Phone : Phones) {
            Insert.Bind(QStringLiteral(":Phone"), Phone);
            Insert.Execute();
            Insert.Reset();
        }
        Transaction.Commit();
    }

    QTemporaryDir FFolder;
    TDatabase FDatabase;
};

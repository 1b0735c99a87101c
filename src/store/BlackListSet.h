#pragma once

#include "store/Database.h"

#include <QSet>
#include <QString>

// The numbers of the black list as a set of normalised recipient phones, read before a mailing; a mailing
// skips every recipient found in it. Editing the black list does not change a loaded set.
class TBlackListSet
{
public:
    // Reads the table BlackList: every Phone normalised with NormalizeRecipientPhone, empty results left
    // out. Any error while reading leaves the set empty.
    void LoadBlackList(TDatabase &Database);
    // True when Phone (already normalised by the caller) is in the set.
    bool IsBlackListed(const QString &Phone) const { return FPhones.contains(Phone); }
    qsizetype Count() const { return FPhones.size(); }
    void Clear() { FPhones.clear(); }

private:
    QSet<QString> FPhones;
};

// Adds a contact's phone, as stored, to the black list with today's date. Returns the message to show
// ("Повторный номер телефона в черном списке" for a number already there, "Ошибка: ..." for any other
// failure), empty on success.
QString AddToBlackList(TDatabase &Database, const QString &Phone);

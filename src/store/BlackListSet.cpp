/*
 * Loads the black list table into an in-memory set of normalised phones, and adds numbers to that
 * table while turning a refused insert into a message for the user.
 */
#include "store/BlackListSet.h"

#include "core/Phone.h"
#include "core/Platform.h"
#include "store/DatabaseError.h"
#include "store/Schema.h"
#include "store/SendStatus.h"

using namespace Qt::Literals::StringLiterals;

void TBlackListSet::LoadBlackList(TDatabase &Database)
{
    FPhones.clear();
    try {
        QSet<QString> Phones;
        TDbStatement Statement(Database, u"SELECT Phone FROM "_s + QuoteIdentifier(StoreTables::BlackList));
        const TDbRows Rows = Statement.Query();
        for (const auto &Row : Rows.Rows) {
            const QString Phone = NormalizeRecipientPhone(Row.front().ToString());
            if (!Phone.isEmpty())
                Phones.insert(Phone);
        }
        // The rows are gathered in a local set and moved into FPhones only after the whole read
        // succeeds, so a failure halfway never leaves a partial set.
        FPhones = std::move(Phones);
    } catch (const Exception &) {
        FPhones.clear();
    }
}

QString AddToBlackList(TDatabase &Database, const QString &Phone)
{
    try {
        InsertIntoBlackList(Database, Phone);
        return {};
    } catch (const EDatabaseError &Error) {
        // A unique-index violation means the number is already listed.
        if (Error.IsUniqueViolation())
            return Translate("Повторный номер телефона в черном списке");
        return Translate("Ошибка: %1").arg(Error.Message());
    }
}

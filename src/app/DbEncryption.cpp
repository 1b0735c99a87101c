#include "app/DbEncryption.h"

#include "app/AppSession.h"
#include "core/Platform.h"
#include "store/DatabaseError.h"

#include <exception>

std::optional<QString> ValidateDbEncryption(bool Encrypt, const QString &Password, const QString &Confirmation)
{
    if (!Encrypt)
        return std::nullopt;
    if (Password.isEmpty())
        return Translate("Пароль должен быть задан!");
    if (Password != Confirmation)
        return Translate("Пароль подтвержден неверно!\r\nПароль и подтверждение должны совпадать.");
    return std::nullopt;
}

bool IsEncryptionChange(bool HasPassword, const TDbEncryptionChoice &Choice)
{
    return HasPassword || Choice.Encrypt;
}

bool ChangeEncryption(TAppSession &Session, const TDbEncryptionChoice &Choice)
{
    TDatabase &Database = Session.Database();
    if (!IsEncryptionChange(Database.HasPassword(), Choice))
        return false;
    if (const std::optional<QString> Error = ValidateDbEncryption(Choice.Encrypt, Choice.Password, Choice.Password))
        throw EDatabaseError(*Error);
    Session.PostPendingEdit();

    // The views read the file through statements of the connection; closed, so that the connection lets the
    // file go when the change closes it.
    TContactGroups &Groups = Session.Groups();
    TTableView &Grid = Groups.tblCustomersGrid();
    TTableView &Processing = Groups.tblCustomers();
    const bool GridOpen = Grid.IsOpen();
    const bool ProcessingOpen = Processing.IsOpen();
    const TFilterState Filter = Groups.Filter();
    for (TTableView *View : {&Grid, &Processing}) {
        View->Close();
        View->ClearFilter(); // put back below, once
    }

    std::exception_ptr Failure;
    try {
        Database.ChangePassword(Choice.Encrypt ? Choice.Password : QString());
    } catch (const EDatabaseError &Error) {
        // The engine's "database is locked" says nothing to a person who has another window open.
        Failure =
            std::make_exception_ptr(Error.IsBusy() ? EDatabaseError(DatabaseInUseMessage(), Error.Code()) : Error);
    }

    // The same view objects again, so that the page's grid keeps showing them: the same group and columns,
    // and the same filter under the same name.
    if (ProcessingOpen)
        Processing.Open();
    if (GridOpen)
        Grid.Open();
    if (GridOpen && Filter.IsOn())
        Groups.ApplyFilter(Filter.Name(), Filter.Expression(), Filter.Words());
    Session.ReloadSavedFilters();
    Session.Templates().LoadTemplatesMenu();

    if (Failure)
        std::rethrow_exception(Failure);
    return true;
}

/*
 * Rethrows the stored exception so the catch clauses can choose a message by type. A data-edit
 * error shows its own message with the information icon and returns at once. Every other kind
 * fills Message and falls through to one shared error box.
 */
#include "ui/UnexpectedError.h"

#include "core/Exception.h"
#include "core/Platform.h"
#include "store/GridEditing.h"
#include "ui/MessageBoxes.h"

void ShowUnexpectedError(const std::exception_ptr &Error, QWidget *Parent)
{
    const QString Title = Translate("Ошибка");
    QString Message;
    try {
        // The handlers are tried in the written order, so an exception that matches several of
        // them is taken by the first.
        std::rethrow_exception(Error);
    } catch (const EDataEditError &E) {
        TMessageBoxes::Show(Parent, E.Message(), Title, TMsgButtons::Ok, TMsgIcon::Information);
        return;
    } catch (const EDatabaseError &E) {
        Message = E.Message();
        // The statement goes only to the warning log and never into the box. An empty statement
        // logs nothing.
        if (!E.Statement().isEmpty())
            qWarning("Database error: %s (%s)", qUtf8Printable(Message), qUtf8Printable(E.Statement()));
    } catch (const Exception &E) {
        Message = E.Message();
    } catch (const std::exception &E) {
        Message = QString::fromLocal8Bit(E.what());
    } catch (...) {
        // A thrown value of an unknown type still gets the box, with "?" as its message.
        Message = QStringLiteral("?");
    }
    TMessageBoxes::Show(Parent,
                        Translate("Непредвиденная ошибка: \r\n%1\r\n"
                                  "Пожалуйста, сообщите нам, как вы получили эту ошибку. Спасибо!")
                            .arg(Message),
                        Title, TMsgButtons::Ok, TMsgIcon::Error);
}

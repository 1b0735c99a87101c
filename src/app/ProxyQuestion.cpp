/*
 * Asks, after a connection error, whether a proxy is used, and changes the proxy settings from the
 * answer, returning whether a retry can help.
 */
#include "app/ProxyQuestion.h"

#include "core/Interaction.h"
#include "core/Platform.h"
#include "core/ProxySettings.h"
#include "runs/RunTexts.h"

using namespace Qt::Literals::StringLiterals;

bool AskUseProxy(TInteraction &Interaction, const QString &Message)
{
    const TMsgResult Answer =
        Interaction.ShowMessageBox(ErrorText(Message) + u"\r\n"_s + Translate("Вы используете прокси-сервер?"),
                                   Translate("Ошибка"), TMsgButtons::YesNo, TMsgIcon::Error);
    if (Answer == TMsgResult::Yes) {
        // Switched on even when the dialog is then cancelled: the next save keeps it on.
        ProxySettings().SetUseProxy(true);
        return Interaction.EditProxySettings();
    }
    // On No, a proxy that was on is switched off and true is returned so the caller retries; with
    // the proxy already off nothing changed, so false.
    if (ProxySettings().UseProxy()) {
        ProxySettings().SetUseProxy(false);
        return true;
    }
    return false;
}

#pragma once

#include <QString>

class TInteraction;

// The question after a failed connection: "Ошибка: <Message>" and "Вы используете прокси-сервер?". Yes
// switches the proxy on and opens the proxy dialog; No switches a proxy in use off. True when the answer
// changed the proxy settings (the dialog was confirmed, or a proxy in use was switched off), so that the
// caller tries again.
bool AskUseProxy(TInteraction &Interaction, const QString &Message);

#pragma once

#include <QString>
#include <QStringList>

// Texts that leave the program's hands (logs, traces, error messages) carry no password: what may hold one
// goes through MaskSecrets first.

// What stands in a text in place of a password.
inline const QString MaskedSecret = QStringLiteral("***");

// Text with every occurrence of each non-empty Secret (also percent-encoded, as in a query string), the
// password of every "user:password@" (a URL's or a proxy address's credentials) and the value of every
// "password=" query parameter replaced by MaskedSecret.
QString MaskSecrets(const QString &Text, const QStringList &Secrets = {});

// The password an address carries in front of its host ("http://user:password@host:port"), empty when none.
QString PasswordInAddress(const QString &Address);

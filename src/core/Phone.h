#pragma once

#include <QString>
#include <QStringList>

// Phone numbers arrive typed by hand, imported from contact files or read from automation files. These
// functions bring them into the international form "+<country code><number>" the gateways expect.

// Drops everything before the first digit or "+", then every later character that is not a digit.
// "tel. +7 (900) 123-45-67" gives "+79001234567"; a text without digits and "+" gives empty.
QString CleanPhone(const QString &Text);

// For a phone (IsPhone) of at least 8 characters: a leading "8" is replaced by "+" and CountryCode (kept
// when CountryCode is empty); any other phone without "+" gets one. Other texts come back unchanged.
QString AddCountryCode(const QString &Text, const QString &CountryCode);

// As AddCountryCode, but a leading "8" is left alone: a phone of at least 8 characters just gets its "+".
QString AddPlus(const QString &Text);

// AddCountryCode(CleanPhone(Text), CountryCode).
QString NormalizePhone(const QString &Text, const QString &CountryCode);

// AddPlus(CleanPhone(Text)).
QString NormalizePhoneKeepPrefix(const QString &Text);

// The country code of the program's home country, taken from the first line of the translated list of
// countries: "7" for Russia.
QString DefaultCountryCode();

// NormalizePhone with the default country code; for phones read from automation files.
QString NormalizeRecipientPhone(const QString &Text);

// Turns a short local number (a phone of at most 7 characters without "+") into a full one by trying the
// prefix rules in order, Prefixes[i] being replaced by Replacements[i], until the result starts with "+".
QString ExpandLocalPhone(const QString &Phone, const QStringList &Prefixes, const QStringList &Replacements);

// Prefix + Text unless Text already starts with Prefix.
QString EnsurePrefix(const QString &Text, const QString &Prefix);

// Replacement + the rest of Text when Text starts with Prefix; otherwise Text.
QString ReplacePrefix(const QString &Text, const QString &Prefix, const QString &Replacement);

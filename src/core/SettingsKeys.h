#pragma once

#include "core/Platform.h"

#include <QString>

// Every section, key and default of the settings file (Pelicast.ini). Readers and writers name keys only
// through these constants, so that one spelling serves the whole program. Names compare without regard
// to letter case in the file; the spelling here is the one written.
//
// The values are plain namespace-scope strings: use them from functions, not from static initialisers
// of other files.
namespace SettingsKeys {

using namespace Qt::Literals::StringLiterals;

// Sections. Besides these, every group table has a section of its own, named after the table.
inline const QString SectionSettings = u"Settings"_s;
inline const QString SectionAutomatization = u"Automatization"_s;
inline const QString SectionComPort = u"ComPort"_s;
inline const QString SectionVersion = u"Version"_s;

// [Version]
inline const QString NewVersion = u"NewVersion"_s; // "dd.MM.yyyy"
// The release date of this build; also taken when the stored value is blank.
inline const QString DefaultNewVersion = u"01.10.2013"_s;

// [Settings]: the language of the window, "ru" (the default) or "en".
inline const QString Language = u"Language"_s;
inline const QString DefaultLanguage = u"ru"_s;

// [Settings]: the gateway account.
inline const QString GatewayUser = u"GatewayUser"_s;
inline const QString GatewayPassword = u"GatewayPassword"_s; // plain text
inline const QString Balance = u"Balance"_s;                 // decimal roubles, negative: none known
inline const QString Tariff = u"Tariff"_s;                   // decimal roubles per part, negative: none known
inline constexpr double DefaultBalance = -1;
inline constexpr double DefaultTariff = -1;
inline const QString GatewayFrom = u"GatewayFrom"_s; // sender address
inline const QString DefaultGatewayFrom = u"TESTSMS"_s;

// [Settings]: phone cleaning. Rules are numbered from 1 without gaps: PhoneConversionRule1, ...
inline const QString PhoneConversionRulePrefix = u"PhoneConversionRule"_s;
inline QString PhoneConversionRule(int Number)
{
    return PhoneConversionRulePrefix + QString::number(Number);
}
// Default: DefaultCountryCode() of core/Phone.h.
inline const QString PhoneCode = u"PhoneCode"_s;

// [Settings]: the message page. Line breaks of the template are stored as TemplateLineBreak.
inline const QString Template = u"Template"_s;
inline const QString TemplateLineBreak = u"<CR>"_s;
inline QString DefaultTemplate()
{
    return Translate("((D)), приглашаем Вас на распродажу - скидки до 50%!");
}
inline const QString TransliterateMessage = u"TransliterateMessage"_s;
inline constexpr bool DefaultTransliterateMessage = false;

// [Settings]: the proxy server, kept by the proxy settings object.
inline const QString UseProxy = u"UseProxy"_s;
inline constexpr bool DefaultUseProxy = false;
inline const QString Proxy = u"Proxy"_s; // "host:port"
inline const QString ProxyUser = u"ProxyUser"_s;
inline const QString ProxyPassword = u"ProxyPassword"_s; // plain text

// [Settings]: keys the program only reads; they are set by hand.
inline const QString DatabasePath = u"DatabasePath"_s; // folder of the database, empty: the settings folder
inline const QString SettingsPage = u"SettingsPage"_s; // device of the command-line automation
inline constexpr int DefaultSettingsPage = 0;
inline constexpr int SettingsPageGSMModem = 1; // any other value means the web gateway
inline const QString ComPort = u"ComPort"_s;   // serial port of the modem
inline const QString SendDelay = u"SendDelay"_s;
inline constexpr int DefaultSendDelay = 0;
inline const QString FailedSendAttemptCount = u"FailedSendAttemptCount"_s;
inline constexpr int DefaultFailedSendAttemptCount = 4;
inline const QString FailedSendAttemptDelay = u"FailedSendAttemptDelay"_s;
inline constexpr int DefaultFailedSendAttemptDelay = 10;
inline const QString SendError500Severity = u"SendError500Severity"_s;
inline constexpr int DefaultSendError500Severity = 0;

// [Settings]: keys of earlier versions, removed by every save.
inline const QString FlashSMS = u"FlashSMS"_s;
inline const QString LifeTime = u"LifeTime"_s;
inline const QString TestFlashSMS = u"TestFlashSMS"_s;

// [ComPort]: the modem's port, read only.
inline const QString BaudRate = u"BaudRate"_s;
inline constexpr int DefaultBaudRate = 57600;
inline const QString Parity = u"Parity"_s;
inline constexpr int DefaultParity = 0;
inline const QString FlowControl = u"FlowControl"_s;
inline constexpr int DefaultFlowControl = 0;

// [Automatization]
inline const QString FolderToMonitor = u"FolderToMonitor"_s;
inline const QString MoveToFolder = u"MoveToFolder"_s;
inline const QString LogFolder = u"LogFolder"_s;
inline const QString FileAction = u"FileAction"_s;
inline constexpr int FileActionDelete = 0;
inline constexpr int FileActionMove = 1;
inline constexpr int DefaultFileAction = FileActionDelete;

// [<group table>]: the width a hidden grid column had, by its index in the grid.
inline const QString ColumnWidthPrefix = u"ColumnWidth"_s;
inline QString ColumnWidth(int ColumnIndex)
{
    return ColumnWidthPrefix + QString::number(ColumnIndex);
}
inline constexpr int DefaultColumnWidth = 75;

} // namespace SettingsKeys

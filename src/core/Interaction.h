#pragma once

#include "core/Platform.h"

#include <QString>

#include <optional>

// Everything the engine needs from a person: message boxes and questions, the name dialog, the proxy
// dialog, the account wizard, opening a page in the browser. The window implements it with real dialogs;
// tests and headless runs implement it with scripted answers.
// Threads: any thread calls it. A work running on a worker thread calls it from that thread; the
// implementation answers only when the person has (the window runs every call on the user-interface thread,
// as a blocking queued call from a worker, and waits).

enum class TMsgIcon
{
    None,
    Information,
    Warning,
    Error,
    Question
};

enum class TMsgButtons
{
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel
};

enum class TMsgResult
{
    Ok,
    Cancel,
    Yes,
    No,
    Retry
};

class TInteraction
{
public:
    virtual ~TInteraction() = default;

    // Shows Text under Title with the buttons and the icon; returns the button pressed (Ok for a plain
    // message; Cancel when the box is closed otherwise).
    virtual TMsgResult ShowMessageBox(const QString &Text, const QString &Title, TMsgButtons Buttons,
                                      TMsgIcon Icon) = 0;

    // The name dialog: one line edit labelled Label, holding Proposal. nullopt when cancelled.
    virtual std::optional<QString> AskName(const QString &Label, const QString &Proposal) = 0;

    // Opens the proxy settings dialog on the shared proxy settings; true when the person confirmed it
    // (the settings are then changed and saved).
    virtual bool EditProxySettings() = 0;

    // Runs the account wizard; true when it ended with OK (the account is then stored).
    virtual bool RunAccountWizard() = 0;

    // Opens a page in the person's browser.
    virtual void OpenUrl(const QString &Url) = 0;

    // Shorthands for the boxes every part of the program shows.
    void ShowError(const QString &Text) { ShowMessageBox(Text, Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Error); }
    void ShowInformation(const QString &Text)
    {
        ShowMessageBox(Text, Translate("Информация"), TMsgButtons::Ok, TMsgIcon::Information);
    }
    bool Confirm(const QString &Text)
    {
        return ShowMessageBox(Text, Translate("Подтверждение"), TMsgButtons::YesNo, TMsgIcon::Question) ==
               TMsgResult::Yes;
    }
};

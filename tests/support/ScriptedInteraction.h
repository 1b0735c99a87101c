#pragma once

#include "core/Interaction.h"

#include <QList>
#include <QString>

#include <deque>
#include <optional>

// The person answering the engine's questions from a script: every box and name dialog is recorded, and
// the answers come from queues. A box with no answer queued gets Ok when it has only that button, No when it
// asks Yes or No, Cancel otherwise; a name dialog with none queued is cancelled.
class TScriptedInteraction : public TInteraction
{
public:
    struct TBox
    {
        QString Text;
        QString Title;
        TMsgButtons Buttons;
        TMsgIcon Icon;
    };
    struct TNameQuestion
    {
        QString Label;
        QString Proposal;
    };

    TMsgResult ShowMessageBox(const QString &Text, const QString &Title, TMsgButtons Buttons, TMsgIcon Icon) override
    {
        Boxes.push_back({Text, Title, Buttons, Icon});
        if (!BoxAnswers.empty()) {
            const TMsgResult Answer = BoxAnswers.front();
            BoxAnswers.pop_front();
            return Answer;
        }
        if (Buttons == TMsgButtons::Ok)
            return TMsgResult::Ok;
        return Buttons == TMsgButtons::YesNo ? TMsgResult::No : TMsgResult::Cancel;
    }

    std::optional<QString> AskName(const QString &Label, const QString &Proposal) override
    {
        NameQuestions.push_back({Label, Proposal});
        if (NameAnswers.empty())
            return std::nullopt;
        const std::optional<QString> Answer = NameAnswers.front();
        NameAnswers.pop_front();
        return Answer;
    }

    bool EditProxySettings() override { return false; }
    bool RunAccountWizard() override { return false; }
    void OpenUrl(const QString &) override {}

    std::deque<TMsgResult> BoxAnswers;
    std::deque<std::optional<QString>> NameAnswers;
    QList<TBox> Boxes;
    QList<TNameQuestion> NameQuestions;
};

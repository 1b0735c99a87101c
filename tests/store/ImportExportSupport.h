#pragma once

#include "core/Interaction.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <deque>

// A person answering the engine's questions from a script: every box asked is recorded, answers come from
// a queue (Ok for plain messages, No once the queue is empty).
class TScriptedInteraction : public TInteraction
{
public:
    struct TAsked
    {
        QString Text;
        QString Title;
        TMsgButtons Buttons;
        TMsgIcon Icon;
    };

    std::deque<TMsgResult> Answers;
    QList<TAsked> Asked;

    TMsgResult ShowMessageBox(const QString &Text, const QString &Title, TMsgButtons Buttons, TMsgIcon Icon) override
    {
        Asked.append(TAsked{Text, Title, Buttons, Icon});
        if (Buttons == TMsgButtons::Ok)
            return TMsgResult::Ok;
        if (Answers.empty())
            return TMsgResult::No;
        const TMsgResult Answer = Answers.front();
        Answers.pop_front();
        return Answer;
    }
    std::optional<QString> AskName(const QString &, const QString &) override { return std::nullopt; }
    bool EditProxySettings() override { return false; }
    bool RunAccountWizard() override { return false; }
    void OpenUrl(const QString &) override {}
};

// Writes Data into the file, replacing it.
inline void WriteBytes(const QString &FileName, const QByteArray &Data)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Data) != Data.size())
        throw std::runtime_error("cannot write test file");
}

inline QByteArray ReadBytes(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return QByteArray();
    return File.readAll();
}

#pragma once

#include <QString>

// The progress window as a long work sees it: one or two lines of text, an optional bar, and hiding the
// window before a question. A work that runs without a window gets no reporter at all (nullptr).
// Threads: called by the work on its worker thread. The window applies each report on the user-interface
// thread, at most about 25 a second (the latest values win and the last report of a work is always
// applied); HideProgress is applied at once and in order with the questions that follow it.
class TProgressReporter
{
public:
    virtual ~TProgressReporter() = default;

    // Sets both texts, the bar (shown only when Min < Max) and the title (kept when empty). An empty Msg1
    // leaves the first line as it was.
    virtual void ShowProgress(const QString &Msg1, const QString &Msg2, int Pos, int Max, int Min,
                              const QString &Title) = 0;
    void ShowProgress(const QString &Msg, const QString &Title, int Max)
    {
        ShowProgress(Msg, QString(), 0, Max, 0, Title);
    }

    // Sets the second line and the bar position.
    virtual void StepProgress(const QString &Msg, int Pos) = 0;
    void StepProgress(int Pos) { StepProgress(QString(), Pos); }
    void StepProgress(const QString &Msg) { StepProgress(Msg, Position() + 1); }

    // The last bar position reported.
    virtual int Position() const = 0;

    // Hides the window (before an error box or a question); the next report shows it again.
    virtual void HideProgress() = 0;
};

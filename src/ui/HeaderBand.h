#pragma once

#include <QWidget>

class QLabel;
class QHBoxLayout;

// The band above the pages: the page's title in bold and its description on the left, the login panel
// on the right, and, while the embedded sandbox serves as the operator, a marked line saying so.
//
// Threads: user-interface thread only.
class THeaderBand : public QWidget
{
public:
    explicit THeaderBand(QWidget *Parent = nullptr);

    void SetTexts(const QString &Title, const QString &Description);
    void SetRightPanel(QWidget *Panel);
    void ShowSandboxNotice(bool Visible);

    QString Title() const;
    QString Description() const;
    QLabel *SandboxNotice() const { return lblSandbox; }

    // "Песочница: настоящие СМС не отправляются".
    static QString SandboxNoticeText();

private:
    QLabel *lblTitle = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblSandbox = nullptr;
    QHBoxLayout *FLayout = nullptr;
    class QVBoxLayout *FRight = nullptr;
};

#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class QToolButton;
class TAppState;

// The right side of the header band: logged out "Войти | Зарегистрироваться"; logged in "Логин: name" with
// "Выйти", the balance with its tariff hint, its refresh button and the top-up link (replaced by its
// waiting text for five seconds after a click).
//
// Threads: user-interface thread only. The actions that reach the network run through RunBusy, which
// keeps the window painting while they wait.
class TLoginPanelView : public QWidget
{
public:
    using TBusyRunner = std::function<void(const std::function<void()> &Action)>;

    TLoginPanelView(TAppState &State, TBusyRunner RunBusy, QWidget *Parent = nullptr);

    // Shows what the state's LoginPanel() and BalanceDisplay() hold.
    void Refresh();

    // The header's handlers.
    void LogInClick();
    void RegisterClick();
    void LogOutClick();
    void RefreshBalanceClick();
    void TopUpClick();

    QLabel *UserNameLabel() const { return lblUserName; }
    QLabel *BalanceLabel() const { return lblBalanceValue; }
    QLabel *TopUpLink() const { return lblTopUp; }
    QLabel *TopUpWaitingLabel() const { return lblTopUpWaiting; }
    QWidget *LoggedInPanel() const { return FLoggedIn; }
    QWidget *LoggedOutPanel() const { return FLoggedOut; }
    QWidget *BalancePanel() const { return FBalance; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QLabel *Link(const QString &Caption, const std::function<void()> &Action);
    void ElideUserName();

    TAppState &FState;
    TBusyRunner FRunBusy;
    QWidget *FLoggedOut = nullptr;
    QWidget *FLoggedIn = nullptr;
    QWidget *FBalance = nullptr;
    QLabel *lblUserName = nullptr;
    QLabel *lblBalanceValue = nullptr;
    QToolButton *btnRefreshBalance = nullptr;
    QLabel *lblTopUp = nullptr;
    QLabel *lblTopUpWaiting = nullptr;
    QTimer *FIncreaseBalanceTimer = nullptr;
    QString FUserName;
};

/*
 * Builds three rows inside one vertical layout: the logged-out links, the logged-in name with its
 * log-out link, and the balance row. Refresh shows or hides these rows from the state's LoginPanel
 * and BalanceDisplay. Each link is a QLabel made by Link, and every handler passes its call on
 * FState.Login() through RunBusy. The user name is kept in FUserName and elided again on each
 * resize of its label through the event filter.
 */
#include "ui/LoginPanel.h"

#include "app/AppState.h"
#include "app/GatewayLogin.h"
#include "core/Platform.h"
#include "ui/DialogParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TLoginPanelView::TLoginPanelView(TAppState &State, TBusyRunner RunBusy, QWidget *Parent)
    : QWidget(Parent)
    , FState(State)
    , FRunBusy(std::move(RunBusy))
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(2);

    FLoggedOut = new QWidget(this);
    auto *Out = new QHBoxLayout(FLoggedOut);
    Out->setContentsMargins(0, 0, 0, 0);
    Out->addStretch(1);
    Out->addWidget(Link(TLoginPanel::LogInCaption(), [this] { LogInClick(); }));
    Out->addWidget(new QLabel(TLoginPanel::Separator(), FLoggedOut));
    Out->addWidget(Link(TLoginPanel::RegisterCaption(), [this] { RegisterClick(); }));

    FLoggedIn = new QWidget(this);
    auto *In = new QHBoxLayout(FLoggedIn);
    In->setContentsMargins(0, 0, 0, 0);
    lblUserName = new QLabel(FLoggedIn);
    // The name takes the room the header leaves and is cut with an ellipsis when that is too little.
    lblUserName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblUserName->setMinimumWidth(40);
    lblUserName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The filter catches the label's resizes, since the elided text depends on its width.
    lblUserName->installEventFilter(this);
    In->addWidget(lblUserName, 1);
    In->addWidget(Link(TLoginPanel::LogOutCaption(), [this] { LogOutClick(); }));

    FBalance = new QWidget(this);
    auto *Balance = new QHBoxLayout(FBalance);
    Balance->setContentsMargins(0, 0, 0, 0);
    Balance->addStretch(1);
    Balance->addWidget(new QLabel(TBalanceDisplay::BalanceCaption(), FBalance));
    lblBalanceValue = new QLabel(FBalance);
    MakeBold(lblBalanceValue);
    Balance->addWidget(lblBalanceValue);
    Balance->addWidget(new QLabel(TBalanceDisplay::CurrencyCaption(), FBalance));
    btnRefreshBalance = new QToolButton(FBalance);
    btnRefreshBalance->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnRefreshBalance->setToolTip(TBalanceDisplay::RefreshHint());
    btnRefreshBalance->setAutoRaise(true);
    connect(btnRefreshBalance, &QToolButton::clicked, this, [this] { RefreshBalanceClick(); });
    Balance->addWidget(btnRefreshBalance);
    lblTopUp = Link(TBalanceDisplay::TopUpCaption(), [this] { TopUpClick(); });
    Balance->addWidget(lblTopUp);
    lblTopUpWaiting = Link(TBalanceDisplay::TopUpWaitingText(), [this] { TopUpClick(); });
    lblTopUpWaiting->setText(TBalanceDisplay::TopUpWaitingText());
    lblTopUpWaiting->hide();
    Balance->addWidget(lblTopUpWaiting);

    Layout->addWidget(FLoggedOut);
    Layout->addWidget(FLoggedIn);
    Layout->addWidget(FBalance);
    Refresh();
}

QLabel *TLoginPanelView::Link(const QString &Caption, const std::function<void()> &Action)
{
    // The href is unused, because any activation runs Action. Escaping keeps a caption's
    // characters from being read as markup.
    auto *Label = new QLabel(u"<a href=\"#\">"_s + Caption.toHtmlEscaped() + u"</a>"_s, this);
    Label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(Label, &QLabel::linkActivated, this, [Action](const QString &) { Action(); });
    return Label;
}

void TLoginPanelView::Refresh()
{
    const TLoginPanel &Panel = FState.LoginPanel();
    FLoggedIn->setVisible(Panel.LoggedIn);
    FLoggedOut->setVisible(!Panel.LoggedIn);
    FUserName = Panel.UserName;
    ElideUserName();
    const TBalanceDisplay &Display = FState.BalanceDisplay();
    // The balance row needs both a logged-in panel and a visible display; while logged out, it
    // stays hidden whatever the display says.
    FBalance->setVisible(Panel.LoggedIn && Display.Visible);
    lblBalanceValue->setText(Display.Value);
    FBalance->setToolTip(Display.Hint);
    lblBalanceValue->setToolTip(Display.Hint);
    // Exactly one of the top-up link and its waiting text is visible.
    lblTopUp->setVisible(!Display.TopUpWaiting);
    lblTopUpWaiting->setVisible(Display.TopUpWaiting);
}

void TLoginPanelView::ElideUserName()
{
    const QString Full = TLoginPanel::LoginText(FUserName);
    // The label's current width bounds the shown text, while the tooltip holds the full text.
    lblUserName->setText(lblUserName->fontMetrics().elidedText(Full, Qt::ElideRight, lblUserName->width()));
    lblUserName->setToolTip(Full);
}

bool TLoginPanelView::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == lblUserName && Event->type() == QEvent::Resize)
        ElideUserName();
    // Other events and objects go on to the base class's handling.
    return QWidget::eventFilter(Watched, Event);
}

void TLoginPanelView::LogInClick()
{
    FRunBusy([this] { FState.Login().LogIn(); });
}

void TLoginPanelView::RegisterClick()
{
    FRunBusy([this] { FState.Login().Register(); });
}

void TLoginPanelView::LogOutClick()
{
    FRunBusy([this] { FState.Login().LogOut(); });
}

void TLoginPanelView::RefreshBalanceClick()
{
    FRunBusy([this] { FState.Login().RefreshBalance(); });
}

void TLoginPanelView::TopUpClick()
{
    // The timer is made on the first click and reused. It is single-shot, and start on a running
    // timer restarts its interval, so each click counts the wait from that click.
    if (FIncreaseBalanceTimer == nullptr) {
        FIncreaseBalanceTimer = new QTimer(this);
        FIncreaseBalanceTimer->setSingleShot(true);
        FIncreaseBalanceTimer->setInterval(TGatewayLogin::TopUpWaitingMs);
        connect(FIncreaseBalanceTimer, &QTimer::timeout, this, [this] { FState.Login().TopUpTimerElapsed(); });
    }
    // The link comes back five seconds later whatever the request does.
    FIncreaseBalanceTimer->start();
    // The timer is started before the request, so its wait runs while RunBusy waits on the
    // network.
    FRunBusy([this] { FState.Login().TopUpBalance(); });
}

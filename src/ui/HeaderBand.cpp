/*
 * Builds the band widget from two columns. The left column holds the title and a wrapping
 * description and takes the spare width. The right column holds whatever panel SetRightPanel adds,
 * above the sandbox notice, which stays hidden until ShowSandboxNotice turns it on.
 */
#include "ui/HeaderBand.h"

#include "core/Platform.h"
#include "ui/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

THeaderBand::THeaderBand(QWidget *Parent)
    : QWidget(Parent)
{
    // The background is filled with the palette's Base colour rather than Window, so the band
    // stands apart from the pages below it.
    setAutoFillBackground(true);
    QPalette Colours = palette();
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Base));
    setPalette(Colours);

    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(16, 10, 16, 10);
    auto *Left = new QVBoxLayout;
    lblTitle = new QLabel(this);
    MakeBold(lblTitle, 1.3);
    lblDescription = new QLabel(this);
    lblDescription->setWordWrap(true);
    Left->addWidget(lblTitle);
    Left->addWidget(lblDescription);
    Left->addStretch(1);
    FLayout->addLayout(Left, 1);
    FRight = new QVBoxLayout;
    lblSandbox = new QLabel(SandboxNoticeText(), this);
    lblSandbox->setStyleSheet(QStringLiteral("QLabel { background: #fff3c4; color: #7a4b00; border: 1px solid #e0b44c;"
                                             " border-radius: 3px; padding: 2px 6px; font-weight: bold; }"));
    lblSandbox->setAlignment(Qt::AlignCenter);
    lblSandbox->hide();
    FRight->addWidget(lblSandbox, 0, Qt::AlignRight);
    FLayout->addLayout(FRight);
}

QString THeaderBand::SandboxNoticeText()
{
    return Translate("Песочница: настоящие СМС не отправляются");
}

void THeaderBand::SetTexts(const QString &Title, const QString &Description)
{
    lblTitle->setText(Title);
    lblDescription->setText(Description);
    // An empty description hides its label, so no blank line keeps room under the title.
    lblDescription->setVisible(!Description.isEmpty());
}

void THeaderBand::SetRightPanel(QWidget *Panel)
{
    // Index 0 puts the panel above the sandbox notice added in the constructor.
    FRight->insertWidget(0, Panel);
}

void THeaderBand::ShowSandboxNotice(bool Visible)
{
    lblSandbox->setVisible(Visible);
}

QString THeaderBand::Title() const
{
    return lblTitle->text();
}

QString THeaderBand::Description() const
{
    return lblDescription->text();
}

/*
 * Builds the About step page and handles its few actions through lambdas connected at
 * construction. Contact links and the remote-support link open through TInteraction, while the
 * folder link goes to the desktop directly. The language box writes each choice to
 * TLanguageSetting at once. It keeps two codes, the one stored and the one the page started with,
 * to decide whether the restart notice shows. A click in the read-only folder field selects its
 * whole text through the page's event filter.
 */
#include "ui/AboutPage.h"

#include "app/LanguageSetting.h"
#include "app/StepNavigator.h"
#include "core/Interaction.h"
#include "core/Platform.h"
#include "ui/DialogParts.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Makes a link whose href is only "#": the linkActivated handlers ignore the href and open the
// address they captured. The text is escaped so it shows as written.
QString Anchor(const QString &Text)
{
    return u"<a href=\"#\">"_s + Text.toHtmlEscaped() + u"</a>"_s;
}

} // namespace

TAboutPage::TAboutPage(const TAboutInfo &Info, TInteraction &Interaction, std::function<void()> EditProxy,
                       QWidget *Parent)
    : TStepPage(TStepNavigator::AboutPage, Parent)
    , FInteraction(Interaction)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(24, 18, 24, 18);
    auto *Product = new QLabel(Info.ProductLine, this);
    MakeBold(Product, 1.6);
    Layout->addWidget(Product);
    Layout->addWidget(new QLabel(Info.ReleasedLine, this));
    btnProxy = new QPushButton(Translate("Прокси-сервер..."), this);
    connect(btnProxy, &QPushButton::clicked, this, [EditProxy] { EditProxy(); });
    Layout->addWidget(btnProxy, 0, Qt::AlignLeft);

    auto *LanguageRow = new QHBoxLayout;
    auto *LanguageCaption = new QLabel(Translate("Язык программы:"), this);
    LanguageRow->addWidget(LanguageCaption);
    cbLanguage = new QComboBox(this);
    LanguageCaption->setBuddy(cbLanguage);
    // Both codes start equal, so the notice starts hidden. The item matching the stored code is
    // selected; when none matches, the box keeps the item Qt selected on the first insertion.
    FStoredLanguage = TLanguageSetting::Read();
    FStartLanguage = FStoredLanguage;
    for (const TLanguageSetting::TChoice &Choice : TLanguageSetting::Choices()) {
        cbLanguage->addItem(Choice.Name, Choice.Code);
        if (Choice.Code == FStoredLanguage)
            cbLanguage->setCurrentIndex(cbLanguage->count() - 1);
    }
    // activated fires only for the user's choice, so the programmatic reset in LanguageChosen does
    // not come back here.
    connect(cbLanguage, &QComboBox::activated, this, &TAboutPage::LanguageChosen);
    LanguageRow->addWidget(cbLanguage);
    lblLanguageNotice = new QLabel(TLanguageSetting::RestartNotice(), this);
    lblLanguageNotice->setVisible(false);
    LanguageRow->addWidget(lblLanguageNotice);
    LanguageRow->addStretch(1);
    Layout->addLayout(LanguageRow);
    Layout->addSpacing(12);

    auto *Grid = new QGridLayout;
    Grid->setColumnStretch(1, 1);
    // Of the four contact lines only the visible ones get a row, in this order. FLines pairs each
    // caption with its value label for LineValue.
    for (const TAboutInfo::TLine *Line : {&Info.Site, &Info.Support, &Info.Sales, &Info.Phone})
        if (Line->Visible)
            FLines.append({Line->Caption, AddLine(*Grid, *Line)});
    Layout->addLayout(Grid);
    // A URL of blanks hides the link; the URL opened is the untrimmed one.
    if (!Info.RemoteSupportUrl.trimmed().isEmpty()) {
        auto *Remote = new QLabel(Anchor(Translate("Скачать программу для удаленного доступа")), this);
        connect(Remote, &QLabel::linkActivated, this,
                [this, Url = Info.RemoteSupportUrl](const QString &) { FInteraction.OpenUrl(Url); });
        Layout->addWidget(Remote);
    }
    Layout->addSpacing(12);

    auto *FolderCaption =
        new QLabel(Translate("Путь к базе данных (для сохранения или восстановления базы данных):"), this);
    FolderCaption->setWordWrap(true);
    Layout->addWidget(FolderCaption);
    edDatabaseFolder = new QLineEdit(Info.DatabaseFolder, this);
    edDatabaseFolder->setReadOnly(true);
    edDatabaseFolder->installEventFilter(this);
    Layout->addWidget(edDatabaseFolder);
    auto *OpenFolder = new QLabel(Anchor(Translate("Открыть папку с базой данных")), this);
    connect(OpenFolder, &QLabel::linkActivated, this, [Folder = Info.DatabaseFolder](const QString &) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(Folder));
    });
    Layout->addWidget(OpenFolder);
    auto *Warning = new QLabel(
        Translate("Внимание! Перед копированием файлов с базой данных надо обязательно закрыть программу."), this);
    Warning->setWordWrap(true);
    Layout->addWidget(Warning);
    Layout->addStretch(1);
}

QLabel *TAboutPage::AddLine(QGridLayout &Grid, const TAboutInfo::TLine &Line)
{
    const int Row = Grid.rowCount();
    Grid.addWidget(new QLabel(Line.Caption, this), Row, 0);
    auto *Value = new QLabel(Line.Link.isEmpty() ? Line.Value.toHtmlEscaped() : Anchor(Line.Value), this);
    if (!Line.Link.isEmpty())
        connect(Value, &QLabel::linkActivated, this,
                [this, Link = Line.Link](const QString &) { FInteraction.OpenUrl(Link); });
    Grid.addWidget(Value, Row, 1);
    return Value;
}

// Choosing the language already stored does nothing. On a failed write the error is shown and the
// box returns to the stored code. On success the notice shows only while the new code differs from
// the start language, so choosing the start language again hides it.
void TAboutPage::LanguageChosen(int Index)
{
    const QString Code = cbLanguage->itemData(Index).toString();
    if (Code == FStoredLanguage)
        return;
    QString Error;
    if (!TLanguageSetting::Write(Code, &Error)) {
        FInteraction.ShowMessageBox(Error, Translate("Ошибка"), TMsgButtons::Ok, TMsgIcon::Error);
        cbLanguage->setCurrentIndex(cbLanguage->findData(FStoredLanguage));
        return;
    }
    FStoredLanguage = Code;
    // The page is made at start, when the stored language was the one this run speaks.
    lblLanguageNotice->setVisible(Code != FStartLanguage);
}

// Returns the first shown line with exactly that caption, or null.
QLabel *TAboutPage::LineValue(const QString &Caption) const
{
    for (const auto &[LineCaption, Value] : FLines)
        if (LineCaption == Caption)
            return Value;
    return nullptr;
}

bool TAboutPage::eventFilter(QObject *Watched, QEvent *Event)
{
    // A click into the folder field selects all of it, ready to be copied.
    if (Watched == edDatabaseFolder && Event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, edDatabaseFolder, [this] { edDatabaseFolder->selectAll(); });
    return TStepPage::eventFilter(Watched, Event);
}

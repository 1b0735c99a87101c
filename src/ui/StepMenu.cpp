/*
 * Builds the step menu as a grid with one picture and one label per navigator step, and restyles
 * the labels as the current step, the hovered step and the captions change. An event filter on
 * every picture and label turns the mouse entering and leaving into hover colouring. It turns a
 * left click into a navigator decision that goes to the handler: a picture click goes by page, a
 * label click by step. The navigator holds each step's enabled state, and the menu mirrors it on
 * its widgets.
 */
#include "ui/StepMenu.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

namespace {

// Maps a page to a standard style icon; any page not listed gets the generic file icon.
QStyle::StandardPixmap PictureOf(int Page)
{
    switch (Page) {
    case TStepNavigator::ContactsPage:
        return QStyle::SP_FileDialogListView;
    case TStepNavigator::MessagePage:
        return QStyle::SP_FileDialogContentsView;
    case TStepNavigator::MailingPage:
        return QStyle::SP_MediaPlay;
    case TStepNavigator::AutomationPage:
        return QStyle::SP_BrowserReload;
    case TStepNavigator::HelpPage:
        return QStyle::SP_DialogHelpButton;
    case TStepNavigator::AboutPage:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_FileIcon;
    }
}

// The caption with its accelerator underlined, as a menu shows it.
QString RichCaption(const QString &Caption, bool Bold)
{
    QString Html;
    for (qsizetype I = 0; I < Caption.size(); ++I) {
        // An '&' followed by another character underlines that character and drops the '&', so
        // "&Contacts" becomes <u>C</u>ontacts. A trailing '&' has nothing after it and is kept as
        // text.
        if (Caption[I] == u'&' && I + 1 < Caption.size()) {
            ++I;
            Html += u"<u>"_s + QString(Caption[I]).toHtmlEscaped() + u"</u>"_s;
        } else {
            // Each character is HTML-escaped, so a '<' in a caption shows as itself under rich
            // text.
            Html += QString(Caption[I]).toHtmlEscaped();
        }
    }
    return Bold ? u"<b>"_s + Html + u"</b>"_s : Html;
}

} // namespace

TStepMenu::TStepMenu(TStepNavigator &Navigator, QWidget *Parent)
    : QWidget(Parent)
    , FNavigator(Navigator)
{
    auto *Layout = new QGridLayout(this);
    Layout->setContentsMargins(12, 16, 12, 16);
    Layout->setHorizontalSpacing(8);
    Layout->setVerticalSpacing(14);
    const QList<TStepNavigator::TStep> &Steps = Navigator.Steps();
    for (int Step = 0; Step < Steps.size(); ++Step) {
        auto *Picture = new QLabel(this);
        Picture->setPixmap(style()->standardIcon(PictureOf(Steps[Step].Page)).pixmap(24, 24));
        auto *Label = new QLabel(this);
        QFont Font = Label->font();
        // Labels are 15% larger than their default font.
        Font.setPointSizeF(Font.pointSizeF() * 1.15);
        Label->setFont(Font);
        Label->setTextFormat(Qt::RichText);
        for (QLabel *Widget : {Picture, Label}) {
            Widget->setCursor(Qt::PointingHandCursor);
            Widget->installEventFilter(this);
            // Hidden steps still get their grid row and their list entries, so the indices of the
            // lists match the navigator's step indices.
            Widget->setVisible(Steps[Step].Visible);
        }
        Layout->addWidget(Picture, Step, 0);
        Layout->addWidget(Label, Step, 1);
        FPictures.append(Picture);
        FLabels.append(Label);
        FCaptions.append(Steps[Step].Caption);
        // Restyle reads the list entries appended just above, so it must come after them.
        Restyle(Step);
    }
    // A stretching row below the last step keeps the steps packed at the top.
    Layout->setRowStretch(static_cast<int>(Steps.size()), 1);
    setAutoFillBackground(true);
    QPalette Colours = palette();
    // The menu's background takes the palette's base colour instead of the window colour.
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Base));
    setPalette(Colours);
}

void TStepMenu::ShowCurrent(int Step)
{
    // Every label is restyled, so the former current step loses its bold as well.
    FCurrent = Step;
    for (int I = 0; I < FLabels.size(); ++I)
        Restyle(I);
}

void TStepMenu::SetCaption(int Step, const QString &Caption)
{
    // Step must be within the range of the steps; the index is not checked here.
    FCaptions[Step] = Caption;
    Restyle(Step);
}

void TStepMenu::SetStepEnabled(int Step, bool Enabled)
{
    // A step out of range, or one already in the wanted state, is ignored, so the navigator hears
    // only of real changes.
    if (Step < 0 || Step >= FLabels.size() || FNavigator.Steps()[Step].Enabled == Enabled)
        return;
    FNavigator.SetStepEnabled(Step, Enabled);
    FLabels[Step]->setEnabled(Enabled);
    FPictures[Step]->setEnabled(Enabled);
    // Restyling drops the blue of a hovered step that has just been disabled.
    Restyle(Step);
}

void TStepMenu::Restyle(int Step)
{
    QLabel *Label = FLabels[Step];
    Label->setText(RichCaption(FCaptions[Step], Step == FCurrent));
    // As wide as the caption in bold, so that the menu keeps its width whichever step is current.
    QFont Bold = Label->font();
    Bold.setBold(true);
    // The width is measured on the plain caption rather than on the HTML, with 4 pixels of slack.
    Label->setMinimumWidth(QFontMetrics(Bold).horizontalAdvance(TStepNavigator::PlainCaption(FCaptions[Step])) + 4);
    QPalette Colours = Label->palette();
    // Blue appears only on a step that is both hovered and enabled. Otherwise the application
    // palette's text colour for labels is set, which also undoes an earlier blue.
    const bool Blue = Step == FHovered && FNavigator.Steps()[Step].Enabled;
    Colours.setColor(QPalette::WindowText,
                     Blue ? QColor(Qt::blue) : QApplication::palette(Label).color(QPalette::WindowText));
    Label->setPalette(Colours);
}

void TStepMenu::SetHovered(int Step)
{
    // Both the step losing the hover and the step gaining it are restyled; -1 stands for no step.
    const int Old = FHovered;
    FHovered = Step;
    if (Old >= 0)
        Restyle(Old);
    if (Step >= 0)
        Restyle(Step);
}

bool TStepMenu::eventFilter(QObject *Watched, QEvent *Event)
{
    // Watched is looked up among the labels first, then among the pictures. The cast serves only
    // the pointer comparison, so an object that is neither gives -1 and goes to the base filter.
    int Step = static_cast<int>(FLabels.indexOf(static_cast<QLabel *>(Watched)));
    const bool IsPicture = Step < 0;
    if (IsPicture)
        Step = static_cast<int>(FPictures.indexOf(static_cast<QLabel *>(Watched)));
    if (Step < 0)
        return QWidget::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::Enter:
        SetHovered(Step);
        break;
    case QEvent::Leave:
        // A Leave that arrives after an Enter on another widget must not clear that newer hover,
        // so only the hovered step's own Leave clears it.
        if (FHovered == Step)
            SetHovered(-1);
        break;
    case QEvent::MouseButtonRelease:
        // Without a handler the release is not consumed, and the label handles it as usual.
        if (static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton && FHandler) {
            const int Page = FNavigator.Steps()[Step].Page;
            // Returning true swallows the release, so the widget does not process it any further.
            FHandler(IsPicture ? FNavigator.ClickPicture(Page) : FNavigator.ClickLabel(Step));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}

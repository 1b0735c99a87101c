/*
 * Builds the Message page and keeps its widgets in step with the session's composer, saved
 * templates and sender-address state. The constructor lays the page out disabled, and
 * SessionStarted enables it and loads the composer's template and transliteration flag. From then
 * on, each edit goes to the composer at once, while a zero-interval single-shot timer merges a
 * burst of edits into one refresh of the example, counter and alphabet. ShowPlainText updates the
 * example in place by replacing only the part that differs. Actions that reach the session run
 * through Guarded, so their errors are reported to the person instead of leaving the slot.
 */
#include "ui/MessagePage.h"

#include "app/AppSession.h"
#include "app/GatewayLogin.h"
#include "app/StepNavigator.h"
#include "compose/AlphabetMarks.h"
#include "core/Exception.h"
#include "core/Platform.h"
#include "core/StringUtils.h"
#include "store/GridColumns.h"
#include "ui/AddSenderAddressDialog.h"
#include "ui/BusyCursor.h"
#include "ui/EditListDialog.h"
#include "ui/SendMessageDialog.h"
#include "ui/SenderAddressCombo.h"
#include "ui/TemplateEditor.h"
#include "ui/UnexpectedError.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// A menu caption shows "&" as itself.
QString MenuCaption(const QString &Text)
{
    // Doubles every ampersand, so "A&B" becomes "A&&B" and the menu shows it as written instead of
    // as a shortcut mark.
    QString Caption = Text;
    return Caption.replace(u'&', u"&&"_s);
}

// Shows Text in a read-only box as setPlainText does (the view at its start), but replaces only the part
// that differs from what the box holds: a long example changed in one place after a keystroke is laid out
// once instead of being built anew.
void ShowPlainText(QPlainTextEdit &Box, const QString &Text)
{
    QTextDocument &Document = *Box.document();
    const QString Shown = Document.toRawText(); // paragraphs end in U+2029, where Text has line feeds
    // A carriage return may become a paragraph end of its own or go with a line feed: left to setPlainText.
    if (Text.contains(u'\r') || Shown.contains(u'\r')) {
        Box.setPlainText(Text);
        return;
    }
    const auto Same = [](QChar InBox, QChar InText) {
        return InBox == InText || (InBox == QChar::ParagraphSeparator && InText == u'\n');
    };
    const qsizetype Common = std::min(Shown.size(), Text.size());
    qsizetype Prefix = 0;
    // Worked example: Shown is "abc", paragraph end, "def" and Text is "abc\ndXf". The prefix
    // matches "abc", then the paragraph end against the line feed, then "d", so Prefix is 5. The
    // suffix matches only "f", so Suffix is 1. Characters 5 to 6 of the document are replaced by
    // "X".
    while (Prefix < Common && Same(Shown.at(Prefix), Text.at(Prefix)))
        ++Prefix;
    // If the last matched character is a high surrogate, its low halves differ, so the whole pair
    // is replaced.
    if (Prefix > 0 && Text.at(Prefix - 1).isHighSurrogate())
        --Prefix; // a surrogate pair is replaced whole
    qsizetype Suffix = 0;
    // Suffix is limited to Common - Prefix, so the prefix and suffix never overlap in the shorter
    // string. For "aa" shown and "aaa" given, Prefix is 2 and Suffix is 0, and "a" is inserted at
    // 2.
    while (Suffix < Common - Prefix && Same(Shown.at(Shown.size() - 1 - Suffix), Text.at(Text.size() - 1 - Suffix)))
        ++Suffix;
    if (Suffix > 0 && Text.at(Text.size() - Suffix).isLowSurrogate())
        --Suffix;
    // When both ranges are empty, the document already holds Text and is left untouched.
    if (Prefix < Shown.size() - Suffix || Prefix < Text.size() - Suffix) {
        QTextCursor Cursor(&Document);
        Cursor.setPosition(int(Prefix));
        Cursor.setPosition(int(Shown.size() - Suffix), QTextCursor::KeepAnchor);
        // insertText turns each line feed into a block break, matching the paragraphs setPlainText
        // would build.
        Cursor.insertText(Text.mid(Prefix, Text.size() - Prefix - Suffix));
    }
    // Painting reuses the glyphs the layout shaped.
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
        Block.layout()->setCacheEnabled(true);
    // Puts the view back at the start, as setPlainText would.
    Box.moveCursor(QTextCursor::Start);
}

} // namespace

TMessagePage::TMessagePage(TAppSession &Session, QWidget *Parent)
    : TStepPage(TStepNavigator::MessagePage, Parent)
    , FSession(Session)
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(8, 6, 8, 4);
    Layout->setSpacing(4);
    // BuildToolbar adds to layout(), so it must run after the page's QVBoxLayout is created.
    BuildToolbar();

    auto *Body = new QHBoxLayout;
    Body->setSpacing(12);
    Layout->addLayout(Body, 1);

    auto *Left = new QVBoxLayout;
    Left->setSpacing(4);
    FEditor = new TTemplateEditor(this);
    FEditor->setAccessibleName(Translate("Текст сообщения"));
    // The editor asks the page for a marked character's tooltip, which prices that character
    // against the current group.
    FEditor->SetToolTipSource([this](const QString &Character) { return CharacterToolTip(Character); });
    Left->addWidget(FEditor, 1);
    FCounter = new QLabel(this);
    Left->addWidget(FCounter);
    FAlphabet = new QLabel(this);
    Left->addWidget(FAlphabet);
    FCountLink =
        new QLabel(u"<a href=\"count\">"_s + TMessageComposer::CountLinkText().toHtmlEscaped() + u"</a>"_s, this);
    FCountLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(FCountLink, &QLabel::linkActivated, this, [this] { CountSMS(); });
    Left->addWidget(FCountLink);
    FCountTotal = new QLabel(this);
    FCountTotal->hide();
    Left->addWidget(FCountTotal);
    auto *Comment = new QLabel(TMessageComposer::PartsCountCommentText(), this);
    Comment->setWordWrap(true);
    Comment->setEnabled(false); // the muted colour of a note
    Left->addWidget(Comment);
    FTransliterate = new QCheckBox(TMessageComposer::TransliterateCaption(), this);
    // A change of the flag goes to the composer first, because the example it shows depends on the
    // flag.
    connect(FTransliterate, &QCheckBox::toggled, this, [this](bool Checked) {
        FSession.Composer().SetTransliterateMessage(Checked);
        UpdateMessageExample();
    });
    Left->addWidget(FTransliterate);
    Body->addLayout(Left, 1);
    Body->addWidget(BuildPhone());

    // Zero interval, single shot: started by TemplateEdited and stopped by UpdateMessageExample,
    // it fires at most once per turn of the event loop.
    FExampleRefill = new QTimer(this);
    FExampleRefill->setSingleShot(true);
    FExampleRefill->setInterval(0);
    connect(FExampleRefill, &QTimer::timeout, this, [this] { UpdateMessageExample(); });
    connect(FEditor, &QPlainTextEdit::textChanged, this, [this] { TemplateEdited(); });
    setEnabled(false); // until the session has started
}

void TMessagePage::BuildToolbar()
{
    auto *Bar = new QToolBar(this);
    Bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Bar->setIconSize(QSize(16, 16));
    layout()->addWidget(Bar);

    FTemplatesMenu = new QMenu(this);
    // The menu is rebuilt each time it opens, so it lists the templates as they are saved at that
    // moment.
    connect(FTemplatesMenu, &QMenu::aboutToShow, this, [this] { BuildTemplatesMenu(); });
    auto *Templates = new QAction(style()->standardIcon(QStyle::SP_DirOpenIcon), Translate("Шаблоны"), this);
    Templates->setMenu(FTemplatesMenu);
    Bar->addAction(Templates);
    // Instant popup: a click on the button opens the menu, since the action has no command of its
    // own.
    if (auto *Button = qobject_cast<QToolButton *>(Bar->widgetForAction(Templates)))
        Button->setPopupMode(QToolButton::InstantPopup);

    FInsertFieldMenu = new QMenu(this);
    connect(FInsertFieldMenu, &QMenu::aboutToShow, this, [this] { FillInsertFieldMenu(); });
    auto *Insert =
        new QAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), Translate("Вставить поле"), this);
    Insert->setToolTip(Translate("Вставить в текст выражение для колонки контакта"));
    Insert->setMenu(FInsertFieldMenu);
    Bar->addAction(Insert);
    if (auto *Button = qobject_cast<QToolButton *>(Bar->widgetForAction(Insert)))
        Button->setPopupMode(QToolButton::InstantPopup);
}

QWidget *TMessagePage::BuildPhone()
{
    auto *Column = new QWidget(this);
    auto *Layout = new QVBoxLayout(Column);
    Layout->setContentsMargins(0, 0, 0, 0);
    FExampleComment = new QLabel(TMessageComposer::ExampleCommentText(), Column);
    FExampleComment->setWordWrap(true);
    FExampleComment->hide();
    // The sender-address row sits above the example comment and the phone picture.
    Layout->addWidget(BuildSenderAddress(Column));
    Layout->addWidget(FExampleComment);

    // The phone: a dark rounded body with the screen, the sender's address at the top of it.
    auto *Phone = new QFrame(Column);
    Phone->setObjectName(u"Phone"_s);
    Phone->setStyleSheet(u"#Phone { background: #3a3f47; border-radius: 18px; }"
                         "#Phone QLabel { color: #f0f0f0; font-weight: bold; }"_s);
    Phone->setFixedWidth(250);
    auto *PhoneLayout = new QVBoxLayout(Phone);
    PhoneLayout->setContentsMargins(14, 28, 14, 40);
    FSenderAddress = new QLabel(Phone);
    FSenderAddress->setAlignment(Qt::AlignCenter);
    // Hidden until SetSenderAddress gives a non-empty address.
    FSenderAddress->hide();
    PhoneLayout->addWidget(FSenderAddress);
    FExample = new QPlainTextEdit(Phone);
    FExample->setReadOnly(true);
    FExample->document()->setUndoRedoEnabled(false); // its text is replaced in place on every change
    FExample->setAccessibleName(Translate("Пример сообщения"));
    FExample->setStyleSheet(u"QPlainTextEdit { background: #eef6e8; color: #1d1d1d; border: none; }"_s);
    PhoneLayout->addWidget(FExample, 1);
    Layout->addWidget(Phone, 1);

    FTestSms = new QPushButton(Translate("Отправить тестовое СМС"), Column);
    FTestSms->setToolTip(Translate("Отправить одно СМС на любой номер; в группе ничего не меняется"));
    connect(FTestSms, &QPushButton::clicked, this, [this] { SendTestSms(); });
    Layout->addWidget(FTestSms);
    return Column;
}

QWidget *TMessagePage::BuildSenderAddress(QWidget *Parent)
{
    FSenderRow = new QWidget(Parent);
    auto *Layout = new QVBoxLayout(FSenderRow);
    Layout->setContentsMargins(0, 0, 0, 4);
    Layout->setSpacing(2);
    auto *Row = new QHBoxLayout;
    auto *Caption = new QLabel(Translate("От кого:"), FSenderRow);
    Row->addWidget(Caption);
    FSenderAddresses = new TSenderAddressCombo(FSenderRow);
    FSenderAddresses->setAccessibleName(Translate("Адрес отправителя"));
    FSenderAddresses->setToolTip(Translate("Адрес отправителя, который увидят получатели"));
    // The combo calls this as it opens, so the list is asked afresh from the gateway.
    FSenderAddresses->SetRefresh([this] { RefreshSenderAddresses(); });
    Caption->setBuddy(FSenderAddresses);
    // ShowSenderAddresses blocks this signal, so only the person's choices reach
    // ChooseSenderAddress.
    connect(FSenderAddresses, &QComboBox::currentIndexChanged, this, [this](int Index) { ChooseSenderAddress(Index); });
    Row->addWidget(FSenderAddresses, 1);
    Layout->addLayout(Row);
    FAddAddressLink = new QLabel(
        u"<a href=\"add\">"_s + Translate("Добавить адрес отправителя").toHtmlEscaped() + u"</a>"_s, FSenderRow);
    FAddAddressLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(FAddAddressLink, &QLabel::linkActivated, this, [this] { AddSenderAddress(); });
    Layout->addWidget(FAddAddressLink, 0, Qt::AlignRight);
    return FSenderRow;
}

void TMessagePage::PageShown()
{
    // Before the session starts, the page stays as the constructor left it.
    if (!FStarted)
        return;
    Refresh();
    FEditor->setFocus();
}

void TMessagePage::SessionStarted()
{
    FStarted = true;
    setEnabled(true);
    const TMessageComposer &Composer = FSession.Composer();
    {
        // The signal is blocked so that showing the stored flag does not write it back to the
        // composer or rebuild the example.
        const QSignalBlocker Blocker(FTransliterate);
        FTransliterate->setChecked(Composer.TransliterateMessage());
    }
    // FLoading makes TemplateEdited ignore the textChanged signals that SetText raises.
    FLoading = true;
    FEditor->SetText(Composer.Template());
    // Cleared so that undo cannot take the editor back to its empty text from before the load.
    FEditor->document()->clearUndoRedoStacks();
    FLoading = false;
    // Hands the composer the text as the editor holds it after loading, so the two agree.
    FSession.Composer().SetTemplate(FEditor->Text());
    UpdateMessageExample();
    ShowSenderAddresses();
}

void TMessagePage::Refresh()
{
    if (FStarted)
        UpdateMessageExample();
}

void TMessagePage::SetSenderAddress(const QString &Address)
{
    FSenderAddress->setText(Address);
    FSenderAddress->setVisible(!Address.isEmpty());
}

void TMessagePage::SetSenderType(TSenderType SenderType)
{
    FSenderType = SenderType;
    ShowSenderAddresses();
}

bool TMessagePage::SenderAddressesShown() const
{
    return FSession.Sender().SenderAddressesSupported(FSenderType);
}

void TMessagePage::ShowSenderAddresses()
{
    const TSenderAddressBox &Box = FSession.State().SenderAddressBox();
    {
        // Refilling the list is no choice of the person's.
        const QSignalBlocker Blocker(FSenderAddresses);
        QStringList Listed;
        for (int I = 0; I < FSenderAddresses->count(); ++I)
            Listed.append(FSenderAddresses->itemText(I));
        // The list is rebuilt only when its entries differ, which keeps the combo's current entry
        // when nothing changed.
        if (Listed != Box.Items) {
            FSenderAddresses->clear();
            FSenderAddresses->addItems(Box.Items);
        }
        if (FSenderAddresses->currentIndex() != Box.ItemIndex)
            FSenderAddresses->setCurrentIndex(Box.ItemIndex);
    }
    const bool Shown = SenderAddressesShown();
    FSenderRow->setVisible(Shown);
    // A route without sender addresses shows no address on the phone either.
    SetSenderAddress(Shown ? Box.Text : QString());
}

void TMessagePage::RefreshSenderAddresses()
{
    if (!FStarted || !SenderAddressesShown())
        return;
    Guarded([this] {
        const TBusyCursor Busy;
        FSession.Login().RefreshSenderAddresses();
    });
    // Runs even when the refresh failed and Guarded reported the error, so the box shows whatever
    // the state holds.
    ShowSenderAddresses();
}

void TMessagePage::ChooseSenderAddress(int Index)
{
    FSession.State().SelectSenderAddress(Index);
    SetSenderAddress(FSession.State().SenderAddressBox().Text);
}

void TMessagePage::AddSenderAddress()
{
    if (!FStarted)
        return;
    Guarded([this] {
        TGatewayLogin &Login = FSession.Login();
        // When the login declines, no dialog is opened.
        if (!Login.BeginAddSenderAddress())
            return;
        // The dialog checks each typed address through the login before it can be accepted.
        TfrmAddSenderAddress Dialog([&Login](const QString &Address) { return Login.CheckSenderAddress(Address); },
                                    window());
        if (Dialog.exec() != QDialog::Accepted)
            return;
        const TBusyCursor Busy;
        Login.AddAddressWithModeration(Dialog.Address());
    });
}

void TMessagePage::SendTestSms()
{
    // Ignored before the session starts and while the mailing is processing messages.
    if (!FStarted || FSession.Mailing().ProcessingMessages())
        return;
    Guarded([this] {
        TTableView &Grid = FSession.Groups().tblCustomersGrid();
        // 0 stands for no contact, used when the grid is closed or empty.
        const qint64 Contact = Grid.IsOpen() && !Grid.IsEmpty() ? Grid.CurrentId() : 0;
        SendSingleSmsTo(FSession.SingleSms(), Contact, window());
    });
}

void TMessagePage::TemplateEdited()
{
    if (FLoading || !FStarted)
        return;
    FSession.Composer().SetTemplate(FEditor->Text());
    // Only the first edit of a burst starts the timer; later keystrokes in the same turn are
    // covered by the same refresh.
    if (!FExampleRefill->isActive())
        FExampleRefill->start();
}

void TMessagePage::UpdateMessageExample()
{
    FExampleRefill->stop(); // this refill shows the template's last edits too
    TMessageComposer &Composer = FSession.Composer();
    TTableView &Grid = FSession.Groups().tblCustomersGrid();
    TMessageExample Example;
    try {
        // A closed grid asks for contact 0.
        Example = Composer.UpdateMessageExample(Grid.IsOpen() ? Grid.CurrentId() : 0);
    } catch (const Exception &) {
        // The contact could not be read: its example stays empty, the counter counts the template.
        Example.FixedText = Composer.Template();
        Example.CounterText = TMessageComposer::CounterText(Example.FixedText, false);
    }
    const QString &FixedText = Example.FixedText;
    ShowPlainText(*FExample, Example.ExampleText);
    FExampleComment->setVisible(Example.CommentVisible);
    FCounter->setText(Example.CounterText);
    // The alphabet of the message the current contact gets, or of the fixed text when there is none.
    const QString Sized = Example.ExampleText.isEmpty() ? FixedText : Example.ExampleText;
    // FormatText fills the %s of the translated caption with the alphabet's name.
    FAlphabet->setText(FormatText(Translate("Алфавит: %s"), {TAlphabetMarks::AlphabetText(Sized)}));
    FCountLink->setVisible(Example.CountLinkVisible);
    FCountTotal->setVisible(Example.CountTotalVisible);
}

QString TMessagePage::CharacterToolTip(const QString &Character) const
{
    // The character's cost in the part of the message every contact gets: the template without its
    // placeholders.
    QString Message;
    QString FixedText;
    bool HasFields = false;
    try {
        // ExpandTemplate fills FixedText and HasFields; if it throws, the whole editor text is
        // priced as fixed text.
        FSession.Composer().ExpandTemplate(FEditor->Text(), Message, FixedText, HasFields);
    } catch (const Exception &) {
        FixedText = FEditor->Text();
    }
    // The mailing of the group at the account's tariff (known once logged in).
    TAlphabetMarks::TGroupPrice Price;
    const TTableView &View = FSession.Groups().tblCustomers();
    // The group's size is the record count of tblCustomers, and 0 when that view is closed.
    Price.Contacts = View.IsOpen() ? View.RecordCount() : 0;
    Price.PartPrice = FSession.State().Tariff();
    // AtLeast is set exactly when the template has fields.
    Price.AtLeast = HasFields;
    return TAlphabetMarks::ToolTip(FixedText, Character, Price);
}

void TMessagePage::FillInsertFieldMenu()
{
    // Cleared on every opening, and left empty before the session starts.
    FInsertFieldMenu->clear();
    if (!FStarted)
        return;
    for (const TGridColumn &Column : FSession.Groups().Columns()) {
        const QString Code = ColumnCode(Column.Title);
        // Skips columns that are not contact columns and those whose code is blank, so no "(())"
        // entry can be offered.
        if (!IsContactColumn(Column.FieldName) || Code.trimmed().isEmpty())
            continue;
        QAction *Item = FInsertFieldMenu->addAction(MenuCaption(Column.Title));
        // Code is captured by value, so each entry inserts its own column even after the loop
        // ends.
        connect(Item, &QAction::triggered, this, [this, Code] { InsertField(Code); });
    }
}

void TMessagePage::InsertField(const QString &Code)
{
    FEditor->InsertWhole(u"(("_s + Code + u"))"_s);
    FEditor->setFocus();
}

void TMessagePage::BuildTemplatesMenu()
{
    FTemplatesMenu->clear();
    if (!FStarted)
        return;
    const TTemplatesMenu Menu = FSession.Templates().pmTemplatesPopup();
    for (const QString &Caption : Menu.Items) {
        QAction *Item = FTemplatesMenu->addAction(MenuCaption(Caption));
        connect(Item, &QAction::triggered, this, [this, Caption] { LoadTemplate(Caption); });
    }
    // The separator is added every time; Menu decides whether it shows.
    FTemplatesMenu->addSeparator()->setVisible(Menu.SeparatorVisible);
    connect(FTemplatesMenu->addAction(TSavedTemplates::SaveTemplateCaption()), &QAction::triggered, this,
            [this] { SaveTemplate(); });
    QAction *EditList = FTemplatesMenu->addAction(TSavedTemplates::EditTemplateListCaption());
    EditList->setVisible(Menu.EditListVisible);
    connect(EditList, &QAction::triggered, this, [this] { EditTemplateList(); });
}

void TMessagePage::LoadTemplate(const QString &Caption)
{
    Guarded([&] {
        const QString Text = FSession.Templates().miTemplateClick(Caption);
        // FLoading is false here, so the loaded text reaches the composer through TemplateEdited
        // like a typed edit.
        FEditor->SetText(Text);
        FEditor->setFocus();
    });
}

void TMessagePage::SaveTemplate()
{
    Guarded([this] { FSession.Templates().miSaveTemplateClick(FEditor->Text()); });
}

void TMessagePage::EditTemplateList()
{
    TSavedTemplates &Templates = FSession.Templates();
    TfrmEditList Dialog(
        TSavedTemplates::EditListLabel(), Templates.EditListItems(),
        [this](int Position, const QString &OldName, QString &NewName) {
            // Returns whether the rename happened and gives the list back the cleaned name through
            // NewName. A thrown error leaves Renamed false, so the list keeps the old name.
            bool Renamed = false;
            Guarded([&] {
                Renamed = FSession.Templates().RenameTemplate(Position, OldName, NewName);
                if (Renamed)
                    NewName = TSavedTemplates::CleanName(NewName);
            });
            return Renamed;
        },
        [this](int Position, const QString &Name) {
            bool Deleted = false;
            // Deleted stays false when the deletion throws, so the entry stays in the list.
            Guarded([&] { Deleted = FSession.Templates().DeleteTemplate(Position, Name); });
            return Deleted;
        },
        window());
    Dialog.exec();
}

void TMessagePage::CountSMS()
{
    Guarded([this] {
        const TBusyCursor Busy;
        // The link is hidden before the count, which may take a while under the busy cursor.
        FCountLink->hide();
        FCountTotal->setText(FSession.Composer().lblCountSMSClick(FSession.BlackList()));
        FCountTotal->show();
    });
    // If the count threw before FCountTotal was shown, the link comes back so the person can try
    // again.
    if (FCountTotal->isHidden())
        FCountLink->show();
}

void TMessagePage::Guarded(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &E) {
        FSession.Interaction().ShowError(E.Message());
    } catch (...) {
        ShowUnexpectedError(std::current_exception(), window());
    }
}

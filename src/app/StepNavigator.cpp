/*
 * Models the step menu. The constructor builds the fixed list of steps, each with a translated
 * caption, a page and a visibility flag. Label clicks, picture clicks and Alt keys all end in
 * ClickLabel, which alone decides whether to show a page, open help or do nothing. The current
 * page and the switching flag are set from outside and only read here. The static helpers parse
 * "&" accelerators and give each page's header texts.
 */
#include "app/StepNavigator.h"

#include "core/Platform.h"

using namespace Qt::Literals::StringLiterals;

TStepNavigator::TStepNavigator()
    : FSteps{{Translate("&Контакты"), ContactsPage},
             {Translate("&Сообщение"), MessagePage},
             {Translate("&Предпросмотр"), PreviewPage, false},
             {Translate("&Настройки"), SettingsPage, false},
             {Translate("&Рассылка"), MailingPage},
             {Translate("&Автоматизация"), AutomationPage},
             {Translate("Спра&вка"), HelpPage},
             {Translate("&О программе"), AboutPage}}
{
}

TStepNavigator::TDecision TStepNavigator::ClickLabel(int Step) const
{
    // An out-of-range step gives the empty None decision instead of indexing the list.
    if (!FSwitchTabsEnabled || Step < 0 || Step >= FSteps.size())
        return {};
    const TStep &Label = FSteps[Step];
    if (!Label.Visible || !Label.Enabled)
        return {};
    // Help is tested before the current-page check, so the help step opens help every time and is
    // never skipped as already shown.
    if (Label.Page == HelpPage)
        return {TAction::OpenHelp, Step, HelpPage};
    if (Label.Page == FCurrentPage)
        return {};
    return {TAction::ShowPage, Step, Label.Page};
}

TStepNavigator::TDecision TStepNavigator::ClickPicture(int Page) const
{
    // A picture of the help step carries no page: it does what its label does.
    for (int Step = 0; Step < FSteps.size(); ++Step)
        if (FSteps[Step].Visible && FSteps[Step].Page == Page)
            return ClickLabel(Step);
    return {};
}

std::optional<TStepNavigator::TDecision> TStepNavigator::Accelerator(QChar Typed) const
{
    // AcceleratorOf lower-cases as well, so Alt+K and Alt+k act alike; a null character gives
    // nullopt at once.
    const QChar Wanted = Typed.toLower();
    if (Wanted.isNull())
        return std::nullopt;
    // Searching from the end makes the last visible step win when two captions share a letter. A
    // matching disabled step still returns ClickLabel's None decision rather than nullopt, so the
    // key counts as consumed.
    for (int Step = FSteps.size() - 1; Step >= 0; --Step)
        if (FSteps[Step].Visible && AcceleratorOf(FSteps[Step].Caption) == Wanted)
            return ClickLabel(Step);
    return std::nullopt;
}

QChar TStepNavigator::AcceleratorOf(const QString &Caption)
{
    // The loop stops one character early, so a trailing "&" has no letter. For "A&&b&c", the "&&"
    // at 1 is skipped, and the "&" at 4 gives 'c'.
    for (qsizetype I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != u'&')
            continue;
        if (Caption[I + 1] != u'&')
            return Caption[I + 1].toLower();
        ++I; // "&&" is an ampersand
    }
    return QChar();
}

QString TStepNavigator::PlainCaption(const QString &Caption)
{
    QString Plain;
    for (qsizetype I = 0; I < Caption.size(); ++I) {
        // Each "&" is dropped and the character after it kept, so "&&" gives one "&" and
        // "Спра&вка" gives "Справка"; a trailing "&" is kept because nothing follows it.
        if (Caption[I] == u'&' && I + 1 < Caption.size())
            ++I;
        Plain += Caption[I];
    }
    return Plain;
}

QString TStepNavigator::HeaderTitle(int Page, bool BlackList)
{
    switch (Page) {
    case ContactsPage:
        return BlackList ? Translate("Черный список контактов") : Translate("Список контактов");
    case MessagePage:
        return Translate("Ввод сообщения");
    case MailingPage:
        return Translate("Проверка и рассылка сообщений");
    case AutomationPage:
        return Translate("Автоматизация");
    case AboutPage:
        return Translate("О программе");
    // The preview, settings and help pages have no header, so they get an empty title.
    default:
        return QString();
    }
}

QString TStepNavigator::HeaderDescription(int Page, bool BlackList)
{
    switch (Page) {
    case ContactsPage:
        return BlackList ? Translate("При рассылке номера из этого списка будут пропускаться.")
                         : Translate("Чтобы узнать, как импортировать данные из других программ, смотрите справку.");
    case MessagePage:
        return Translate("Наберите текст сообщения, используя выражения ((B)), ((C)), ((D)) и так далее.");
    case MailingPage:
        // Two sentences are joined with "\n" so the header shows them on two lines.
        return Translate("Проверьте, все ли в порядке.") + u"\n"_s +
               Translate("Если все правильно, нажмите кнопку \"Разослать\", чтобы начать рассылку.");
    case AutomationPage:
        return Translate("Сделайте необходимые настройки и нажмите кнопку \"Старт\".") + u"\n"_s +
               Translate("Подробности смотрите в справке.");
    default:
        return QString();
    }
}

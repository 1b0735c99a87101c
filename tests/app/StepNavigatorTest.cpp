/*
 * Tests the step navigator's rules for Alt letters, label and picture clicks and caption parsing,
 * and the about-box contact lines built from a deployment. The navigator tests drive one navigator
 * through state changes (current page, enabled steps, tab switching) and check the decision each
 * call returns. StepOf maps a page back to its visible step index, so the tests need no hard-coded
 * positions.
 */
#include "app/StepNavigator.h"

#include "app/AboutInfo.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the index of the first visible step showing Page, or -1. Hidden steps are skipped, so a
// page carried only by a hidden step is not found.
int StepOf(const TStepNavigator &Navigator, int Page)
{
    for (int Step = 0; Step < Navigator.Steps().size(); ++Step)
        if (Navigator.Steps()[Step].Visible && Navigator.Steps()[Step].Page == Page)
            return Step;
    return -1;
}

} // namespace

TEST(StepNavigatorTest, AltLettersActOnTheVisibleStepsOnly)
{
    TStepNavigator Navigator;
    // The cases depend on this current page: the letter of the step already shown is consumed with
    // no action.
    Navigator.SetCurrentPage(TStepNavigator::AboutPage);
    // Lower and upper case of a letter give the same decision, the help step yields OpenHelp
    // rather than ShowPage, and a null QChar is not consumed.
    const struct
    {
        QChar Typed;
        std::optional<TStepNavigator::TAction> Action; // nullopt: the key is not consumed
        int Page;
    } Cases[] = {
        {u'к', TStepNavigator::TAction::ShowPage, TStepNavigator::ContactsPage},
        {u'К', TStepNavigator::TAction::ShowPage, TStepNavigator::ContactsPage},
        {u'с', TStepNavigator::TAction::ShowPage, TStepNavigator::MessagePage},
        {u'р', TStepNavigator::TAction::ShowPage, TStepNavigator::MailingPage},
        {u'а', TStepNavigator::TAction::ShowPage, TStepNavigator::AutomationPage},
        {u'в', TStepNavigator::TAction::OpenHelp, TStepNavigator::HelpPage},
        // The page already shown: consumed, nothing happens.
        {u'о', TStepNavigator::TAction::None, TStepNavigator::HelpPage},
        // Hidden steps and letters of no step.
        {u'п', std::nullopt, 0},
        {u'н', std::nullopt, 0},
        {u'r', std::nullopt, 0},
        {QChar(), std::nullopt, 0},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(QString(Case.Typed).toStdString());
        const std::optional<TStepNavigator::TDecision> Decision = Navigator.Accelerator(Case.Typed);
        // ASSERT rather than EXPECT, because the dereferences of Decision and Case.Action below
        // are valid only when both sides agree on having a value.
        ASSERT_EQ(Decision.has_value(), Case.Action.has_value());
        if (!Decision)
            continue;
        EXPECT_EQ(Decision->Action, *Case.Action);
        // The page is compared only for a real action; with None the decision's page is left
        // unchecked.
        if (Decision->Action != TStepNavigator::TAction::None) {
            EXPECT_EQ(Decision->Page, Case.Page);
        }
    }
}

TEST(StepNavigatorTest, ClicksAreIgnoredWhileTheAutomationRunsAndOnThePageShown)
{
    TStepNavigator Navigator;
    const int Message = StepOf(Navigator, TStepNavigator::MessagePage);
    const int Help = StepOf(Navigator, TStepNavigator::HelpPage);
    EXPECT_EQ(Navigator.ClickLabel(Message).Action, TStepNavigator::TAction::ShowPage);
    // ClickPicture takes a page rather than a step index, and reports the step that page maps to.
    EXPECT_EQ(Navigator.ClickPicture(TStepNavigator::MessagePage).Step, Message);
    // In a fresh navigator the contacts step's label gives None, since that is the page already
    // shown.
    EXPECT_EQ(Navigator.ClickLabel(StepOf(Navigator, TStepNavigator::ContactsPage)).Action,
              TStepNavigator::TAction::None);
    Navigator.SetStepEnabled(Message, false);
    EXPECT_EQ(Navigator.ClickLabel(Message).Action, TStepNavigator::TAction::None);
    // With tab switching off, both the help label and the about picture are ignored.
    Navigator.SetSwitchTabsEnabled(false);
    EXPECT_EQ(Navigator.ClickLabel(Help).Action, TStepNavigator::TAction::None);
    EXPECT_EQ(Navigator.ClickPicture(TStepNavigator::AboutPage).Action, TStepNavigator::TAction::None);
    // A hidden step never reacts, even when switching is on.
    Navigator.SetSwitchTabsEnabled(true);
    for (int Step = 0; Step < Navigator.Steps().size(); ++Step)
        if (!Navigator.Steps()[Step].Visible) {
            EXPECT_EQ(Navigator.ClickLabel(Step).Action, TStepNavigator::TAction::None);
        }
}

TEST(StepNavigatorTest, AcceleratorAndPlainCaption)
{
    // The letter after '&' is returned in lower case. In the second call '&&' is an escaped
    // ampersand, so the letter after the single '&' counts.
    EXPECT_EQ(TStepNavigator::AcceleratorOf(u"Спра&вка"_s), QChar(u'в'));
    EXPECT_EQ(TStepNavigator::AcceleratorOf(u"A && &B"_s), QChar(u'b'));
    EXPECT_TRUE(TStepNavigator::AcceleratorOf(u"Нет"_s).isNull());
    EXPECT_EQ(TStepNavigator::PlainCaption(u"&О программе"_s), u"О программе"_s);
}

TEST(AboutInfoTest, ContactLinesAndTheirVisibility)
{
    TDeployment Deployment;
    Deployment.Site = u"www.example.org"_s;
    Deployment.SupportEmail = u"support@example.org"_s;
    Deployment.SalesEmail = u"_"_s;
    Deployment.Phone = QString();
    TAboutInfo Info = TAboutInfo::Of(Deployment);
    EXPECT_EQ(Info.ProductLine, u"Pelicast 2013"_s);
    EXPECT_EQ(Info.Site.Link, u"http://www.example.org"_s);
    EXPECT_EQ(Info.Support.Link, u"mailto:support@example.org"_s);
    EXPECT_FALSE(Info.Sales.Visible);
    EXPECT_FALSE(Info.Phone.Visible);
    // The release date is formatted in the current locale's short format, so the check holds on
    // any machine.
    EXPECT_TRUE(Info.ReleasedLine.endsWith(QLocale().toString(QDate(2013, 10, 1), QLocale::ShortFormat)));

    // A site that already has a scheme is kept as it is; a phone is shown but gets no link.
    Deployment.Site = u"https://www.example.org"_s;
    Deployment.SalesEmail = u"sales@example.org"_s;
    Deployment.Phone = u"+7 900 000-00-00"_s;
    Info = TAboutInfo::Of(Deployment);
    EXPECT_EQ(Info.Site.Link, u"https://www.example.org"_s);
    EXPECT_TRUE(Info.Sales.Visible);
    EXPECT_TRUE(Info.Phone.Visible);
    EXPECT_TRUE(Info.Phone.Link.isEmpty());
}

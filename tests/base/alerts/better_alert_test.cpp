/*
 * Tests alerts from their building to the code they return. BetterAlert collects texts and
 * buttons, and show hands the content to the active presenter, which the fixture replaces with one
 * that records it and plays the button presses queued by answerWith. A press runs the button's
 * action, and the alert ends when an action closes it with a response code. Alert::confirm takes a
 * second route, a sheet whose action runs later from the event loop. Both routes refuse to work
 * off the main thread.
 */
#include "base/alerts/better_alert.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/alerts/alert.h"
#include "base/text/localization.h"
#include "support/recording_alert_presenter.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <thread>

namespace {

using Role = AlertButtonRole;

class BetterAlertTest : public testing::Test {
protected:
  // Declared before guard, which is built from it. The test keeps its own pointer to read back
  // what was shown.
  std::shared_ptr<RecordingAlertPresenter> presenter = std::make_shared<RecordingAlertPresenter>();
  ActiveAlertPresenter::Override guard{presenter};
};

TEST_F(BetterAlertTest, LooksUpEveryTextAndLeavesEmptyOnesEmpty) {
  BetterAlert()
      .withInformation("alert.x.title", "alert.x.subtitle")
      .withPrimary("generic.ok")
      .withSecondary("alert.x.cancel")
      .show();

  ASSERT_EQ(presenter->alerts().size(), 1U);
  const BetterAlertContent& shown = presenter->alerts().front();
  EXPECT_EQ(shown.title, localized("alert.x.title"));
  EXPECT_EQ(shown.subtitle, localized("alert.x.subtitle"));
  // No description was given, so the text must stay empty and not be looked up under an empty key.
  EXPECT_EQ(shown.description, QString());
  EXPECT_EQ(shown.primary.text, localized("generic.ok"));
  EXPECT_EQ(shown.secondary.text, localized("alert.x.cancel"));
}

TEST(AlertTextTest, FillsTheArgumentsInOnePass) {
  // A key the table does not hold reads as itself, so it serves as the format here. An argument
  // that looks like a placeholder is shown as it is.
  const AlertText text(QStringLiteral("test.%2 needs %1 (%3)"),
                       {QStringLiteral("8.1"), QStringLiteral("~/a %1 b")});
  // %1 becomes 8.1 and %2 becomes "~/a %1 b". The %1 that arrives with the second argument is not
  // filled again, as it would be if the arguments were replaced one after another, and %3 stays
  // because there is no third argument.
  EXPECT_EQ(text.resolved(), QStringLiteral("test.~/a %1 b needs 8.1 (%3)"));
  EXPECT_EQ(AlertText().resolved(), QString());
}

TEST_F(BetterAlertTest, ShowsOnlyTheButtonsThatHaveActions) {
  const AlertAction nothing = [](BetterAlertVC&) {};
  struct Case {
    const char* name;
    BetterAlert alert;
    bool secondary;
    bool tertiary;
  };
  // Leaving the action out gives the second button a default one, so it is shown. Passing {}
  // explicitly means no action, which hides the button even though it has a text.
  const Case cases[] = {
      {"primary only", BetterAlert().withPrimary("a"), false, false},
      {"default second", BetterAlert().withPrimary("a").withSecondary("b"), true, false},
      {"second without action", BetterAlert().withPrimary("a").withSecondary("b", {}), false,
       false},
      {"third with action", BetterAlert().withPrimary("a").withTertiary("c", nothing), false, true},
      {"third without action", BetterAlert().withPrimary("a").withTertiary("c", {}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.alert.content().shows(Role::primary));
    EXPECT_EQ(c.alert.content().shows(Role::secondary), c.secondary);
    EXPECT_EQ(c.alert.content().shows(Role::tertiary), c.tertiary);
  }
}

TEST_F(BetterAlertTest, AnEmptyThirdTextMakesTheHelpButton) {
  const AlertAction nothing = [](BetterAlertVC&) {};
  // The help style comes from the empty text alone; the action is the same in all three checks.
  EXPECT_TRUE(BetterAlert().withTertiary("", nothing).content().tertiaryHasHelpStyle);
  EXPECT_TRUE(BetterAlert().withTertiary("", nothing).content().tertiary.text.isEmpty());
  EXPECT_FALSE(BetterAlert().withTertiary("help", nothing).content().tertiaryHasHelpStyle);
}

struct ResponseCase {
  const char* name;
  Role pressed;
  // Written as a plain number in the cases below, so that a changed value of a ModalResponse
  // constant makes the test fail.
  int expected;
};

// The case's name, so that a failure names the case and not its bytes.
void PrintTo(const ResponseCase& c, std::ostream* out) {
  *out << c.name;
}

class BetterAlertResponseTest : public BetterAlertTest,
                                public testing::WithParamInterface<ResponseCase> {};

TEST_P(BetterAlertResponseTest, ReturnsTheCodeTheActionEndedWith) {
  // The first two buttons rely on their default actions for 1000 and 1001, while the third is
  // given closingWith to end with 1002.
  presenter->answerWith({GetParam().pressed});
  const int response = BetterAlert()
                           .withInformation("t", "s", "d")
                           .withPrimary("a")
                           .withSecondary("b")
                           .withTertiary("", closingWith(ModalResponse::thirdButton))
                           .show();
  EXPECT_EQ(response, GetParam().expected);
}

// The last argument names each test after its case. GoogleTest accepts only letters, digits and
// underscores there, and the names have to differ.
INSTANTIATE_TEST_SUITE_P(Buttons, BetterAlertResponseTest,
                         testing::Values(ResponseCase{"first", Role::primary, 1000},
                                         ResponseCase{"second", Role::secondary, 1001},
                                         ResponseCase{"third", Role::tertiary, 1002}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BetterAlertTest, AnActionRunsAndMayEndTheAlertWithItsOwnCode) {
  int runs = 0;
  presenter->answerWith({Role::tertiary});
  const int response = BetterAlert()
                           .withPrimary("generic.ok")
                           .withTertiary("",
                                         [&runs](BetterAlertVC& alert) {
                                           ++runs;
                                           // The code 1 belongs to none of the three buttons,
                                           // which shows that show returns the action's own code
                                           // unchanged.
                                           alert.closeWithResponse(1);
                                         })
                           .show();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(response, 1);
}

TEST_F(BetterAlertTest, AnActionThatDoesNotCloseLeavesTheAlertOpen) {
  int helpRuns = 0;
  // Three presses are needed because the first two run an action that does not close. The third,
  // on the second button, ends the alert, so helpRuns is 2. An action that closed by itself would
  // have left it at 1.
  presenter->answerWith({Role::tertiary, Role::tertiary, Role::secondary});
  const int response = BetterAlert()
                           .withPrimary("a")
                           .withSecondary("b")
                           .withTertiary("", [&helpRuns](BetterAlertVC&) { ++helpRuns; })
                           .show();
  EXPECT_EQ(helpRuns, 2);
  EXPECT_EQ(response, ModalResponse::secondButton);
}

TEST_F(BetterAlertTest, AnActionMayShowAnotherAlert) {
  int inner = 0;
  // Both alerts draw from this one queue: the outer takes the first press, and the inner, shown
  // while the outer's action is running, takes the second.
  presenter->answerWith({Role::primary, Role::secondary});
  const int outer = BetterAlert()
                        .withInformation("outer", "s")
                        .withPrimary("retry",
                                     [&inner](BetterAlertVC& alert) {
                                       inner = BetterAlert()
                                                   .withInformation("inner", "s")
                                                   .withPrimary("a")
                                                   .withSecondary("b")
                                                   .show();
                                       // Without this the outer alert would stay open after the
                                       // inner one ended and need a third press, which is not
                                       // queued.
                                       alert.closeWithResponse(ModalResponse::firstButton);
                                     })
                        .show();
  EXPECT_EQ(inner, ModalResponse::secondButton);
  EXPECT_EQ(outer, ModalResponse::firstButton);
  ASSERT_EQ(presenter->alerts().size(), 2U);
  // The outer alert is recorded when it is shown, before its action runs, so the inner one stands
  // at index 1.
  EXPECT_EQ(presenter->alerts()[1].title, localized("inner"));
}

TEST_F(BetterAlertTest, RefusesToShowOffTheMainThread) {
  int response = 0;
  // Capturing starts before the thread does, so that no line of the worker is missed.
  testing::internal::CaptureStdout();
  std::thread worker([&response] {
    response = BetterAlert().withInformation("t", "s").withPrimary("a").show();
    Alert::confirm(nullptr, "m", "i", "ok", "", AlertStyle::warning, [] {});
  });
  // The join also makes it right to read response here, since the worker wrote it.
  worker.join();
  // The made-up keys are missing from the string table, which says so once per key; only the
  // refusal matters here.
  std::string written;
  for (const QString& line :
       QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n')) {
    if (!line.isEmpty() && !line.startsWith(u"[W] The string table has no text")) {
      written += line.toStdString() + '\n';
    }
  }

  // The variable began as 0, so this value must come from the refused show.
  EXPECT_EQ(response, ModalResponse::abort);
  EXPECT_TRUE(presenter->alerts().empty());
  EXPECT_TRUE(presenter->sheets().empty());
  // One line comes from show and one from confirm.
  EXPECT_EQ(written,
            "[E] You should always present alerts on the main thread!\n"
            "[E] You should always present alerts on the main thread!\n");
}

TEST(UnattendedAlertTest, WithoutAPresenterNothingIsConfirmed) {
  testing::internal::CaptureStdout();
  // makeDefault is asked directly, so no override from a fixture takes part. Nobody can answer
  // here, and the result must be abort and not the code of the first button.
  const int response = ActiveAlertPresenter::makeDefault()->showModal(
      BetterAlert().withInformation("t", "s").withPrimary("a").content());
  // Ends the capture and drops the text; this test makes no claim about what is printed.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(response, ModalResponse::abort);
}

TEST_F(BetterAlertTest, ConfirmationRunsItsActionLaterAndOnlyForTheFirstButton) {
  QObject window;
  int runs = 0;
  // The first sheet is answered with its first button and the second with its other one, so one of
  // the two actions may run: runs goes from 0 to 1, and 2 would mean that a cancelled confirmation
  // took effect.
  presenter->answerWith({Role::primary, Role::secondary});
  Alert::confirm(&window, "alert.m", "alert.i", "alert.ok", "", AlertStyle::critical,
                 [&runs] { ++runs; });
  Alert::confirm(&window, "alert.m", "alert.i", "alert.ok", "alert.cancel", AlertStyle::warning,
                 [&runs] { ++runs; });
  EXPECT_EQ(runs, 0);  // the sheet has not ended yet when confirm returns
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 1);

  ASSERT_EQ(presenter->sheets().size(), 2U);
  const ConfirmationContent& first = presenter->sheets()[0];
  EXPECT_EQ(first.messageText, localized("alert.m"));
  EXPECT_EQ(first.informativeText, localized("alert.i"));
  EXPECT_EQ(first.buttonTitle, localized("alert.ok"));
  EXPECT_EQ(first.style, AlertStyle::critical);
  // The first call passed an empty text for the second button, which means that there is none.
  EXPECT_FALSE(first.hasSecondButton());
  EXPECT_TRUE(presenter->sheets()[1].hasSecondButton());
  EXPECT_EQ(presenter->sheetWindows()[0], &window);
}

}  // namespace

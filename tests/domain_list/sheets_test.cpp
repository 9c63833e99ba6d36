#include "domain_list/add_proxy_sheet.h"
#include "domain_list/add_site_sheet.h"
#include "domain_list/php_version_popover.h"
#include "domain_list/selection_sheet.h"

#include "base/alerts/active_alert_presenter.h"
#include "base/doubles/testable_file_system.h"
#include "base/files/active_file_system.h"
#include "base/text/localization.h"
#include "support/pump_events.h"
#include "support/qt_printers.h"
#include "support/recorded_events.h"
#include "support/recording_alert_presenter.h"
#include "valet/valet_interactor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LinkRecorder : public ValetInteractor {
public:
  void linkFolder(const QString& path, const QString& name) override {
    links.add(path + " as " + name);
  }
  QStringList recorded() const { return links.all(); }

private:
  RecordedEvents links;
};

// Does nothing unless the environment variable names a folder, so ordinary runs write no files. A
// sheet that was not shown yet has no settled size, hence adjustSize() before the grab.
void savePicture(QWidget& widget, const char* name) {
  const QByteArray folder = qgetenv("CORVANE_PICTURES_DIR");
  if (!folder.isEmpty()) {
    widget.adjustSize();
    widget.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromUtf8(name));
  }
}

TEST(AddSiteSheetTest, ProposesTheFolderNameAndNormalisesWhatIsTyped) {
  // The name is the last folder of the path with its case kept and spaces turned into hyphens. A
  // trailing slash is ignored, and the root folder has no name to propose.
  EXPECT_EQ(AddSiteSheet::proposedName(QStringLiteral("/Users/dev/Code/My Project")), "My-Project");
  EXPECT_EQ(AddSiteSheet::proposedName(QStringLiteral("/srv/site/")), "site");
  EXPECT_EQ(AddSiteSheet::proposedName(QStringLiteral("/")), "");

  AddSiteSheet sheet(
      QStringLiteral("/srv/x"), [](const QString&, bool) {}, nullptr);
  // The field starts with the name proposed for the folder, so it is emptied first; otherwise the
  // typed text would be added to it.
  sheet.nameField()->clear();
  QTest::keyClicks(sheet.nameField(), QStringLiteral("my app"));
  EXPECT_EQ(sheet.nameField()->text(), "my-app");
  EXPECT_TRUE(sheet.createButton()->isEnabled());
  EXPECT_TRUE(sheet.previewLabel()->text().contains(QStringLiteral("http://my-app.")));
  sheet.secureBox()->setChecked(true);
  EXPECT_TRUE(sheet.previewLabel()->text().contains(QStringLiteral("https://my-app.")));
  savePicture(sheet, "add_site_sheet.png");

  sheet.nameField()->selectAll();
  QTest::keyClick(sheet.nameField(), Qt::Key_Backspace);
  EXPECT_FALSE(sheet.createButton()->isEnabled());
  EXPECT_EQ(sheet.errorLabel()->text(), localized("domain_list.add.errors.empty"));
  EXPECT_EQ(sheet.previewLabel()->text(), localized("domain_list.add.empty_fields"));
  // A leading hyphen is refused even though the field is no longer empty.
  QTest::keyClicks(sheet.nameField(), QStringLiteral("-rf"));
  EXPECT_FALSE(sheet.createButton()->isEnabled());
  savePicture(sheet, "add_site_sheet_error.png");
}

// The file system double starts without the folder /gone, so createLink() must stop at the alert
// and never reach the interactor.
TEST(AddSiteSheetTest, AMissingFolderAsksAndLinksNothing) {
  auto files = std::make_shared<TestableFileSystem>();
  const ActiveFileSystem::Override filesOverride(files);
  auto alerts = std::make_shared<RecordingAlertPresenter>();
  const ActiveAlertPresenter::Override alertsOverride(alerts);
  auto interactor = std::make_shared<LinkRecorder>();
  const ValetInteractor::Override interactorOverride(interactor);

  // The alert's first button ends the sheet, which then deletes itself.
  QPointer<AddSiteSheet> sheet = new AddSiteSheet(
      QStringLiteral("/gone"), [](const QString&, bool) {}, nullptr);
  sheet->open();
  sheet->createLink();
  ASSERT_EQ(alerts->sheets().size(), 1U);
  EXPECT_EQ(alerts->sheets()[0].messageText, localized("domain_list.alert.folder_missing.title"));
  // The sheet's deletion arrives through the event loop, so events are pumped until the QPointer
  // becomes null.
  EXPECT_TRUE(pumpEventsUntil([&] { return !sheet; }));
  EXPECT_TRUE(interactor->recorded().isEmpty());
}

// The second button only closes the alert, back to the sheet: its text says so, and promises no
// new choice of folder.
TEST(AddSiteSheetTest, TheMissingFolderAlertsSecondButtonGoesBackToTheSheet) {
  auto files = std::make_shared<TestableFileSystem>();
  const ActiveFileSystem::Override filesOverride(files);
  auto alerts = std::make_shared<RecordingAlertPresenter>();
  alerts->answerWith({AlertButtonRole::secondary});
  const ActiveAlertPresenter::Override alertsOverride(alerts);
  auto interactor = std::make_shared<LinkRecorder>();
  const ValetInteractor::Override interactorOverride(interactor);

  QPointer<AddSiteSheet> sheet = new AddSiteSheet(
      QStringLiteral("/gone"), [](const QString&, bool) {}, nullptr);
  sheet->open();
  sheet->createLink();
  ASSERT_EQ(alerts->sheets().size(), 1U);
  EXPECT_EQ(alerts->sheets()[0].secondButtonTitle, QStringLiteral("Back to the Form"));
  EXPECT_FALSE(alerts->sheets()[0].secondButtonTitle.contains(QLatin1String("Choose")));
  QCoreApplication::processEvents();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(interactor->recorded().isEmpty());
  delete sheet;
}

TEST(AddSiteSheetTest, CreateLinksOnceAndHandsTheNameBack) {
  auto files = std::make_shared<TestableFileSystem>();
  // createLink() asks for the folder first, as the test above shows, so it has to exist in the
  // double.
  files->createDirectory(QStringLiteral("/srv/shop it's"), true);
  const ActiveFileSystem::Override filesOverride(files);
  auto interactor = std::make_shared<LinkRecorder>();
  const ValetInteractor::Override interactorOverride(interactor);
  QStringList handedBack;

  // The sheet deletes itself once it has ended.
  QPointer<AddSiteSheet> sheet = new AddSiteSheet(
      QStringLiteral("/srv/shop it's"),
      [&](const QString& name, bool secure) {
        handedBack.append(name + (secure ? " secure" : " plain"));
      },
      nullptr);
  sheet->open();
  sheet->secureBox()->setChecked(true);
  sheet->createLink();
  // No events have been pumped since the press, so the sheet still exists here and the pointer can
  // be used. The disabled button shows that the work has begun.
  EXPECT_FALSE(sheet->createButton()->isEnabled());
  sheet->createLink();  // a second press while Valet works links nothing more
  ASSERT_TRUE(pumpEventsUntil([&] { return !handedBack.isEmpty() && !sheet; }));
  // The space becomes a hyphen in the name but stays in the path, and the apostrophe reaches the
  // interactor unescaped in both. A list of exactly one entry also proves that the second press
  // linked nothing.
  EXPECT_EQ(interactor->recorded(), QStringList{"/srv/shop it's as shop-it's"});
  EXPECT_EQ(handedBack, QStringList{"shop-it's secure"});
}

// The folder picker hands over "caf\xe9" (a Latin-1 name) decoded as "caf\uFFFD"; linking that
// text would link the folder whose name is its UTF-8, here a twin beside the one chosen.
TEST(AddSiteSheetTest, AFolderWhoseNameDoesNotDecodeIsRefusedAndNotLinked) {
  const QString decoded = QString::fromUtf8("/home/dev/Code/caf\xe9");
  ASSERT_TRUE(decoded.contains(QChar(QChar::ReplacementCharacter)));
  auto files = std::make_shared<TestableFileSystem>();
  files->createDirectory(decoded, true);
  const ActiveFileSystem::Override filesOverride(files);
  auto alerts = std::make_shared<RecordingAlertPresenter>();
  const ActiveAlertPresenter::Override alertsOverride(alerts);
  auto interactor = std::make_shared<LinkRecorder>();
  const ValetInteractor::Override interactorOverride(interactor);
  bool handedBack = false;

  AddSiteSheet sheet(
      decoded, [&](const QString&, bool) { handedBack = true; }, nullptr);
  sheet.nameField()->selectAll();
  QTest::keyClicks(sheet.nameField(), QStringLiteral("cafe"));
  EXPECT_FALSE(sheet.createButton()->isEnabled());
  EXPECT_EQ(sheet.errorLabel()->text(), localized("domain_list.add.errors.folder_not_utf8"));
  sheet.createLink();
  // A link would be made in a job: it is waited for a while, and must not come.
  EXPECT_FALSE(pumpEventsUntil([&] { return !interactor->recorded().isEmpty() || handedBack; },
                               std::chrono::milliseconds(500)));
  EXPECT_TRUE(alerts->sheets().empty());
}

TEST(AddProxySheetTest, OpensAskingForTheSubjectAndCreatesOnlyValidInput) {
  QStringList created;
  auto* heap = new AddProxySheet(
      [&](const QString& domain, const QString& subject, bool secure) {
        created.append(domain + " " + subject + (secure ? " secure" : ""));
      },
      nullptr);
  heap->open();
  AddProxySheet& sheet = *heap;
  // With both fields empty the sheet asks for the subject first; once that is filled in, the
  // message changes to the one for the missing domain.
  EXPECT_FALSE(sheet.createButton()->isEnabled());
  EXPECT_EQ(sheet.errorLabel()->text(), localized("domain_list.add.errors.empty_proxy"));
  EXPECT_EQ(sheet.previewLabel()->text(), localized("domain_list.add.empty_fields"));
  savePicture(sheet, "add_proxy_sheet_error.png");

  QTest::keyClicks(sheet.subjectField(), QStringLiteral("http://127.0.0.1:8025"));
  EXPECT_EQ(sheet.errorLabel()->text(), localized("domain_list.add.errors.empty"));
  QTest::keyClicks(sheet.domainField(), QStringLiteral("mail hog"));
  EXPECT_EQ(sheet.domainField()->text(), "mail-hog");
  EXPECT_TRUE(sheet.createButton()->isEnabled());
  EXPECT_TRUE(sheet.errorLabel()->isHidden());
  savePicture(sheet, "add_proxy_sheet.png");
  // The guard is taken before the click, because the sheet may delete itself afterwards and the
  // plain pointer would not tell.
  const QPointer<AddProxySheet> guard(heap);
  QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
  // The callback has run by the time the click returns. The box was left unchecked, so the record
  // has no " secure" at its end.
  EXPECT_EQ(created, QStringList{"mail-hog http://127.0.0.1:8025"});
  pumpEventsUntil([&] { return !guard; });
  EXPECT_FALSE(guard);
}

// Where the controls below the fields sit, and the sheet's size.
QList<QRect> placesOf(QWidget& sheet, std::initializer_list<QWidget*> controls) {
  QCoreApplication::processEvents();  // the layout settles on the events it posted
  // The sheet's own rectangle comes first, so a sheet that grows is noticed even when its controls
  // stay where they were.
  QList<QRect> places{sheet.rect()};
  for (QWidget* control : controls) {
    places.append(control->geometry());
  }
  return places;
}

TEST(SheetLayoutTest, TheValidationLineKeepsItsRoomSoNothingMoves) {
  AddSiteSheet site(
      QStringLiteral("/srv/x"), [](const QString&, bool) {}, nullptr, [] { return ValetSites{}; });
  site.show();
  // Visibility and geometry are compared, so the sheet must really be on screen before the first
  // measurement.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&site));
  ASSERT_TRUE(site.errorLabel()->isHidden());
  const QList<QRect> valid = placesOf(site, {site.secureBox(), site.createButton()});
  site.nameField()->selectAll();
  QTest::keyClick(site.nameField(), Qt::Key_Backspace);
  ASSERT_TRUE(site.errorLabel()->isVisible());
  EXPECT_EQ(placesOf(site, {site.secureBox(), site.createButton()}), valid);
  QTest::keyClicks(site.nameField(), QStringLiteral("a@b"));  // a longer message
  EXPECT_EQ(placesOf(site, {site.secureBox(), site.createButton()}), valid);

  // The proxy sheet covers the other direction: it opens with the message visible, and the places
  // must hold when the message disappears.
  AddProxySheet proxy([](const QString&, const QString&, bool) {}, nullptr);
  proxy.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&proxy));
  ASSERT_TRUE(proxy.errorLabel()->isVisible());
  const QList<QRect> refused = placesOf(proxy, {proxy.secureBox(), proxy.createButton()});
  QTest::keyClicks(proxy.subjectField(), QStringLiteral("http://127.0.0.1:8025"));
  QTest::keyClicks(proxy.domainField(), QStringLiteral("mail"));
  ASSERT_TRUE(proxy.errorLabel()->isHidden());
  EXPECT_EQ(placesOf(proxy, {proxy.secureBox(), proxy.createButton()}), refused);
}

TEST(SelectionSheetTest, TheChooserEndsBeforeTheNextStepBegins) {
  QWidget window;
  QStringList steps;
  auto* sheet =
      new SelectionSheet([&] { steps.append("link"); }, [&] { steps.append("proxy"); }, &window);
  QObject::connect(sheet, &QDialog::finished, [&] { steps.append("ended"); });
  sheet->open();
  // The button for a link is the last one in the chooser. No events are pumped after the click, so
  // both steps must happen within it, with finished() emitted before the callback runs.
  sheet->findChildren<QPushButton*>().last()->click();
  EXPECT_EQ(steps, (QStringList{"ended", "link"}));
}

TEST(PhpVersionPopoverTest, SwitchButtonsAreOfferedUnlessASwitchRuns) {
  PhpPopoverContent content;
  content.requirement = QStringLiteral("shop.test requires PHP ^8.3");
  content.notice = PhpPopoverContent::Notice::suggestions;
  content.noticeText = localized("alert.php_suggestions");
  // The first text is the button's label and the second the version handed to the callback, so the
  // click below yields "8.4" and not the label.
  content.switchButtons = {{QStringLiteral("Switch to PHP 8.4"), QStringLiteral("8.4")}};
  QStringList switched;
  auto* popover = new PhpVersionPopover(
      content, [&](const QString& version) { switched.append(version); }, false, nullptr);
  savePicture(*popover, "php_popover.png");
  popover->show();
  const QPointer<PhpVersionPopover> shown(popover);
  popover->switchButtons()[0]->click();
  EXPECT_EQ(switched, QStringList{"8.4"});
  // The switch closes the popover, which goes away.
  EXPECT_TRUE(pumpEventsUntil([&] { return !shown; }, std::chrono::seconds(10)));

  // The third argument says that a switch is already running: the button is still there but
  // disabled. This popover is never shown or closed, so it can live on the stack.
  PhpVersionPopover busy(
      content, [&](const QString& version) { switched.append(version); }, true, nullptr);
  EXPECT_FALSE(busy.switchButtons()[0]->isEnabled());
}

}  // namespace

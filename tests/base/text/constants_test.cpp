/*
 * Checks the fixed values the application is built with: PHP version tables, web addresses and
 * cask locations. The version tables are also held against each other, so a version added for a
 * Valet major must be in the recognised set too.
 */
#include "base/text/constants.h"

#include <gtest/gtest.h>

namespace {

TEST(ConstantsTest, VersionTables) {
  EXPECT_EQ(Constants::detectedPhpVersions(),
            QSet<QString>({"5.6", "7.0", "7.1", "7.2", "7.3", "7.4", "8.0", "8.1", "8.2", "8.3"}));
  const auto& byValet = Constants::validPhpVersionsByValetMajor();
  EXPECT_EQ(byValet.keys().size(), 3);
  EXPECT_TRUE(byValet.value(2).contains("5.6"));
  EXPECT_FALSE(byValet.value(2).contains("8.3"));
  EXPECT_FALSE(byValet.value(3).contains("5.6"));
  EXPECT_FALSE(byValet.value(4).contains("7.0"));
  EXPECT_EQ(byValet.value(4).size(), 8);
  // Every supported version is one the application recognises.
  for (const auto& versions : byValet) {
    // Given a set, contains() asks whether the whole of it is a subset.
    EXPECT_TRUE(Constants::detectedPhpVersions().contains(versions));
  }
}

TEST(ConstantsTest, AddressesAreValidAndUnderTheProjectsOwnDomain) {
  // Taking addresses works because these functions return references, not temporaries.
  for (const QUrl* url : {&Constants::sponsorUrl(), &Constants::faqUrl(), &Constants::donationUrl(),
                          &Constants::releasesUrl()}) {
    SCOPED_TRACE(url->toString().toStdString());
    EXPECT_TRUE(url->isValid());
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "corvane.example");
  }
}

// The casks lie in the folder the build names (CORVANE_UPDATE_URL), or there are none.
TEST(ConstantsTest, CasksAreTwoFilesOfTheBuildsFolderOrNone) {
  const QUrl& stable = Constants::stableCaskUrl();
  const QUrl& dev = Constants::devCaskUrl();
  // With no folder named by the build, both addresses must be empty and there is nothing more to
  // compare.
  if (stable.isEmpty()) {
    EXPECT_TRUE(dev.isEmpty());
    return;
  }
  EXPECT_TRUE(stable.isValid());
  EXPECT_TRUE(dev.isValid());
  EXPECT_EQ(stable.fileName(), "corvane.rb");
  EXPECT_EQ(dev.fileName(), "corvane-dev.rb");
  EXPECT_EQ(stable.adjusted(QUrl::RemoveFilename), dev.adjusted(QUrl::RemoveFilename));
  // A doubled slash would show that the folder and the file name were joined with one slash too
  // many.
  EXPECT_FALSE(stable.path().contains("//")) << stable.toString().toStdString();
}

}  // namespace

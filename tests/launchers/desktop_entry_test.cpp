/*
 * Covers the step from the text of a desktop entry to the arguments of a program, without touching
 * files. parse() reads the fields, execWords() splits the Exec line and notes where the path
 * belongs, and argumentsFor() puts the path there. A bad Exec line does not make parse() fail; it
 * shows up later, as a missing result of execWords().
 */
#include "launchers/desktop_entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// `pathWord` is the index in `list` where the path is to be inserted, or empty if no field code
// stood as a word of its own.
ExecWords words(QStringList list, std::optional<qsizetype> pathWord) {
  return ExecWords{std::move(list), pathWord};
}

TEST(DesktopEntryTest, ReadsTheMainGroupOnly) {
  // Name occurs four times, and the plain one inside [Desktop Entry] counts: not the one before
  // the group, the translated one or the action's. Its \s stands for a space.
  const std::optional<DesktopEntry> entry =
      DesktopEntry::parse(QStringLiteral("Name=Before any group\n"
                                         "# a comment\n"
                                         "[Desktop Entry]\n"
                                         "Type = Application\n"
                                         "Name[de]=Lokal\n"
                                         "Name=Visual\\sStudio Code\n"
                                         "Exec=code %F\n"
                                         "TryExec=code\n"
                                         "NoDisplay=false\n"
                                         "Hidden=true\n"
                                         "\n"
                                         "[Desktop Action new-empty-window]\n"
                                         "Name=New Empty Window\n"
                                         "Exec=code --new-window %F\n"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->type, QStringLiteral("Application"));
  EXPECT_EQ(entry->name, QStringLiteral("Visual Studio Code"));
  EXPECT_EQ(entry->exec, QStringLiteral("code %F"));
  EXPECT_EQ(entry->tryExec, QStringLiteral("code"));
  EXPECT_TRUE(entry->hidden);
  EXPECT_FALSE(entry->noDisplay);

  EXPECT_FALSE(DesktopEntry::parse(QStringLiteral("[Desktop Action x]\nExec=x\n")));
}

TEST(DesktopEntryTest, ExecLinesSplitIntoWordsWithTheFieldCodesTakenOut) {
  struct Case {
    const char* line;  // as written in the file
    std::optional<ExecWords> expected;
  };
  // The first path code sets the index and later ones just vanish, so "subl %f %U -w" gives 1. The
  // words count from the program, and an empty quoted word counts too. Quoted text is unescaped
  // twice, first as a value of the file and then as an Exec argument, hence the many backslashes.
  // A line with nothing but %F leaves no program, so there is no result.
  const std::vector<Case> cases = {
      {"code --unity-launch %F", words({"code", "--unity-launch"}, 2)},
      {"subl %f %U -w", words({"subl", "-w"}, 1)},
      {"smerge %u", words({"smerge"}, 1)},
      {"editor %i %c %k --new", words({"editor", "--new"}, std::nullopt)},
      {"editor", words({"editor"}, std::nullopt)},
      {"editor \"\" %f", words({"editor", ""}, 2)},
      // A code inside a word is only removed; the path then goes last.
      {"editor --file=%f", words({"editor", "--file="}, std::nullopt)},
      {"\"/opt/my app/run\" --say \"it is \\\\\"fine\\\\\"\" --cost \"\\\\$5\" 100%% %u",
       words({"/opt/my app/run", "--say", "it is \"fine\"", "--cost", "$5", "100%"}, 6)},
      {"flatpak run --file-forwarding org.x.Editor @@ %F @@",
       words({"flatpak", "run", "--file-forwarding", "org.x.Editor", "@@", "@@"}, 5)},
      {"editor\\s--flag", words({"editor", "--flag"}, std::nullopt)},
      {"\"unterminated --flag", std::nullopt},
      {"", std::nullopt},
      {"%F", std::nullopt},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.line);
    const std::optional<DesktopEntry> parsed = DesktopEntry::parse(
        QStringLiteral("[Desktop Entry]\nExec=") + QString::fromUtf8(entry.line) + "\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->execWords(), entry.expected);
  }
}

TEST(DesktopEntryTest, ThePathTakesItsPlaceAsOneArgument) {
  const QString path = QStringLiteral("/home/me/my site; rm -rf ~");
  // Positions here leave out the program, unlike those of execWords(): the path goes in at 2,
  // after "run" and the first "@@".
  EXPECT_EQ((ProgramLaunch{"/usr/bin/flatpak", {"run", "@@", "@@"}, 2}.argumentsFor(path)),
            QStringList({"run", "@@", path, "@@"}));
  EXPECT_EQ((ProgramLaunch{"/usr/bin/code", {}, 0}.argumentsFor(path)), QStringList({path}));
}

}  // namespace

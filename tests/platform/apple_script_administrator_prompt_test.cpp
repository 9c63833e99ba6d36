/*
 * Checks that double quotes and backslashes are escaped, so the command line stays one AppleScript
 * string literal.
 */
#include "platform/apple_script_administrator_prompt.h"

#include <gtest/gtest.h>

TEST(AppleScriptAdministratorPromptTest, TheScriptKeepsTheCommandLineOneString) {
  EXPECT_EQ(AppleScriptAdministratorPrompt::appleScriptSource(R"('a' 'say "hi"' 'back\slash')"),
            R"(do shell script "'a' 'say \"hi\"' 'back\\slash'" with administrator privileges)");
}

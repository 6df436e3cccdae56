/*
 * Takes the script limits and the program list of the server settings through a control file:
 * first the defaults, then a load that accepts, rejects or filters the entries, then a save that a
 * second settings object reads back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

TEST(ScriptSettings, ControlFileKeepsTheScriptLimitsAndPrograms) {
    const std::filesystem::path directory = test::MakeTempDir("script-settings");
    const TString file = Utf8ToStr((directory / "Control.txt").string());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadControlFile opens it.
    std::ofstream(directory / "Control.txt") << "ScriptMaxSeconds=1\nScriptMaxMegabytes=0\n"
                                                "ScriptProgram=/bin/echo\nScriptProgram=echo\n"
                                                "ScriptProgram=/usr/bin/env\nScriptProgram=/bin/echo\n";
    TServerSettings settings;
    EXPECT_EQ(settings.ScriptMaxSeconds(), 3600);
    EXPECT_EQ(settings.ScriptMaxMegabytes(), 1024);
    EXPECT_TRUE(settings.ScriptPrograms().empty());
    ASSERT_TRUE(settings.LoadControlFile(file));
    EXPECT_EQ(settings.ScriptMaxSeconds(), 1);
    EXPECT_EQ(settings.ScriptMaxMegabytes(), 1024);  // out of range: the default
    // Only absolute paths, each once.
    EXPECT_EQ(settings.ScriptPrograms(), (TStringList{u"/bin/echo", u"/usr/bin/env"}));

    // 64 differs from both the 0 in the file and the default of 1024, so reading it back proves
    // that the save replaced the old entry.
    settings.SetScriptMaxMegabytes(64);
    ASSERT_TRUE(settings.SaveControlFile(file));
    TServerSettings reloaded(file);
    EXPECT_EQ(reloaded.ScriptMaxSeconds(), 1);
    EXPECT_EQ(reloaded.ScriptMaxMegabytes(), 64);
    EXPECT_EQ(reloaded.ScriptPrograms(), settings.ScriptPrograms());
    std::error_code error;
    std::filesystem::remove_all(directory, error);
}

}  // namespace
}  // namespace molvex

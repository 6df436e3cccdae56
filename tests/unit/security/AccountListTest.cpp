/*
 * Covers the two steps that turn a command's account settings into the flags of a user or role.
 * Reading yields optional settings, where unset differs from false or empty, and merging lays them
 * over the account's current flags. The merge relies on that difference, since an unset flag keeps
 * what is stored.
 */
#include <gtest/gtest.h>

#include <optional>

#include "api/commands/Permission/AccountRuns.h"
#include "security/AccountList.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

using test::TTestDataCommand;

// What a create or an edit of a user or role reads: a setting that is not given stays unset, so an
// edit keeps the account's value; an empty worksheet given clears it.
TEST(AccountSettings, OnlyGivenSettingsAreSet) {
    TTestDataCommand none({u"Edit Role", u"ROLE=Boss"});
    const TAccountSettings unset = ReadAccountSettings(none);
    // In this condition an optional tells whether it holds a value, not whether that value is
    // true.
    EXPECT_FALSE(unset.Admin || unset.Designer || unset.Import || unset.Worksheet);

    TTestDataCommand given({u"Edit Role", u"ADMIN=FALSE", u"IMPORT=TRUE", u"WORKSHEET="});
    const TAccountSettings settings = ReadAccountSettings(given);
    // An unset optional never equals false, so this proves that the setting was read.
    EXPECT_EQ(settings.Admin, false);
    EXPECT_FALSE(settings.Designer);
    EXPECT_EQ(settings.Import, true);
    // Holds an empty text, which clears the worksheet, where unset would keep it.
    EXPECT_EQ(settings.Worksheet, TString());
}

TEST(AccountSettings, AnAdminIsADesignerAndAnImporter) {
    using F = TAccountFlags;
    const std::optional<bool> unset;
    const struct {
        const char* Title;
        F Current;
        std::optional<bool> Admin, Designer, Import;
        F Merged;
    } cases[] = {
        {"nothing given keeps all", {false, true, false}, unset, unset, unset, {false, true, false}},
        {"admin given brings the others", {}, true, unset, unset, {true, true, true}},
        {"even against what is given", {}, true, false, false, {true, true, true}},
        {"no longer admin keeps the others", {true, true, true}, false, unset, unset, {false, true, true}},
        {"given flags replace current ones", {false, true, true}, unset, false, unset, {false, false, true}},
        {"an admin stays a designer", {true, true, true}, unset, false, unset, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        // While the merged admin flag is true, the other two are true whatever was given or
        // stored: admin true with designer and import false still yields three times true.
        // Otherwise a given flag wins and an unset one keeps the current value. The worksheet
        // plays no part in the flags and stays unset.
        const F merged = MergeAccountFlags(c.Current, {c.Admin, c.Designer, c.Import, std::nullopt});
        EXPECT_EQ(merged.Admin, c.Merged.Admin);
        EXPECT_EQ(merged.Designer, c.Merged.Designer);
        EXPECT_EQ(merged.Import, c.Merged.Import);
    }
}

}  // namespace
}  // namespace molvex

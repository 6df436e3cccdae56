/*
 * Compares the declaration lists that one builder function returns for its two bool arguments, so
 * that a change to one variant cannot drift from the other unnoticed. For the parameter builders,
 * false gives the create list and true the edit list. Names and their order are checked first,
 * then each edit entry is looked up by name in the create list and compared with it. The session
 * field lists are compared by position instead, stepping over the one field that only the longer
 * list has.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Permission/Role/RoleCommands.h"
#include "api/commands/Permission/User/UserCommands.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

using PP = THttpCommandParameterProperty;

std::vector<std::string> Names(const std::vector<TParameterDeclaration>& parameters) {
    std::vector<std::string> names;
    for (const TParameterDeclaration& p : parameters) names.push_back(StrToUtf8(p.Name));
    return names;
}

// Returns a reference into the caller's vector, so that vector must outlive the result; a
// temporary would leave it dangling. The first match wins, and a missing name throws, which fails
// the test instead of comparing against nothing.
const TParameterDeclaration& Find(const std::vector<TParameterDeclaration>& parameters, const char16_t* name) {
    for (const TParameterDeclaration& p : parameters)
        if (TStringView(p.Name) == name) return p;
    throw std::logic_error("no parameter " + StrToUtf8(name));
}

// One block per kind serves the create and the edit: the edit leaves out the defaults of the
// flags (a flag not given keeps its value) and finds its object by the upper-cased key, and each
// command keeps the parameters only it takes.
TEST(ParameterBlocks, CreateAndEditShareOneBlockPerKind) {
    const struct {
        const char* Kind;
        std::vector<TParameterDeclaration> Create, Edit;
        const char16_t* Key;
        // Order counts, as whole vectors are compared. The two lists differ where a command has a
        // parameter of its own: Password only in the user create, Name only in the variable edit.
        std::vector<std::string> CreateNames, EditNames;
    } kinds[] = {
        {"user",
         UserParameters(false),
         UserParameters(true),
         u"User",
         {"Active", "Admin", "Designer", "Domain", "Import", "IndividualLog", "Password", "Role", "User", "Worksheet"},
         {"Active", "Admin", "Designer", "Domain", "Import", "IndividualLog", "Role", "User", "Worksheet"}},
        {"role",
         RoleParameters(false),
         RoleParameters(true),
         u"Role",
         {"Admin", "Designer", "Import", "Role", "Worksheet"},
         {"Admin", "Designer", "Import", "Role", "Worksheet"}},
        {"variable",
         VariableParameters(false),
         VariableParameters(true),
         u"Variable",
         {"Caption1", "Caption2", "Caption3", "Caption4", "Caption5", "Caption6", "Caption7", "Caption8", "Caption9",
          "Caption10", "Variable", "Value"},
         {"Caption1", "Caption2", "Caption3", "Caption4", "Caption5", "Caption6", "Caption7", "Caption8", "Caption9",
          "Caption10", "Name", "Variable", "Value"}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Kind);
        EXPECT_EQ(Names(kind.Create), kind.CreateNames);
        EXPECT_EQ(Names(kind.Edit), kind.EditNames);
        EXPECT_FALSE(Find(kind.Create, kind.Key).Properties.Contains(PP::ppUpper));
        EXPECT_TRUE(Find(kind.Edit, kind.Key).Properties.Contains(PP::ppUpper));
        for (const TParameterDeclaration& edit : kind.Edit) {
            SCOPED_TRACE(StrToUtf8(edit.Name));
            EXPECT_EQ(edit.Default, nullptr);
            // The key differs by ppUpper, checked above, and Name has no counterpart in the
            // variable create list, where Find would throw. Their missing default is still
            // checked, as that line comes before the skip.
            if (TStringView(edit.Name) == kind.Key || TStringView(edit.Name) == u"Name") continue;
            const TParameterDeclaration& create = Find(kind.Create, edit.Name);
            EXPECT_EQ(edit.Kind, create.Kind);
            EXPECT_EQ(edit.Properties, create.Properties);
            // A flag says what its absence means: the default of a create, the current value of an edit.
            if (edit.Kind == THttpCommandParameterKind::pkBoolean) {
                EXPECT_NE(create.Default, nullptr);
                EXPECT_NE(StrToUtf8(create.Description).find("The default value is '"), std::string::npos);
                EXPECT_NE(StrToUtf8(edit.Description).find("Without it the current value is kept."), std::string::npos);
            } else {
                EXPECT_EQ(StrToUtf8(edit.Description), StrToUtf8(create.Description));
            }
        }
    }
}

TEST(ParameterBlocks, TheSessionRecordsShareTheirFields) {
    const std::vector<TFieldDeclaration> one = SessionFields(false), all = SessionFields(true);
    // Fatal on a mismatch, because the loop below indexes both lists and relies on their sizes
    // differing by exactly one.
    ASSERT_EQ(all.size(), one.size() + 1);
    std::vector<std::string> names;
    for (const TFieldDeclaration& f : all) names.push_back(StrToUtf8(f.Name));
    EXPECT_EQ(names, (std::vector<std::string>{"User", "Uid", "Database", "Last", "ClientUserAgentHash", "ClientIpHash",
                                               "ServerHost", "ServerPort", "Sys", "SysTech", "Admin", "Designer",
                                               "Import", "Fixed"}));
    // j advances only for compared fields: Last sits at i = 3 and is skipped, so
    // ClientUserAgentHash at i = 4 is paired with one[3].
    for (size_t i = 0, j = 0; i < all.size(); ++i) {
        if (TStringView(all[i].Name) == u"Last") continue;
        EXPECT_EQ(StrToUtf8(all[i].Name), StrToUtf8(one[j].Name));
        // j moves on here, in the second check, so that name and description are read from the
        // same entry.
        EXPECT_EQ(all[i].Description, one[j++].Description);
    }
}

}  // namespace
}  // namespace molvex

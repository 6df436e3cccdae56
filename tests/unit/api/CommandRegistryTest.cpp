#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>

#include "api/registry/CommandRegistry.h"
#include "api/registry/DataUnknown.h"
#include "api/registry/DeclaredCommand.h"
#include "foundation/UtilString.h"
#include "support/FakeHost.h"

namespace molvex {
namespace {

using PK = THttpCommandParameterKind;

TCommandDeclaration Declaration(const char16_t* name, const char16_t* group) {
    return TCommandDeclaration{.Name = name, .Group = group, .Id = u"00000000-0000-0000-0000-000000000000"};
}

TEST(CommandRegistry, RefusesBadDeclarationsAtStartUp) {
    TCommandDeclaration ping = Declaration(u"Ping", u"Database/Connection");
    EXPECT_NO_THROW(CheckCommandDeclarations({&ping}));

    TCommandDeclaration twice = ping;
    EXPECT_THROW(CheckCommandDeclarations({&ping, &twice}), std::logic_error);

    TCommandDeclaration parameters = ping;
    parameters.Parameters = {{u"Dimension", PK::pkString}, {u"Dimension", PK::pkInteger}};
    EXPECT_THROW(CheckCommandDeclarations({&parameters}), std::logic_error);

    TCommandDeclaration unlisted = Declaration(u"Frobnicate", u"Database/Connection");
    EXPECT_THROW(CheckCommandDeclarations({&unlisted}), std::logic_error);

    TCommandDeclaration wrongGroup = Declaration(u"Ping", u"System");
    EXPECT_THROW(CheckCommandDeclarations({&wrongGroup}), std::logic_error);

    EXPECT_NO_THROW(CheckCommandDeclarations());
}

// The id names the command in logs and unexpected-error blocks: a copied one would send a reader
// to the wrong command. The deprecated "Show Attributes" is the one command without an id.
TEST(CommandRegistry, EveryCommandHasAnIdOfItsOwn) {
    const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::set<TString> ids;
    std::vector<const TCommandDeclaration*> declarations = RegisteredCommands();
    declarations.push_back(&TestCommandDeclaration());
    for (const TCommandDeclaration* declaration : declarations) {
        if (TString(declaration->Name) == u"Show Attributes") {
            EXPECT_EQ(TString(declaration->Id), u"");
            continue;
        }
        EXPECT_TRUE(std::regex_match(StrToUtf8(declaration->Id), guid)) << StrToUtf8(declaration->Name);
        EXPECT_TRUE(ids.insert(declaration->Id).second) << StrToUtf8(declaration->Name);
    }
}

// The documents describe a command's visual script by its property: a command that declares the
// visual parameters has the property, and one with the property declares all nine of them.
TEST(CommandRegistry, VisualScriptParametersComeWithTheirProperty) {
    static const std::set<TString> kVisual{u"VisualGroup",     u"VisualGroupInfos", u"VisualGroupText",
                                           u"VisualItem",      u"VisualItemColor",  u"VisualItemId",
                                           u"VisualItemInput", u"VisualItemX",      u"VisualItemY"};
    std::set<TString> scripted;
    for (const TCommandDeclaration* declaration : RegisteredCommands()) {
        size_t declared = 0;
        for (const TParameterDeclaration& parameter : declaration->Parameters)
            declared += kVisual.count(TString(parameter.Name));
        const bool property = declaration->Properties.Contains(THttpCommandProperty::cpVisualQueryParameters);
        EXPECT_EQ(declared, property ? kVisual.size() : 0u) << StrToUtf8(declaration->Name);
        if (property) scripted.insert(declaration->Name);
    }
    for (const char16_t* name : {u"Create Records", u"Update Records", u"Spread Records", u"Consolidate Records"})
        EXPECT_EQ(scripted.count(name), 1u) << StrToUtf8(name);
    EXPECT_EQ(scripted.count(u"Set Tree Records"), 0u);
}

TEST(CommandRegistry, NamesByTheirLettersAndDigits) {
    for (const char16_t* name : {u"test", u"TEST", u"T-E-S-T"}) {
        auto command = CreateDataCommand(nullptr, name, THttpCommandEndpoint::ceApi);
        EXPECT_EQ(command->Name(), u"Test");
        EXPECT_EQ(command->Endpoint(), THttpCommandEndpoint::ceApi);
    }
    // A name that reads as a comment line names nothing, though its letters spell a command.
    for (const char16_t* name :
         {u"Unknown", u"Invalid Json", u"", u"?!", u"\u00E9\u00E8", u"T\u00E9st", u"--Test", u" #Test", u"//Test"}) {
        auto command = CreateDataCommand(nullptr, name, THttpCommandEndpoint::ceRpc);
        EXPECT_TRUE(command->IsUnknownCommand()) << StrToUtf8(name);
        EXPECT_EQ(command->Endpoint(), THttpCommandEndpoint::ceRpc);
    }
    auto listed = CreateDataCommand(nullptr, u"show_database_commands", THttpCommandEndpoint::ceApi);
    EXPECT_EQ(listed->Name(), u"Show Database Commands");
}

// The commands of one declaration refer to one set of parameters, made with the first of them;
// what one command's check finds stays its own.
TEST(CommandRegistry, CommandsOfOneDeclarationShareItsParameters) {
    using PP = THttpCommandParameterProperty;
    TCommandDeclaration declaration = Declaration(u"Ping", u"Database/Connection");
    declaration.Parameters = {{u"Dimension", PK::pkString, {PP::ppNeeded, PP::ppUnique}}, {u"Count", PK::pkInteger}};
    TDeclaredCommand first(nullptr, declaration), second(nullptr, declaration);
    EXPECT_TRUE(first.Parameters().Shares(second.Parameters()));
    ASSERT_EQ(first.Parameters().Count(), 2u);
    EXPECT_EQ(first.Parameters()[0].ShortKey(), u"DIM");

    const auto check = [](TDeclaredCommand& command, TStringList lines) {
        command.Renew();
        lines.insert(lines.begin(), u"Ping");
        command.Input().Assign(lines);
        return command.Check() ? TString(u"OK") : StrJoin(command.Output().Lines(), u"|", false, false, false);
    };
    test::THostScope scope(std::make_shared<test::TFakeHost>());
    EXPECT_EQ(check(first, {u"Dim=a"}), u"OK");
    EXPECT_EQ(check(second, {}), u"Error: Parameter needed.|Parameter=Dimension");
    EXPECT_EQ(check(second, {u"Dimension=b", u"Dim=c"}), u"Error: Not unique.|Parameter=DIM");
    EXPECT_EQ(check(first, {u"Count=2", u"Dimension=d"}), u"OK");
    EXPECT_EQ(first.Text(u"Dimension"), u"d");

    // A copy is another declaration, and one changed since its first command gives the later
    // commands what it declares now.
    TCommandDeclaration copy = declaration;
    TDeclaredCommand ofCopy(nullptr, copy);
    EXPECT_FALSE(ofCopy.Parameters().Shares(first.Parameters()));
    declaration.Parameters.push_back({u"Extra", PK::pkString});
    TDeclaredCommand changed(nullptr, declaration);
    EXPECT_EQ(changed.Parameters().Count(), 3u);
    EXPECT_TRUE(changed.Declares(u"Extra"));
    EXPECT_EQ(first.Parameters().Count(), 2u);
}

// A database command reached with a database the typed layer does not know must not answer an
// empty success: the run never happened.
TEST(CommandRegistry, DatabaseRunOnAForeignDatabaseAnswersAnError) {
    static bool ran = false;
    TCommandDeclaration declaration = Declaration(u"Ping", u"Database/Connection");
    declaration.RunDatabase = [](TDatabase&, TDataCommand&) { ran = true; };
    TDeclaredCommand command(nullptr, declaration);
    command.SetDatabase(std::make_shared<test::TFakeDatabase>());

    command.Run();

    EXPECT_FALSE(ran);
    ASSERT_FALSE(command.Output().Lines().empty());
    EXPECT_EQ(command.Output().Lines()[0].rfind(u"Error: Unexpected error.", 0), 0u);
}

}  // namespace
}  // namespace molvex

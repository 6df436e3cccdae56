/*
 * Matches the built command declarations against a fixed list of names and groups, then turns
 * request names into command objects. The registry is made once, on first use, and holds the
 * declarations in list order for the catalogue and by normalised name for look-up. A request name
 * is normalised in the same way as the declared names, looked up, and wrapped in a new command
 * object, or in the unknown-command answer when nothing is found. Declarations are held by pointer
 * and never copied, so they must outlive the registry and the commands made from it.
 */
#include "api/registry/CommandRegistry.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "api/registry/DataUnknown.h"
#include "api/registry/DeclaredCommand.h"
#include "api/registry/UtilRequestLines.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// The command list: every command of the API by group, in the order the catalogue and the API
// documents show them.
const std::vector<std::pair<const char16_t*, std::vector<const char16_t*>>>& CommandList() {
    // Built on the first call and then shared. A name may stand here before its command is built,
    // as the registry only checks that each declaration is listed, not the reverse. Two names must
    // differ in more than spacing or case, because the later one would take over the position of
    // the earlier.
    static const std::vector<std::pair<const char16_t*, std::vector<const char16_t*>>> list = {
        {u"Command",
         {u"Copy Command", u"Create Command", u"Delete Command", u"Edit Command", u"Get Command", u"Run Command",
          u"Set Command", u"Show Command", u"Show Command Command Groups", u"Show Commands"}},
        {u"Command/Command Group",
         {u"Add Command Group Command", u"Clear Command Group Commands", u"Copy Command Group", u"Create Command Group",
          u"Delete Command Group", u"Delete Command Group Command", u"Edit Command Group",
          u"Move Command Group Command", u"Run Command Group", u"Set Command Group Commands", u"Show Command Group",
          u"Show Command Group Commands", u"Show Command Groups"}},
        {u"Database",
         {u"Copy Database Directory", u"Create Database", u"Edit Database Settings", u"Export Database",
          u"Load Database", u"Reload Database", u"Save Database", u"Save Databases", u"Show Database",
          u"Show Database Catalog", u"Show Database Settings", u"Show Database Tree", u"Show Databases",
          u"Unload Database", u"Unload Databases"}},
        {u"Database/Command",
         {u"Show Database Command", u"Show Database Command Fields", u"Show Database Command Parameters",
          u"Show Database Commands"}},
        {u"Database/Connection",
         {u"Alive", u"Connect", u"Disconnect", u"Ping", u"Show Connection", u"Show Connections"}},
        {u"Dimension",
         {u"Clean Dimension", u"Clear Dimension", u"Create Dimension", u"Create Dimensions", u"Delete Dimension",
          u"Edit Dimension", u"Export Dimension", u"Import Dimension", u"Show Dimension", u"Show Dimension Tables",
          u"Show Dimensions"}},
        {u"Dimension/Distribution",
         {u"Clear Distribution", u"Copy Distribution", u"Create Distribution", u"Create Distribution Item",
          u"Delete Distribution", u"Delete Distribution Item", u"Edit Distribution", u"Edit Distribution Item",
          u"Export Distribution", u"Import Distribution", u"Set Distribution Items", u"Show Distribution",
          u"Show Distribution Items", u"Show Distributions"}},
        {u"Dimension/Formula",
         {u"Check Formula Input", u"Clear Formula",       u"Consolidate Formula", u"Copy Formula",
          u"Create Formula",      u"Create Formula Item", u"Create Formula Sum",  u"Delete Formula",
          u"Delete Formula Item", u"Delete Formula Sum",  u"Edit Formula",        u"Edit Formula Item",
          u"Edit Formula Sum",    u"Export Formula",      u"Import Formula",      u"Set Formula Items",
          u"Show Formula",        u"Show Formula Item",   u"Show Formula Items",  u"Show Formulas"}},
        {u"Dimension/Item",
         {u"Create Item", u"Create Items", u"Delete Dimension Attribute", u"Delete Item", u"Delete Item Attribute",
          u"Edit Item", u"Set Item Attribute", u"Show Attributes", u"Show Conversion Item", u"Show Conversion Items",
          u"Show Current Item", u"Show Item", u"Show Item Attributes", u"Show Item Tables", u"Show Item Trees",
          u"Show Items", u"Show Offset Item"}},
        {u"Dimension/Tree",
         {u"Build Tree",
          u"Check Tree Builder Input",
          u"Check Tree Kpi",
          u"Clean Tree",
          u"Clear Tree",
          u"Consolidate Tree",
          u"Consolidate Tree Item",
          u"Copy Tree",
          u"Create Tree",
          u"Create Tree Item",
          u"Create Tree Sum",
          u"Delete Tree",
          u"Delete Tree Item",
          u"Delete Tree Sum",
          u"Edit Tree",
          u"Edit Tree Item",
          u"Edit Tree Sum",
          u"Export Tree",
          u"Import Tree",
          u"Set Tree Items",
          u"Show Tree",
          u"Show Tree Hierarchy",
          u"Show Tree Item",
          u"Show Tree Items",
          u"Show Tree Sum Items",
          u"Show Trees"}},
        {u"Dimension/Tree/Subtree",
         {u"Clear Subtree", u"Copy Subtree", u"Create Subtree", u"Delete Subtree", u"Edit Subtree", u"Export Subtree",
          u"Import Subtree", u"Set Subtree Items", u"Show Subtree", u"Show Subtree Items", u"Show Subtrees"}},
        {u"Global/File",
         {u"Create Directory", u"Delete Directory", u"Delete File", u"File Exists", u"Get File", u"Move File",
          u"Rename File", u"Set File", u"Show File", u"Show Files"}},
        {u"Global/Log",
         {u"Comment", u"Delete Database Log", u"Delete System Log", u"Delete Web Log", u"Show Log",
          u"Show Log Directory"}},
        {u"Global/Script",
         {u"Check Script", u"Copy Script", u"Create Script", u"Delete Script", u"Edit Script", u"Edit Script Fields",
          u"Get Script", u"Run Script", u"Set Script", u"Show Running Scripts", u"Show Script", u"Show Script Commands",
          u"Show Script Fields", u"Show Scripts", u"Stop Running Script"}},
        {u"Global/Text",
         {u"Copy Text", u"Create Text", u"Delete Text", u"Edit Text", u"Get Text", u"Set Text", u"Show Text",
          u"Show Texts"}},
        {u"Global/Variable",
         {u"Copy Variable", u"Create Variable", u"Delete Variable", u"Edit Variable", u"Export Variables",
          u"Import Variables", u"Show Variable", u"Show Variables"}},
        {u"Global/Visual", {u"Show Visual Command", u"Show Visual Command Inputs", u"Show Visual Commands"}},
        {u"Permission",
         {u"Set Calculation Role Permission",
          u"Set Calculation User Permission",
          u"Set Dimension Role Permission",
          u"Set Dimension User Permission",
          u"Set File Permission",
          u"Set Item Role Permission",
          u"Set Item User Permission",
          u"Set Script Role Permission",
          u"Set Script User Permission",
          u"Set Table Role Permission",
          u"Set Table User Permission",
          u"Set Text Role Permission",
          u"Set Text User Permission",
          u"Show Calculation Role Permissions",
          u"Show Calculation User Permissions",
          u"Show Dimension Role Permissions",
          u"Show Dimension User Permissions",
          u"Show File Permissions",
          u"Show Item Role Permissions",
          u"Show Item User Permissions",
          u"Show Script Role Permissions",
          u"Show Script User Permissions",
          u"Show Table Role Permissions",
          u"Show Table User Permissions",
          u"Show Text Role Permissions",
          u"Show Text User Permissions"}},
        {u"Permission/Role", {u"Copy Role", u"Create Role", u"Delete Role", u"Edit Role", u"Show Role", u"Show Roles"}},
        {u"Permission/User",
         {u"Copy User", u"Create User", u"Delete User", u"Edit Password", u"Edit User", u"Edit User Password",
          u"Show User", u"Show Users", u"Show User History"}},
        {u"System", {u"Minimize Memory", u"Show System", u"Show Version Info"}},
        {u"Table", {u"Clean Table",         u"Clear Table",         u"Create Table",     u"Create Table Dimension",
                    u"Create Table Double", u"Create Table String", u"Delete Table",     u"Delete Table Dimension",
                    u"Delete Table Double", u"Delete Table String", u"Edit Table",       u"Edit Table Double",
                    u"Edit Table String",   u"Export Table",        u"Import Table",     u"Move Table Dimension",
                    u"Move Table Double",   u"Move Table String",   u"Set Table Visual", u"Show Table",
                    u"Show Table Fields",   u"Show Table Filled",   u"Show Table Items", u"Show Table Structure",
                    u"Show Table Tree",     u"Show Table Visual",   u"Show Tables"}},
        {u"Table/Calculation",
         {u"Copy Calculation", u"Create Calculation", u"Delete Calculation", u"Edit Calculation", u"Run Calculation",
          u"Set Calculation Dimensions", u"Show Calculation", u"Show Calculation Dimensions", u"Show Calculations"}},
        {u"Table/Calculation/Step",
         {u"Copy Step", u"Create Step", u"Delete Step", u"Edit Step", u"Move Step", u"Set Step Filters",
          u"Set Step Visual", u"Show Step", u"Show Step Filters", u"Show Step Visual", u"Show Steps"}},
        {u"Table/Link",
         {u"Create Link", u"Delete Link", u"Edit Link", u"Show Link", u"Show Link Fields", u"Show Links"}},
        {u"Table/Record",
         {u"Change Records", u"Consolidate Records", u"Consolidate Records With Totals", u"Copy Records",
          u"Create Records", u"Delete Records", u"Lookup Records", u"Record Exists", u"Refresh Records", u"Set Record",
          u"Set Records", u"Set Tree Records", u"Show Dimension Records", u"Show Records", u"Show Record Values",
          u"Spread Records", u"Update Records"}},
        {u"Table/Subtable",
         {u"Clear Subtable", u"Copy Subtable", u"Create Subtable", u"Delete Subtable", u"Edit Subtable",
          u"Export Subtable", u"Import Subtable", u"Set Subtable Items", u"Show Subtable", u"Show Subtable Items",
          u"Show Subtables"}},
        {u"Table/Tablecalculation",
         {u"Copy Tablecalculation", u"Create Tablecalculation", u"Edit Tablecalculation", u"Delete Tablecalculation",
          u"Set Tablecalculation Visual", u"Show Tablecalculation", u"Show Tablecalculations",
          u"Show Tablecalculation Visual"}},
    };
    return list;
}

// Older names that create a listed command.
constexpr std::pair<const char16_t*, const char16_t*> kAliases[] = {
    {u"SETATTRIBUTE", u"Set Item Attribute"}, {u"SHOWACTUALITEM", u"Show Current Item"},
    {u"CHECKFILE", u"File Exists"},           {u"SHOWFILEPERMISSION", u"Show File Permissions"},
    {u"HASRECORD", u"Record Exists"},
};

// Two views of the same declarations, which belong to the command folders and are only pointed to
// here.
struct TRegistry {
    // Holds each declaration once, without older names or the test command, so the catalogue shows
    // neither.
    std::vector<const TCommandDeclaration*> Listed;
    // Keys are normalised names; several keys may lead to one declaration, as SETATTRIBUTE and
    // SETITEMATTRIBUTE both do.
    std::map<TString, const TCommandDeclaration*> ByName;
};

// Never returns, which the callers rely on: they use the iterator they have just tested without a
// further branch.
[[noreturn]] void Refuse(const std::string& what) { throw std::logic_error("Command declarations: " + what); }

// Works in a fixed order: number the command list, check and collect the declarations, sort them,
// add the extra names, then build each command once. The first fault found ends the build with an
// exception, so a registry that is returned has passed every check.
TRegistry BuildRegistry(const std::vector<const TCommandDeclaration*>& declarations) {
    std::map<TString, std::pair<size_t, TString>> position;  // normalised name -> list index and group
    // Counts on across the groups instead of restarting in each: "Copy Command" gets 0, "Show
    // Commands" gets 9, and "Add Command Group Command", the first of the next group, gets 10.
    // Sorting by this one number therefore keeps both the group order and the order within a
    // group.
    size_t index = 0;
    for (const auto& [group, names] : CommandList())
        for (const char16_t* name : names) position[StrUpperAlnum(name)] = {index++, group};

    TRegistry registry;
    for (const TCommandDeclaration* declaration : declarations) {
        // The normalised form decides whether two names are the same, so declarations that differ
        // only in spacing or case count as declared twice.
        const TString key = StrUpperAlnum(declaration->Name);
        auto it = position.find(key);
        if (it == position.end()) Refuse("not in the command list: " + StrToUtf8(declaration->Name));
        // The group must match the list exactly, as it is not normalised. The catalogue takes the
        // group from the declaration, so a mismatch would show the command under another heading
        // than the list does.
        if (it->second.second != declaration->Group) Refuse("wrong group: " + StrToUtf8(declaration->Name));
        // emplace leaves an existing entry alone and reports false, which is how the second
        // declaration of a name is noticed.
        if (!registry.ByName.emplace(key, declaration).second) Refuse("declared twice: " + StrToUtf8(key));
        registry.Listed.push_back(declaration);
    }
    // The declarations arrive in any order. The names were found unique above, so no two compare
    // equal and the result does not depend on the order they came in.
    std::sort(registry.Listed.begin(), registry.Listed.end(), [&](const auto* a, const auto* b) {
        // operator[] would add a missing name at index 0, but each name here has already been
        // found in the map by the loop above.
        return position[StrUpperAlnum(a->Name)].first < position[StrUpperAlnum(b->Name)].first;
    });
    // Runs after all declarations are in, since an older name needs its target to be present. The
    // older names are stored as written, so the table must hold them already normalised, in
    // capitals and without spaces; otherwise no look-up would reach them.
    for (const auto& [alias, name] : kAliases) {
        auto it = registry.ByName.find(StrUpperAlnum(name));
        // An older name whose command is not among the declarations is left out without an error,
        // which lets a partial set be checked. A declared command with the same key would keep its
        // place.
        if (it != registry.ByName.end()) registry.ByName.emplace(alias, it->second);
    }
    // Added after the list check and straight into the name map, because this command is not in
    // the command list and would be refused there.
    registry.ByName.emplace(StrUpperAlnum(TestCommandDeclaration().Name), &TestCommandDeclaration());

    // Every declaration is built once here, so a parameter declared twice stops the start-up.
    for (const auto& [key, declaration] : registry.ByName) {
        // A new set for each entry, so different commands may use the same parameter name. A
        // declaration with an older name is checked once per key, with the same result.
        std::set<TString> parameters;
        for (const TParameterDeclaration& p : declaration->Parameters)
            if (!parameters.insert(p.Name).second)
                Refuse("parameter declared twice: " + StrToUtf8(declaration->Name) + "." + StrToUtf8(p.Name));
        // Runs the declaration's parameter and field loading without a server context. It also
        // leaves the shared parameters made on the declaration, so the commands created for
        // requests later can use them instead of building their own.
        TDeclaredCommand probe(nullptr, *declaration);
    }
    return registry;
}

const TRegistry& Registry() {
    // The language initialises this once even when several threads arrive together. If the build
    // throws, nothing is kept and the next call tries again. Nothing called during the build may
    // come back to this function, as re-entering an unfinished initialisation is undefined.
    static const TRegistry registry = BuildRegistry(BuiltCommandDeclarations());
    return registry;
}

}  // namespace

// The first call does the work; calling it at start-up brings a faulty declaration to light before
// a request does.
void CheckCommandDeclarations() { Registry(); }

void CheckCommandDeclarations(const std::vector<const TCommandDeclaration*>& declarations) {
    // The result is thrown away and the shared registry stays as it is.
    BuildRegistry(declarations);
}

const std::vector<const TCommandDeclaration*>& RegisteredCommands() { return Registry().Listed; }

void GetDataCommandInfos(TDataCommandInfoArray& list) {
    // Emptied first, so a list that is used again does not keep its former entries.
    list.clear();
    for (const TCommandDeclaration* declaration : RegisteredCommands())
        list.push_back({declaration->Name, declaration->Group});
}

const TCommandDeclaration* FindCommandDeclaration(TStringView name) {
    const auto& byName = Registry().ByName;
    // "set attribute" becomes SETATTRIBUTE and so finds the declaration of "Set Item Attribute".
    auto it = byName.find(StrUpperAlnum(name));
    return it == byName.end() ? nullptr : it->second;
}

std::unique_ptr<TDataCommand> CreateDataCommand(THttpServerContext* context, TStringView name,
                                                THttpCommandEndpoint endpoint) {
    std::unique_ptr<TDataCommand> command;
    // A name that reads as a comment line names no command, even where its letters would.
    const TCommandDeclaration* declaration = IsCommentLine(name) ? nullptr : FindCommandDeclaration(name);
    // One of the two branches always makes an object, so callers get a command to run and need no
    // null check.
    if (declaration)
        command = std::make_unique<TDeclaredCommand>(context, *declaration);
    else
        command = std::make_unique<TDataUnknown>(context);
    // Set on the unknown-command answer too, not just on declared commands.
    command->SetEndpoint(endpoint);
    return command;
}

std::unique_ptr<TDataCommand> CreateRequestCommand(THttpServerContext* context, TStringView name,
                                                   THttpCommandEndpoint endpoint, THttpCommandCategory category) {
    std::unique_ptr<TDataCommand> command = CreateDataCommand(context, name, endpoint);
    // Also applied when the name matched nothing, so an error answer carries the category of its
    // request as well.
    ApplyCommandCategory(*command, category);
    return command;
}

}  // namespace molvex

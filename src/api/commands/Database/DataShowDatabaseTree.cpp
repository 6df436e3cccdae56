/*
 * Declares "Show Database Tree", which answers with the structure of the active database as flat
 * rows whose Level gives the depth. A table of selectors is turned into one Boolean parameter
 * each, and RunShowDatabaseTree asks for them by the same names to decide which rows to write. The
 * names here and in that run therefore have to change together.
 */
#include <utility>

#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

namespace {

// Each selector leaves one kind of object out of the tree when it is false.
constexpr std::pair<const char16_t*, const char16_t*> kSelectors[] = {
    {u"Calculations", u"If 'True' the calculations are shown in the tree. The default value is 'True'."},
    {u"CommandGroups", u"If 'True' the command groups are shown in the tree. The default value is 'True'."},
    {u"Commands", u"If 'True' the commands are shown in the tree. The default value is 'True'."},
    {u"Dimensions", u"If 'True' the dimensions are shown in the tree. The default value is 'True'."},
    {u"Distributions", u"If 'True' the distributions are shown in the tree. The default value is 'True'."},
    {u"Fields", u"If 'True' the fields are shown in the tree. The default value is 'True'."},
    {u"Formulas", u"If 'True' the formulas are shown in the tree. The default value is 'True'."},
    {u"Links", u"If 'True' the links are shown in the tree. The default value is 'True'."},
    {u"Scripts", u"If 'True' the scripts are shown in the tree. The default value is 'True'."},
    {u"Subtables", u"If 'True' the subtables are shown in the tree. The default value is 'True'."},
    {u"Subtrees", u"If 'True' the subtrees are shown in the tree. The default value is 'True'."},
    {u"Tables", u"If 'True' the tables are shown in the tree. The default value is 'True'."},
    {u"Tablecalculations", u"If 'True' the tablecalculations are shown in the tree. The default value is 'True'."},
    {u"Texts", u"If 'True' the texts are shown in the tree. The default value is 'True'."},
    {u"Trees", u"If 'True' the trees are shown in the tree. The default value is 'True'."},
    {u"Variables", u"If 'True' the variables are shown in the tree. The default value is 'True'."},
};

// Builds the parameters in the order of the table, which is alphabetical but for small exceptions
// and has no effect on the order of the rows.
std::vector<TParameterDeclaration> SelectorParameters() {
    std::vector<TParameterDeclaration> parameters;
    // The declared default "True" agrees with the run, which shows a kind whose selector is not
    // given. Changing the text here alone would not hide anything by default.
    for (const auto& [name, description] : kSelectors)
        parameters.push_back({name,
                              THttpCommandParameterKind::pkBoolean,
                              {THttpCommandParameterProperty::ppUnique},
                              u"True",
                              nullptr,
                              description});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ShowDatabaseTreeDeclaration() {
    using FK = TFieldKind;
    // The four fields match the four writes of each tree row: Level, Kind, Name, Fixed. A table
    // called Sales, for example, is the row 2, Table, Sales, False, below the row 1, HeaderTables,
    // Tables, False.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Database Tree", u"Database", u"F041E22B-632F-4C9E-B174-0314D6932E44",
        u"Shows the structure of the active database.", SelectorParameters(),
        {{u"Level", FK::fkInteger, {}, u"Level of the tree node."},
         {u"Kind",
          FK::fkString,
          {},
          u"Kind of the tree object, e.g. Calculation, Command, CommandGroup, Dimension, Distribution..."},
         {u"Name", FK::fkString, {}, u"Name of the tree object."},
         {u"Fixed",
          FK::fkBoolean,
          {},
          u"If 'True' the object cannot be changed, for example the date and time dimensions are fixed."}},
        RunShowDatabaseTree);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the command that lists dimensions together with the tables using them. The handler
 * combines the table options read from the request with an optional list of dimension names, and
 * the dimension list writes the rows through the command. The fields declared here describe those
 * rows: name, captions and tables.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"

namespace molvex {

namespace {

std::vector<TFieldDeclaration> ShowDimensionTablesFields() {
    std::vector<TFieldDeclaration> fields = {{u"Dimension", TFieldKind::fkString, {}, kDimensionFieldDimension}};
    AddCaptionFields(fields);
    fields.push_back({u"Tables", TFieldKind::fkString, {}, u"List of the tables where the dimension is used."});
    return fields;
}

void RunShowDimensionTables(TDatabase& database, TDataCommand& command) {
    // Dimensions keeps its initial value here and is replaced just when the request names some.
    // Brackets, Nulls and Table are not read by name in this handler; they are left to the calls
    // that receive the command.
    TDimensionTablesOptions options{.Tables = TablesOptions(command)};
    // Without a Dimension parameter every dimension is looked at.
    if (command.Given(u"Dimension")) options.Dimensions = command.Texts(u"Dimension");
    database.Dimensions().ShowDimensionTables(options, command);
}

}  // namespace

// Nulls is documented as it works: only "False" hides the unused dimensions, so listing them is
// the default.
const TCommandDeclaration& ShowDimensionTablesDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // None of the four parameters is marked ppNeeded, so a request without any is valid. Dimension
    // also leaves out ppUnique, which Brackets and Nulls carry, and the handler reads it with
    // Texts as a list of names.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Dimension Tables", u"Dimension", u"8827417B-48CF-45C7-BBCE-37386326D33E",
        u"Shows the tables of a dimension.",
        {{u"Brackets",
          PK::pkBoolean,
          {PP::ppUnique},
          u"False",
          nullptr,
          u"If 'True' the tables are shown with brackets, e.g. [Turnover], [Costs]. The default value is "
          u"'False'"},
         {u"Dimension", PK::pkString, {PP::ppUpper}, nullptr, nullptr, kDimensionParameterDimension},
         {u"Nulls",
          PK::pkBoolean,
          {PP::ppUnique},
          u"True",
          nullptr,
          u"If 'False' dimensions are hidden that are not used in any table. The default value is "
          u"'True'."},
         {u"Table", PK::pkString, {PP::ppUpper}, nullptr, nullptr, u"Name of the table ([Table])."}},
        ShowDimensionTablesFields(), RunShowDimensionTables);
    return declaration;
}

}  // namespace molvex

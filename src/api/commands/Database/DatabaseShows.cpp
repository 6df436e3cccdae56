#include <cstdint>

#include "api/commands/Database/DatabaseRuns.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "database/VariableList.h"
#include "model/calculations/CalculationList.h"
#include "model/commands/CommandGroupList.h"
#include "model/commands/CommandList.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/formulas/DistributionList.h"
#include "model/formulas/FormulaList.h"
#include "model/links/LinkList.h"
#include "model/subtables/SubtableList.h"
#include "model/tablecalculations/TablecalculationList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/scripts/ScriptList.h"
#include "model/texts/TextList.h"
#include "model/trees/SubtreeList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void WriteTreeRow(TDataCommand& command, int32_t level, TStringView kind, TStringView name, bool fixed, int32_t& rows) {
    command.WriteInteger(level);
    command.WriteString(kind);
    command.WriteString(name);
    command.WriteBoolean(fixed);
    ++rows;
}

}  // namespace

void RunEditDatabaseSettings(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"0C6A3E57-2B94-4F18-8D7E-6A1F9C3B5D20", [&] {
        bool catalog = database.Catalog();
        int32_t offsetMonth = database.OffsetMonth();
        bool saveEnabled = database.SaveEnabled();
        // A setting that is not given stays, whatever default its parameter declares.
        if (command.Given(u"Catalog") && !ParseBoolean(command.Output(), command.Text(u"Catalog"), catalog)) return;
        if (command.Given(u"SaveEnabled") && !ParseBoolean(command.Output(), command.Text(u"SaveEnabled"), saveEnabled))
            return;
        if (command.Given(u"OffsetMonth") &&
            !ParseOffsetMonth(command.Output(), command.Text(u"OffsetMonth"), offsetMonth))
            return;
        database.EditSettings(catalog, offsetMonth, saveEnabled,
                              command.Given(u"WebDirectory") ? command.Text(u"WebDirectory") : database.WebDirectory());
        RunShowDatabaseSettings(database, command);
    });
}

void RunShowDatabaseSettings(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"F4A17C93-6E2D-4B85-9C30-2D8B5E1A7F46", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        command.WriteBoolean(database.Catalog());
        command.WriteInteger(database.OffsetMonth());
        command.WriteBoolean(database.SaveEnabled());
        command.WriteString(database.WebDirectory());
        command.EndRecords(1);
    });
}

void RunShowDatabaseTree(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"3D9F5B28-C71E-4A06-8E4B-9A2C6F1D7E53", [&] {
        // Each kind is shown unless its selector is given as false.
        const bool tables = !command.Given(u"Tables") || command.Bool(u"Tables");
        const bool fields = tables && (!command.Given(u"Fields") || command.Bool(u"Fields"));
        const bool subtables = tables && (!command.Given(u"Subtables") || command.Bool(u"Subtables"));
        const bool tablecalculations =
            tables && (!command.Given(u"Tablecalculations") || command.Bool(u"Tablecalculations"));
        const bool dimensions = !command.Given(u"Dimensions") || command.Bool(u"Dimensions");
        const bool links = !command.Given(u"Links") || command.Bool(u"Links");
        const bool calculations = !command.Given(u"Calculations") || command.Bool(u"Calculations");
        const bool commands = !command.Given(u"Commands") || command.Bool(u"Commands");
        const bool commandGroups = !command.Given(u"CommandGroups") || command.Bool(u"CommandGroups");
        const bool scripts = !command.Given(u"Scripts") || command.Bool(u"Scripts");
        const bool texts = !command.Given(u"Texts") || command.Bool(u"Texts");
        const bool variables = !command.Given(u"Variables") || command.Bool(u"Variables");
        // Trees are listed only within the dimensions, subtrees only within their trees.
        const bool trees = dimensions && (!command.Given(u"Trees") || command.Bool(u"Trees"));
        const bool subtrees = trees && (!command.Given(u"Subtrees") || command.Bool(u"Subtrees"));
        const bool formulas = dimensions && (!command.Given(u"Formulas") || command.Bool(u"Formulas"));
        const bool distributions = dimensions && (!command.Given(u"Distributions") || command.Bool(u"Distributions"));
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t rows = 0;
        // Tables with their fields and subtables come first, then dimensions with their trees, formulas
        // and distributions, then links, calculations, commands, command groups, scripts and texts.
        if (tables && database.Tables().Count() > 0) {
            WriteTreeRow(command, 1, u"HeaderTables", u"Tables", false, rows);
            for (const TIdentifier* identifier :
                 database.Tables().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending)) {
                WriteTreeRow(command, 2, u"Table", identifier->Name(), false, rows);
                const auto& table = static_cast<const TTable&>(*identifier);
                if (fields) {
                    const TTableStorage& storage = table.Storage();
                    for (const TStorageDimension& level : storage.Dimensions()) {
                        const TIdentifier* dimension = database.Dimensions().FindIdentifier(level.Number);
                        if (dimension)
                            WriteTreeRow(command, 3, u"Dimension", dimension->Name(), dimension->IsFixed(), rows);
                    }
                    for (const TField& field : storage.Doubles())
                        WriteTreeRow(command, 3, u"Double", field.Name, false, rows);
                    for (const TField& field : storage.Strings())
                        WriteTreeRow(command, 3, u"String", field.Name, false, rows);
                }
                if (subtables) {
                    for (const TIdentifier* subtable :
                         table.Subtables().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                        WriteTreeRow(command, 3, u"Subtable", subtable->Name(), false, rows);
                }
                if (tablecalculations) {
                    for (const TIdentifier* tablecalculation :
                         table.Tablecalculations().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                        WriteTreeRow(command, 3, u"Tablecalculation", tablecalculation->Name(), false, rows);
                }
            }
        }
        if (dimensions) {
            WriteTreeRow(command, 1, u"HeaderDimensions", u"Dimensions", false, rows);
            const TIdentifierArray sorted =
                database.Dimensions().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending);
            for (const bool fixed : {false, true}) {
                bool header = false;
                for (const TIdentifier* dimension : sorted) {
                    if (dimension->IsFixed() != fixed) continue;
                    if (!header) {
                        WriteTreeRow(command, 2, fixed ? u"HeaderDimensionsFixed" : u"HeaderDimensionsCustom",
                                     fixed ? u"Fixed" : u"Custom", false, rows);
                        header = true;
                    }
                    WriteTreeRow(command, 3, u"Dimension", dimension->Name(), fixed, rows);
                    const auto& owner = static_cast<const TDimension&>(*dimension);
                    if (trees) {
                        for (const TIdentifier* tree :
                             owner.Trees().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending)) {
                            WriteTreeRow(command, 4, u"Tree", tree->Name(), false, rows);
                            if (!subtrees) continue;
                            const TSubtreeList& subtreeList = static_cast<const TTree*>(tree)->Subtrees();
                            for (const TIdentifier* subtree :
                                 subtreeList.LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                                WriteTreeRow(command, 5, u"Subtree", subtree->Name(), false, rows);
                        }
                    }
                    if (formulas) {
                        for (const TIdentifier* formula :
                             owner.Formulas().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                            WriteTreeRow(command, 4, u"Formula", formula->Name(), false, rows);
                    }
                    if (distributions) {
                        for (const TIdentifier* distribution :
                             owner.Distributions().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                            WriteTreeRow(command, 4, u"Distribution", distribution->Name(), false, rows);
                    }
                }
            }
        }
        if (links && database.Links().Count() > 0) {
            WriteTreeRow(command, 1, u"HeaderLinks", u"Links", false, rows);
            for (const TIdentifier* link :
                 database.Links().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                WriteTreeRow(command, 2, u"Link", link->Name(), false, rows);
        }
        if (calculations && database.Calculations().Count() > 0) {
            WriteTreeRow(command, 1, u"HeaderCalculations", u"Calculations", false, rows);
            for (const TIdentifier* calculation :
                 database.Calculations().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                WriteTreeRow(command, 2, u"Calculation", calculation->Name(), false, rows);
        }
        if (commands && database.Commands().Count() > 0) {
            WriteTreeRow(command, 1, u"HeaderCommands", u"Commands", false, rows);
            for (const TIdentifier* stored :
                 database.Commands().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                WriteTreeRow(command, 2, u"Command", stored->Name(), false, rows);
        }
        if (commandGroups && database.CommandGroups().Count() > 0) {
            WriteTreeRow(command, 1, u"HeaderCommandGroups", u"CommandGroups", false, rows);
            for (const TIdentifier* group :
                 database.CommandGroups().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                WriteTreeRow(command, 2, u"CommandGroup", group->Name(), false, rows);
        }
        if (scripts && database.Scripts().Count() > 0) {
            WriteTreeRow(command, 1, u"HeaderScripts", u"Scripts", false, rows);
            for (const TIdentifier* script :
                 database.Scripts().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                WriteTreeRow(command, 2, u"Script", script->Name(), false, rows);
        }
        if (texts && database.Texts().Count() > 0) {
            WriteTreeRow(command, 1, u"HeaderTexts", u"Texts", false, rows);
            for (const TIdentifier* text :
                 database.Texts().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                WriteTreeRow(command, 2, u"Text", text->Name(), false, rows);
        }
        if (variables && database.Variables().Count() > 0) {
            WriteTreeRow(command, 1, u"HeaderVariables", u"Variables", false, rows);
            for (TIdentifier* variable :
                 database.Variables().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
                WriteTreeRow(command, 2, u"Variable", variable->Name(), false, rows);
        }
        command.EndRecords(rows);
    });
}

}  // namespace molvex

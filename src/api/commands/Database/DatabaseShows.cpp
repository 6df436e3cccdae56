/*
 * Carries out the edit, show and tree commands of a database. The edit run checks its input first,
 * applies the settings and then answers through the show run, so both give the same record. The
 * tree run works out which kinds to show, then writes flat rows for tables, dimensions and the
 * remaining lists, passing one row counter through its helpers. All values are written by
 * position, so the order of the writes has to match the fields in the command declarations.
 */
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
#include "model/scripts/ScriptList.h"
#include "model/subtables/SubtableList.h"
#include "model/tablecalculations/TablecalculationList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/texts/TextList.h"
#include "model/trees/SubtreeList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

// Writes one record in the declared order Level, Kind, Name, Fixed and counts it. Tree rows should
// go through here, since the count is later handed to EndRecords.
void WriteTreeRow(TDataCommand& command, int32_t level, TStringView kind, TStringView name, bool fixed, int32_t& rows) {
    command.WriteInteger(level);
    command.WriteString(kind);
    command.WriteString(name);
    command.WriteBoolean(fixed);
    ++rows;
}

// The rows of a list's objects by name, at one level.
void WriteNameRows(TDataCommand& command, int32_t level, TStringView kind, const TIdentifierList& list, int32_t& rows) {
    // Rows written here are marked as not fixed, so a list whose objects can be fixed needs its
    // own loop, as the dimensions have.
    for (const TIdentifier* identifier : list.LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending))
        WriteTreeRow(command, level, kind, identifier->Name(), false, rows);
}

// A list of the database after the tables and dimensions: its header row, then its objects.
struct TListedKind {
    // Result of the selector; when false the list is skipped together with its header.
    bool Shown;
    // Kind column of the header row, e.g. HeaderLinks.
    const char16_t* Header;
    // Name column of the header row, in the plural, e.g. Links.
    const char16_t* Name;
    // Kind column of each object row, in the singular, e.g. Link.
    const char16_t* Kind;
    // A reference, so an entry must not outlive the database it was taken from.
    const TIdentifierList& List;
};

}  // namespace

// Changes only the settings that are given. A value that cannot be parsed ends the run before
// EditSettings, and no settings record is written.
void RunEditDatabaseSettings(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"0C6A3E57-2B94-4F18-8D7E-6A1F9C3B5D20", [&] {
        // Starts from the current values, because EditSettings takes all three at once and would
        // otherwise overwrite the ones not given.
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
        // Checked last, so that nothing is changed when it is refused.
        if (command.Given(u"WebDirectory") &&
            !DatabaseList().ClaimWebDirectory(command.Output(), database, command.Text(u"WebDirectory")))
            return;
        // The web directory is not among the arguments; it is handled by ClaimWebDirectory alone.
        database.EditSettings(catalog, offsetMonth, saveEnabled);
        // Reads the settings back from the database, so the answer shows the state after the edit
        // and not the request.
        RunShowDatabaseSettings(database, command);
    });
}

// Writes exactly one record, in the field order of "Show Database Settings".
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

// Turns the nested structure into rows from level 1 (headers) down to level 5 (subtrees), each
// parent directly before its children.
void RunShowDatabaseTree(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"3D9F5B28-C71E-4A06-8E4B-9A2C6F1D7E53", [&] {
        // Each kind is shown unless its selector is given as false.
        const auto shown = [&](const char16_t* selector) { return !command.Given(selector) || command.Bool(selector); };
        const bool tables = shown(u"Tables");
        // A child needs its parent: with Tables=False, Fields=True still shows no fields, as there
        // would be no table row to put them under.
        const bool fields = tables && shown(u"Fields");
        const bool subtables = tables && shown(u"Subtables");
        const bool tablecalculations = tables && shown(u"Tablecalculations");
        const bool dimensions = shown(u"Dimensions");
        // The order of the entries is the order of the output, from links to variables.
        const TListedKind listed[] = {
            {shown(u"Links"), u"HeaderLinks", u"Links", u"Link", database.Links()},
            {shown(u"Calculations"), u"HeaderCalculations", u"Calculations", u"Calculation", database.Calculations()},
            {shown(u"Commands"), u"HeaderCommands", u"Commands", u"Command", database.Commands()},
            {shown(u"CommandGroups"), u"HeaderCommandGroups", u"CommandGroups", u"CommandGroup",
             database.CommandGroups()},
            {shown(u"Scripts"), u"HeaderScripts", u"Scripts", u"Script", database.Scripts()},
            {shown(u"Texts"), u"HeaderTexts", u"Texts", u"Text", database.Texts()},
            {shown(u"Variables"), u"HeaderVariables", u"Variables", u"Variable", database.Variables()},
        };
        // Trees are listed only within the dimensions, subtrees only within their trees.
        const bool trees = dimensions && shown(u"Trees");
        const bool subtrees = trees && shown(u"Subtrees");
        const bool formulas = dimensions && shown(u"Formulas");
        const bool distributions = dimensions && shown(u"Distributions");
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
                // The cast is unchecked and relies on the table list holding nothing but TTable
                // objects.
                const auto& table = static_cast<const TTable&>(*identifier);
                if (fields) {
                    const TTableStorage& storage = table.Storage();
                    for (const TStorageDimension& level : storage.Dimensions()) {
                        // The storage knows its dimensions by number only, so the name is looked
                        // up in the database. A number without a dimension gives no row.
                        const TIdentifier* dimension = database.Dimensions().FindIdentifier(level.Number);
                        if (dimension)
                            WriteTreeRow(command, 3, u"Dimension", dimension->Name(), dimension->IsFixed(), rows);
                    }
                    for (const TField& field : storage.Doubles())
                        WriteTreeRow(command, 3, u"Double", field.Name, false, rows);
                    for (const TField& field : storage.Strings())
                        WriteTreeRow(command, 3, u"String", field.Name, false, rows);
                }
                if (subtables) WriteNameRows(command, 3, u"Subtable", table.Subtables(), rows);
                if (tablecalculations) WriteNameRows(command, 3, u"Tablecalculation", table.Tablecalculations(), rows);
            }
        }
        // Unlike the other lists, the dimensions get their level 1 header even when there are
        // none.
        if (dimensions) {
            WriteTreeRow(command, 1, u"HeaderDimensions", u"Dimensions", false, rows);
            // Sorted once and walked twice below, so both groups keep the order by name.
            const TIdentifierArray sorted =
                database.Dimensions().LoadSorted(TIdentifierSort::isName, TIdentifierOrder::ioAscending);
            // Custom dimensions come first, then the fixed ones. With a custom Region and a fixed
            // Date, and nothing below them, the rows are Dimensions, Custom, Region, Fixed, Date:
            // five in all.
            for (const bool fixed : {false, true}) {
                bool header = false;
                for (const TIdentifier* dimension : sorted) {
                    if (dimension->IsFixed() != fixed) continue;
                    // The group header waits for the first match, so a group without dimensions
                    // leaves no header behind.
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
                            if (subtrees)
                                WriteNameRows(command, 5, u"Subtree", static_cast<const TTree*>(tree)->Subtrees(),
                                              rows);
                        }
                    }
                    if (formulas) WriteNameRows(command, 4, u"Formula", owner.Formulas(), rows);
                    if (distributions) WriteNameRows(command, 4, u"Distribution", owner.Distributions(), rows);
                }
            }
        }
        for (const TListedKind& list : listed) {
            // An empty list gets no header either, as with the tables.
            if (!list.Shown || list.List.Count() == 0) continue;
            WriteTreeRow(command, 1, list.Header, list.Name, false, rows);
            WriteNameRows(command, 2, list.Kind, list.List, rows);
        }
        // The count is known only now, since it depends on the selectors and on which numbers
        // found a dimension.
        command.EndRecords(rows);
    });
}

}  // namespace molvex

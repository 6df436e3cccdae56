/*
 * Keeps a calculation's filter rules and steps, decides who may run it, and runs it. A run turns
 * the caller's filter values into one TStepFilterList, tests that list against FDimensions, and
 * only then gives it to the steps, which send their commands through the runner. Outcomes go into
 * the THttpCommandStrings passed in, and a false return tells the caller to stop. Saving and
 * loading both take the calculation's own file first and then the files of the step list.
 */
#include "model/calculations/Calculation.h"

#include <algorithm>
#include <exception>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/StepCommandRunner.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeSum.h"
#include "security/User.h"
#include "security/UtilPermission.h"

namespace molvex {

TCalculation::TCalculation(TModelDatabase& database, TTableList& tables)
    : TPermissionedObject(database), FTables(tables), FSteps(std::make_unique<TStepList>(*this)) {}

// Empties the list while the calculation's members still exist, since the steps reach the database
// and the tables through the calculation.
TCalculation::~TCalculation() { FSteps->Clear(); }

// The step list's Assign appends copies, so a target that already has steps keeps them beside the
// new ones.
void TCalculation::Assign(const TCalculation& calculation) {
    SetCaptions(calculation.Captions());
    FSteps->Assign(*calculation.FSteps);
}

// The user's own right or that of the role is enough: either one at pmRun allows the run, and
// neither takes away what the other gives. Without a user there is no right.
bool TCalculation::RunAllowed(const TUser* user) const {
    if (!user) return false;
    return UserPermissions().RunPermission(*user) == TPermission::pmRun ||
           RolePermissions().RunPermission(user->Role()) == TPermission::pmRun;
}

TString TCalculation::PermissionString(const TUser* user) const {
    return PermissionName(RunAllowed(user) ? TPermission::pmRun : TPermission::pmNone);
}

bool TCalculation::CheckRun(const TCommandUser* user, THttpCommandStrings& output) const {
    // The cast gives null both for no user and for a command user that is not a TUser, and
    // RunAllowed refuses null.
    if (RunAllowed(dynamic_cast<const TUser*>(user))) return true;
    output.Error(u"No run permission.");
    output.Value(u"Calculation", TStringView(Name()));
    return false;
}

void TCalculation::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t i = 0; i < 10; ++i) command.WriteString(Caption(i));
    command.WriteInteger(static_cast<int32_t>(FSteps->Count()));
    command.WriteString(PermissionString(CommandUser(command)));
}

void TCalculation::ShowCalculationDimensions(TCommandAnswer& command) const {
    command.WriteFieldsPart();
    command.InitRecords();
    for (const TCalculationDimension& rule : FDimensions) {
        command.WriteString(rule.Dimension);
        command.WriteBoolean(rule.Needed);
        command.WriteBoolean(rule.Unique);
    }
    command.EndRecords(static_cast<int32_t>(FDimensions.size()));
}

bool TCalculation::SetCalculationDimensions(const TStringList& values, THttpCommandStrings& output) {
    // The rules are collected apart and moved into FDimensions only at the end, so an invalid
    // entry leaves the earlier rules in force. An empty list of values gives no rules and so
    // removes the present ones.
    TCalculationDimensionArray rules;
    for (const TString& value : values) {
        TStringArrayArray entries;
        ParseSplitList(value, entries);
        for (const TStringArray& parts : entries) {
            if (parts.size() > 3) {
                output.Error(u"Invalid dimension.");
                return false;
            }
            TIdentifier* dimension = nullptr;
            if (!Database().Dimensions().ParseIdentifier(output, TStringView(parts[0]), dimension)) return false;
            bool needed = false, unique = false;
            // Flags left out stay false: an entry with one part asks for nothing, and one with two
            // parts sets only Needed.
            if (parts.size() > 1 && !ParseBoolean(output, parts[1], needed)) return false;
            if (parts.size() > 2 && !ParseBoolean(output, parts[2], unique)) return false;
            // A dimension named twice keeps the flags of its first entry; a later entry is still
            // parsed and can fail, but changes nothing.
            const bool known = std::any_of(rules.begin(), rules.end(), [&](const TCalculationDimension& rule) {
                return rule.Dimension == dimension->Name();
            });
            if (!known) rules.push_back({dimension->Name(), needed, unique});
        }
    }
    FDimensions = std::move(rules);
    output.Ok();
    return true;
}

// Works in three passes: read the filters, test the rules, run the steps. The runner is first used
// in the last pass, so a run refused for its filters sends no record command. A failing step ends
// the loop, and what earlier steps wrote is not taken back here.
bool TCalculation::RunCalculation(const TRunCalculationOptions& options, const TCommandUser* user,
                                  THttpCommandStrings& output, TStepCommandRunner& runner) const {
    TDimensionList& dimensions = Database().Dimensions();
    TStepFilterList filters;
    for (const TString& value : options.Filters) {
        TStringArrayArray entries;
        ParseSplitList(value, entries);
        for (const TStringArray& parts : entries) {
            // The number of parts alone tells an item (two) from a tree sum (three), and in both
            // cases only the first match becomes a filter.
            if (parts.size() == 2) {
                const TDimension* dimension = nullptr;
                if (!filters.InsertItemFilter(dimensions, user, parts, output, dimension)) return false;
            } else if (parts.size() == 3) {
                TTreeSumArray sums;
                if (!dimensions.ParseTreeSums(output, parts, sums)) return false;
                // A parse that succeeds without finding a sum adds no filter, so a needed
                // dimension can still be refused below.
                if (sums.empty()) continue;
                const TTreeSum& sum = *sums.front();
                filters.InsertFilter(
                    {u"Tree", sum.Tree().Dimension().Name(), sum.Tree().Name(), sum.Name(), sum.Caption(0)});
            } else {
                output.Error(u"Invalid item.");
                return false;
            }
        }
    }
    for (const TCalculationDimension& rule : FDimensions) {
        int items = 0;
        bool tree = false;
        for (const TStepFilter& filter : filters.List()) {
            if (filter.Parameter1 != rule.Dimension) continue;
            // InsertFilter has already dropped duplicates, so the same item given twice counts
            // once.
            if (filter.Kind == u"Item") ++items;
            if (filter.Kind == u"Tree") tree = true;
        }
        const auto refuse = [&](TStringView error) {
            output.Error(error);
            output.Value(u"Dimension", TStringView(rule.Dimension));
            return false;
        };
        // One tree sum meets Needed but breaks Unique. With both flags set, exactly one item
        // passes: none is "Dimension needed.", two items or a tree are "Not unique."
        if (rule.Needed && items == 0 && !tree) return refuse(u"Dimension needed.");
        if (rule.Unique && (tree || items > 1)) return refuse(u"Not unique.");
    }
    for (size_t i = 0; i < FSteps->Count(); ++i)
        if (!FSteps->Step(i).RunStep(filters, runner, output)) return false;
    output.Ok();
    return true;
}

// ---- Files ---------------------------------------------------------------------------------

bool TCalculation::SaveFile(THttpCommandStrings& output) const {
    const bool saved = SaveCaptionedFile(output, ObjectFile(u"Calculations", u"temp"), *this, [&](TFileWriter& writer) {
        writer.WriteString(u"Dimensions");
        writer.WriteInteger(static_cast<int32_t>(FDimensions.size()));
        // LoadFile reads the values back in this order: name, Needed, Unique.
        for (const TCalculationDimension& rule : FDimensions) {
            writer.WriteString(rule.Dimension);
            writer.WriteBoolean(rule.Needed);
            writer.WriteBoolean(rule.Unique);
        }
        SavePermissions(writer);
    });
    return saved && FSteps->SaveFile(output, Database().DatabaseDirectory());
}

bool TCalculation::LoadFile(THttpCommandStrings& output) {
    const TString path = ObjectFile(u"Calculations", u"tdat");
    // Without its own file a calculation stays empty and its steps are not looked for.
    if (!FileSystem().FileExists(path)) return true;
    const bool loaded =
        LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
            if (section == u"Dimensions") {
                int32_t count = 0;
                // A negative count fails the load before the present rules are cleared.
                if (!reader.ReadInteger(count) || count < 0) return false;
                FDimensions.clear();
                for (int32_t i = 0; i < count; ++i) {
                    TCalculationDimension rule;
                    if (!reader.ReadString(rule.Dimension) || !reader.ReadBoolean(rule.Needed) ||
                        !reader.ReadBoolean(rule.Unique))
                        return false;
                    FDimensions.push_back(std::move(rule));
                }
            } else if (section == kRolePermissionsSection) {
                return RolePermissions().LoadSection(reader, ParseRunPermission);
            } else if (section == kUserPermissionsSection) {
                return UserPermissions().LoadSection(reader, ParseRunPermission);
            }
            // A section with another name reaches this test too and is an error only when the
            // reader has failed.
            return !reader.Failed();
        });
    return loaded && FSteps->LoadFile(output, Database().DatabaseDirectory());
}

}  // namespace molvex

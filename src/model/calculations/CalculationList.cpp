/*
 * Answers the commands on a database's calculations that go beyond the base list: emptying them,
 * showing their filter rules and running one. The constructor sets up the base with the guards and
 * options of the common commands, and NewObject supplies the calculations. A run finds the
 * calculation, checks the permission, and only then hands over the filters.
 */
#include "model/calculations/CalculationList.h"

#include <exception>

#include "command/DataCommand.h"
#include "foundation/UtilString.h"

namespace molvex {

TCalculationList::TCalculationList(TIdentifier* parent, TModelDatabase& database, TTableList& tables)
    : TPermissionedList<TCalculation, &TCalculation::WriteRecord>(
          parent, u"Calculation", database, u"Calculations",
          {.ShowGuard = u"6A3D9F1C-8B2E-4C57-A4D0-E7B1F5C2A936",
           .ShowAllGuard = u"1E7B4D9A-2C5F-4A83-B6E1-9D0F3C8A5B27",
           .RecordGuard = nullptr,
           .CreateGuard = u"C4F8B2E6-1D7A-4B39-9E5C-A3D6F0B1E748",
           .CopyGuard = u"8B2F6D4A-E1C9-4A75-B3D8-0F7E5A2C9D16",
           .EditGuard = u"F1A5C8E3-4D7B-4F26-8A9E-B2C0D6F3A571",
           .DeleteGuard = u"2D6E9B3F-7A1C-4E84-B5F2-C8A0D4E7B193",
           .DeleteRefusesFixed = true},
          {.Kind = TObjectPermissionKind::okRun,
           .SetRoleGuard = u"3A8C5E1F-6D9B-4F42-B7A3-E0C4D8F2B615",
           .SetUserGuard = u"B9E4D2A7-1F6C-4A58-8E3D-C5F7A0B2D961",
           .ShowRoleGuard = u"7D1F9B5C-A3E2-4C84-9F6B-2E8A0D4C7F31",
           .ShowUserGuard = u"4E6A2C8F-D5B1-4E97-A3C0-9B7F1E5D2A48"}),
      FTables(tables) {}

// The calculation keeps a reference to the same tables as the list, so the tables must outlive
// both.
std::unique_ptr<TCalculation> TCalculationList::NewObject() const {
    return std::make_unique<TCalculation>(Database(), FTables);
}

void TCalculationList::ClearCalculation(TDataCommand& command) {
    command.Guarded(u"9F3A7C1E-5B8D-4D62-A0E4-D7B2F9C5E318", [&] {
        TIdentifierArray calculations;
        // The names are resolved before the first Clear, so a failed parse leaves the calculations
        // untouched. Clear removes only steps; captions, rules and permissions stay.
        if (!ParseIdentifiers(command, true, calculations)) return;
        for (TIdentifier* identifier : calculations) Of(*identifier).Clear();
        command.Output().Ok();
    });
}

void TCalculationList::ShowCalculationDimensions(TDataCommand& command) const {
    command.Guarded(u"5C1B8E4D-9A3F-4B76-8D2E-F0A6C3B9E524", [&] {
        if (const TCalculation* calculation = FindObject(command)) calculation->ShowCalculationDimensions(command);
    });
}

// An unexpected error of a run is answered as the plain error line: the steps before it have
// written their records, and what failed is told as it was raised.
void TCalculationList::RunCalculation(const TRunCalculationOptions& options, const TCommandUser* user,
                                      THttpCommandStrings& output, TStepCommandRunner& runner) const {
    try {
        TIdentifier* identifier = nullptr;
        if (!ParseIdentifier(output, options.Calculation, identifier)) return;
        const TCalculation& calculation = Of(*identifier);
        // This must come before the run, which does not test the permission itself; CheckRun has
        // already written the refusal.
        if (!calculation.CheckRun(user, output)) return;
        // The result can be dropped because the calculation writes its Ok or its error into
        // output.
        calculation.RunCalculation(options, user, output, runner);
    } catch (const std::exception& error) {
        output.Error(Utf8ToStr(error.what()));
    }
}

}  // namespace molvex

#pragma once

#include "model/calculations/Calculation.h"
#include "model/objects/PermissionedList.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;
class TStepCommandRunner;
class TTableList;

// The calculations of one database: the calculation and run-permission commands, the role and user
// cascades, and the list and object files under Calculations. Its key word is "Calculation"; the
// step commands start at the calculation it names (FindObject) and hand its step list the rest.
class TCalculationList : public TPermissionedList<TCalculation, &TCalculation::WriteRecord> {
public:
    TCalculationList(TIdentifier* parent, TModelDatabase& database, TTableList& tables);

    TCalculation& Calculation(size_t index) const { return At(index); }

    // Empties the step lists of the calculations named.
    void ClearCalculation(TDataCommand& command);
    void ShowCalculationDimensions(TDataCommand& command) const;
    // The calculation named, if the user may run it; the steps' record commands go through runner.
    void RunCalculation(const TRunCalculationOptions& options, const TCommandUser* user, THttpCommandStrings& output,
                        TStepCommandRunner& runner) const;

private:
    std::unique_ptr<TCalculation> NewObject() const override;

    TTableList& FTables;
};

}  // namespace molvex

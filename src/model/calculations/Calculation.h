#pragma once

#include <memory>
#include <vector>

#include "model/calculations/Step.h"
#include "model/objects/PermissionedObject.h"

namespace molvex {

class TCommandAnswer;
class TCommandUser;
class TStepCommandRunner;
class TTableList;
class TUser;

// A rule on the filters of a run, by the dimension's name as it was when the rule was set.
struct TCalculationDimension {
    TString Dimension;
    bool Needed = false;
    bool Unique = false;
};
using TCalculationDimensionArray = std::vector<TCalculationDimension>;

// What Run Calculation gives: the calculation's name and its FILTER values, each a comma list of
// items ([Dimension].[Item]) and tree sums ([Dimension].[Tree].[Sum]).
struct TRunCalculationOptions {
    TString Calculation;
    TStringList Filters;
};

// A named series of steps that write records into the database's tables, with the rules a run's
// filters must meet and who may run it.
class TCalculation : public TPermissionedObject {
public:
    TCalculation(TModelDatabase& database, TTableList& tables);
    ~TCalculation() override;

    TTableList& Tables() const { return FTables; }
    TStepList& Steps() const { return *FSteps; }
    const TCalculationDimensionArray& Dimensions() const { return FDimensions; }

    // The captions and a copy of every step; not the name, the rules or the permissions.
    void Assign(const TCalculation& calculation);
    // "Run" or "None" for the user.
    TString PermissionString(const TUser* user) const;
    // False with "No run permission." and Calculation=<name>.
    bool CheckRun(const TCommandUser* user, THttpCommandStrings& output) const;
    void Clear() { FSteps->Clear(); }

    void WriteRecord(TCommandAnswer& command) const;
    void ShowCalculationDimensions(TCommandAnswer& command) const;
    // The rules replace the calculation's when all are valid: each value a comma list of
    // [Dimension].[Needed].[Unique].
    bool SetCalculationDimensions(const TStringList& values, THttpCommandStrings& output);
    // The run's filters are checked against the rules, then the steps run in number order until one
    // fails; the items are found with the user's rights.
    bool RunCalculation(const TRunCalculationOptions& options, const TCommandUser* user, THttpCommandStrings& output,
                        TStepCommandRunner& runner) const;

    // Calculations/<number>.temp and then the steps' files.
    bool SaveFile(THttpCommandStrings& output) const;
    bool LoadFile(THttpCommandStrings& output);

private:
    bool RunAllowed(const TUser* user) const;

    TTableList& FTables;
    TCalculationDimensionArray FDimensions;
    std::unique_ptr<TStepList> FSteps;
};

}  // namespace molvex

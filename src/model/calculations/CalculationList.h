#pragma once

#include "command/IdentifierList.h"
#include "model/calculations/Calculation.h"
#include "security/SecurityDatabase.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;
class TStepCommandRunner;
class TTableList;

// The calculations of one database: the calculation and run-permission commands, the role
// and user cascades, and the list and object files. Its key word is "Calculation".
class TCalculationList : public TTypedIdentifierList<TCalculation>, public TPermissionHolders {
public:
    TCalculationList(TIdentifier* parent, TModelDatabase& database, TTableList& tables);

    TCalculation& Calculation(size_t index) const { return At(index); }
    // The calculation CALCULATION names, or nullptr with "Not found." and Calculation=<value>. The
    // step commands start here and hand its step list the rest.
    TCalculation* FindCalculation(TDataCommand& command) const;

    // ---- Calculations --------------------------------------------------------------------------
    void ShowCalculations(TDataCommand& command) const;
    void ShowCalculation(TDataCommand& command) const;
    TCalculation* CreateCalculation(TDataCommand& command);
    void CopyCalculation(TDataCommand& command);
    void EditCalculation(TDataCommand& command);
    void DeleteCalculation(TDataCommand& command);
    // Empties the step lists of the calculations named.
    void ClearCalculation(TDataCommand& command);
    void ShowCalculationDimensions(TDataCommand& command) const;
    // The calculation named, if the user may run it; the steps' record commands go through runner.
    void RunCalculation(const TRunCalculationOptions& options, const TCommandUser* user, THttpCommandStrings& output,
                        TStepCommandRunner& runner) const;

    // ---- Run permissions -----------------------------------------------------------------------
    void SetCalculationRolePermission(TDataCommand& command);
    void SetCalculationUserPermission(TDataCommand& command);
    void ShowCalculationRolePermissions(TDataCommand& command) const;
    void ShowCalculationUserPermissions(TDataCommand& command) const;

    // ---- TPermissionHolders --------------------------------------------------------------------
    void CopyUser(TUser& user, TUser& copy) override;
    void DeleteUser(const TUserArray& users) override;
    void CopyRole(TRole& role, TRole& copy) override;
    void DeleteRole(const TRoleArray& roles) override;

    // ---- Files ---------------------------------------------------------------------------------
    // Calculations/List.tdat, then each calculation's files, in parallel when the server says so.
    // Failing calculations write their report lines in list order, each block whole.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);

private:
    TModelDatabase& FDatabase;
    TTableList& FTables;
};

}  // namespace molvex

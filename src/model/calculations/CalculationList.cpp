#include "model/calculations/CalculationList.h"

#include <exception>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParallel.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ModelDatabase.h"
#include "security/ObjectPermissionCommands.h"
#include "security/RoleList.h"
#include "security/User.h"
#include "security/UserList.h"
#include "security/UtilPermission.h"

namespace molvex {

TCalculationList::TCalculationList(TIdentifier* parent, TModelDatabase& database, TTableList& tables)
    : TTypedIdentifierList<TCalculation>(parent, u"Calculation", 1024), FDatabase(database), FTables(tables) {}

TCalculation* TCalculationList::FindCalculation(TDataCommand& command) const {
    TIdentifier* identifier = nullptr;
    if (!ParseIdentifier(command, false, identifier)) return nullptr;
    return &Of(*identifier);
}

// ---- Calculations --------------------------------------------------------------------------

void TCalculationList::ShowCalculations(TDataCommand& command) const {
    ShowObjects(command, u"1E7B4D9A-2C5F-4A83-B6E1-9D0F3C8A5B27",
                [&](TIdentifier& calculation) { Of(calculation).WriteRecord(command); });
}

void TCalculationList::ShowCalculation(TDataCommand& command) const {
    command.Guarded(u"6A3D9F1C-8B2E-4C57-A4D0-E7B1F5C2A936", [&] {
        if (const TCalculation* calculation = FindCalculation(command)) calculation->ShowCalculation(command);
    });
}

TCalculation* TCalculationList::CreateCalculation(TDataCommand& command) {
    TCalculation* created = nullptr;
    command.Guarded(u"C4F8B2E6-1D7A-4B39-9E5C-A3D6F0B1E748", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        auto calculation = std::make_unique<TCalculation>(FDatabase, FTables);
        calculation->SetName(name);
        calculation->SetCaptions(captions);
        created = &Insert(std::move(calculation));
        created->ShowCalculation(command);
    });
    return created;
}

void TCalculationList::CopyCalculation(TDataCommand& command) {
    command.Guarded(u"8B2F6D4A-E1C9-4A75-B3D8-0F7E5A2C9D16", [&] {
        TIdentifier* identifier = nullptr;
        const TString copy = StrTrim(command.Text(u"Copy"));
        if (!ParseCopy(command.Output(), TStringView(StrTrim(KeyValue(command))), copy, identifier)) return;
        auto calculation = std::make_unique<TCalculation>(FDatabase, FTables);
        calculation->SetName(copy);
        calculation->Assign(Of(*identifier));
        Insert(std::move(calculation)).ShowCalculation(command);
    });
}

void TCalculationList::EditCalculation(TDataCommand& command) {
    command.Guarded(u"F1A5C8E3-4D7B-4F26-8A9E-B2C0D6F3A571", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier = nullptr;
        if (!ParseEdit(command, name, captions, identifier)) return;
        TCalculation& calculation = Of(*identifier);
        calculation.SetName(name);
        calculation.SetCaptions(captions);
        calculation.ShowCalculation(command);
    });
}

void TCalculationList::DeleteCalculation(TDataCommand& command) {
    command.Guarded(u"2D6E9B3F-7A1C-4E84-B5F2-C8A0D4E7B193", [&] {
        TIdentifierArray calculations;
        if (!ParseIdentifiers(command, true, calculations)) return;
        const int deleted = DeleteIdentifiers(calculations);
        command.Statistic().Value(u"Records", static_cast<int32_t>(deleted));
        command.Output().Ok();
    });
}

void TCalculationList::ClearCalculation(TDataCommand& command) {
    command.Guarded(u"9F3A7C1E-5B8D-4D62-A0E4-D7B2F9C5E318", [&] {
        TIdentifierArray calculations;
        if (!ParseIdentifiers(command, true, calculations)) return;
        for (TIdentifier* identifier : calculations) Of(*identifier).Clear();
        command.Output().Ok();
    });
}

void TCalculationList::ShowCalculationDimensions(TDataCommand& command) const {
    command.Guarded(u"5C1B8E4D-9A3F-4B76-8D2E-F0A6C3B9E524", [&] {
        if (const TCalculation* calculation = FindCalculation(command)) calculation->ShowCalculationDimensions(command);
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
        if (!calculation.CheckRun(user, output)) return;
        calculation.RunCalculation(options, user, output, runner);
    } catch (const std::exception& error) {
        output.Error(Utf8ToStr(error.what()));
    }
}

// ---- Run permissions -----------------------------------------------------------------------

void TCalculationList::SetCalculationRolePermission(TDataCommand& command) {
    command.Guarded(u"3A8C5E1F-6D9B-4F42-B7A3-E0C4D8F2B615", [&] {
        SetObjectPermission<TRole>(
            *this, command, FDatabase.Roles(), ParseRunPermissionParameter,
            [](TCalculation& calculation, const std::vector<TRole*>& roles, TPermission permission) {
                calculation.RolePermissions().SetPermission(roles, permission);
            });
    });
}

void TCalculationList::SetCalculationUserPermission(TDataCommand& command) {
    command.Guarded(u"B9E4D2A7-1F6C-4A58-8E3D-C5F7A0B2D961", [&] {
        SetObjectPermission<TUser>(
            *this, command, FDatabase.Users(), ParseRunPermissionParameter,
            [](TCalculation& calculation, const std::vector<TUser*>& users, TPermission permission) {
                calculation.UserPermissions().SetPermission(users, permission);
            });
    });
}

void TCalculationList::ShowCalculationRolePermissions(TDataCommand& command) const {
    command.Guarded(u"7D1F9B5C-A3E2-4C84-9F6B-2E8A0D4C7F31", [&] {
        ShowObjectPermissions<TRole>(*this, command, FDatabase.Roles(),
                                     [&](const TCalculation& calculation, const TRole& role) {
                                         command.WriteString(calculation.RolePermissions().PermissionRunName(&role));
                                     });
    });
}

void TCalculationList::ShowCalculationUserPermissions(TDataCommand& command) const {
    command.Guarded(u"4E6A2C8F-D5B1-4E97-A3C0-9B7F1E5D2A48", [&] {
        ShowObjectPermissions<TUser>(*this, command, FDatabase.Users(),
                                     [&](const TCalculation& calculation, const TUser& user) {
                                         command.WriteString(calculation.UserPermissions().PermissionRunName(user));
                                     });
    });
}

// ---- TPermissionHolders --------------------------------------------------------------------

void TCalculationList::CopyUser(TUser& user, TUser& copy) {
    for (size_t i = 0; i < Count(); ++i) Calculation(i).UserPermissions().CopyUser(user, copy);
}

void TCalculationList::DeleteUser(const TUserArray& users) {
    for (size_t i = 0; i < Count(); ++i) Calculation(i).UserPermissions().DeleteUser(users);
}

void TCalculationList::CopyRole(TRole& role, TRole& copy) {
    for (size_t i = 0; i < Count(); ++i) Calculation(i).RolePermissions().CopyRole(role, copy);
}

void TCalculationList::DeleteRole(const TRoleArray& roles) {
    for (size_t i = 0; i < Count(); ++i) Calculation(i).RolePermissions().DeleteRole(roles);
}

// ---- Files ---------------------------------------------------------------------------------

bool TCalculationList::LoadFile(THttpCommandStrings& output) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Calculations";
    if (!LoadListFile(output, ListFileName(folder, u"tdat"), u"Calculations",
                      [&] { return std::make_unique<TCalculation>(FDatabase, FTables); }))
        return false;
    return ForEachIndexReported(
        output, Count(), CommandHost().Parallel(),
        [&](size_t index, THttpCommandStrings& report) { return Calculation(index).LoadFile(report); });
}

bool TCalculationList::SaveFile(THttpCommandStrings& output) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Calculations";
    if (!SaveListFile(output, ListFileName(folder, u"temp"), u"Calculations")) return false;
    return ForEachIndexReported(
        output, Count(), CommandHost().Parallel(),
        [&](size_t index, THttpCommandStrings& report) { return Calculation(index).SaveFile(report); });
}

}  // namespace molvex

#pragma once

#include <cstdint>
#include <memory>

#include "command/Identifier.h"
#include "foundation/TypeEncoding.h"
#include "model/dimensions/TypeDimension.h"
#include "security/ItemPermissionOwner.h"
#include "security/RolePermissionList.h"
#include "security/UserPermissionList.h"

namespace molvex {

class TCommandUser;
class TCommandAnswer;
class TDimensionList;
class TDistributionList;
class TFormulaList;
class THttpCommandStrings;
class TItemList;
class TModelDatabase;
class TTreeList;

// One axis of a database: its items and what is built over them (trees, formulas,
// distributions), with its own read/write permissions for roles and users.
class TDimension : public TIdentifier, public TItemPermissionOwner {
public:
    // database is nullptr only for the process-wide default dimension.
    TDimension(TModelDatabase* database, TDimensionKind kind, int32_t hashSize);
    ~TDimension() override;

    const TString& OriginalName() const { return FOriginalName; }
    void SetOriginalName(TString name) { FOriginalName = std::move(name); }
    TModelDatabase* Database() const { return FDatabase; }
    // The database's dimension list; nullptr without a database.
    TDimensionList* Dimensions() const;
    TRolePermissionList* RolePermissions() const { return FRolePermissions.get(); }
    TUserPermissionList* UserPermissions() const { return FUserPermissions.get(); }
    TItemList& Items() const { return *FItems; }
    // The number of the last item in number order, -1 without items.
    int32_t LastItemNumber() const;
    TTreeList& Trees() const { return *FTrees; }
    TFormulaList& Formulas() const { return *FFormulas; }
    TDistributionList& Distributions() const { return *FDistributions; }
    TDimensionGroup Group() const { return FGroup; }
    void SetGroup(TDimensionGroup group) { FGroup = group; }
    TString GroupName() const;
    TDimensionKind Kind() const { return FKind; }
    bool IsDate() const { return FIsDate; }
    bool IsDateMain() const { return FIsDateMain; }
    bool IsDateNumber() const { return FIsDateNumber; }
    bool IsTime() const { return FIsTime; }
    bool IsTimeMain() const { return FIsTimeMain; }
    bool IsTimeNumber() const { return FIsTimeNumber; }
    bool IsDateTime() const { return FIsDateTime; }
    bool IsDateTimeMain() const { return FIsDateTimeMain; }
    bool IsDateTimeNumber() const { return FIsDateTimeNumber; }
    size_t StandardAttributesCount() const { return StandardAttributes.size(); }

    // The command user's right: "Write", "Read" or "None"; the checks write "No read permission."
    // or "No write permission." with Dimension=.
    TString PermissionString(const TCommandUser* caller) const;
    bool CheckRead(THttpCommandStrings& output, const TCommandUser* caller) const;
    bool CheckWrite(THttpCommandStrings& output, const TCommandUser* caller) const;
    bool DeleteStandardAttributes(const TStringList& names);
    // Deletes the items no table uses, limited by the two texts; the number deleted.
    int32_t Clean(const TString& contains, const TString& skip);
    // Deletes every item; the number the dimension held.
    int32_t Clear();
    void ShowDimension(TCommandAnswer& answer) const;
    // The values of the dimension record, for listings; Items counts the items the user may see.
    void WriteRecord(TCommandAnswer& answer) const;

    // Dimensions/<number>.tdat, then the items, trees, formulas and distributions.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);
    // Dimensions/<number>.<ext> in the database directory.
    TString FilePath(TStringView ext) const;

    void DeleteItemRolePermissions(const TRoleArray& roles) override;
    void DeleteItemUserPermissions(const TUserArray& users) override;

    TStringList StandardAttributes;

private:
    TString FOriginalName;
    TModelDatabase* FDatabase;
    std::unique_ptr<TRolePermissionList> FRolePermissions;
    std::unique_ptr<TUserPermissionList> FUserPermissions;
    std::unique_ptr<TItemList> FItems;
    std::unique_ptr<TTreeList> FTrees;
    std::unique_ptr<TFormulaList> FFormulas;
    std::unique_ptr<TDistributionList> FDistributions;
    TDimensionGroup FGroup = TDimensionGroup::dgCustom;
    TDimensionKind FKind;
    bool FIsDate = false;
    bool FIsDateMain = false;
    bool FIsDateNumber = false;
    bool FIsTime = false;
    bool FIsTimeMain = false;
    bool FIsTimeNumber = false;
    bool FIsDateTime = false;
    bool FIsDateTimeMain = false;
    bool FIsDateTimeNumber = false;
};

}  // namespace molvex

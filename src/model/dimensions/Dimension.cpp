#include "model/dimensions/Dimension.h"

#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

namespace {

bool KindBetween(TDimensionKind kind, TDimensionKind first, TDimensionKind last) {
    return static_cast<int>(kind) >= static_cast<int>(first) && static_cast<int>(kind) <= static_cast<int>(last);
}

}  // namespace

TDimension::TDimension(TDatabase* database, TDimensionKind kind, int32_t hashSize) : FDatabase(database), FKind(kind) {
    using K = TDimensionKind;
    FItems = std::make_unique<TItemList>(this, hashSize);
    if (database) {
        FRolePermissions = std::make_unique<TRolePermissionList>(*this, *database, this);
        FUserPermissions = std::make_unique<TUserPermissionList>(*this, *database, this);
    }
    FIsDateMain = KindBetween(kind, K::dkDay, K::dkOffsetYear);
    FIsDateNumber = KindBetween(kind, K::dkDayOfWeek, K::dkHalfYearOfYear);
    FIsDate = FIsDateMain || FIsDateNumber;
    FIsTimeMain = KindBetween(kind, K::dkSecond, K::dkHalfDay);
    FIsTimeNumber = KindBetween(kind, K::dkSecondOfMinute, K::dkMinuteOfHour);
    FIsTime = FIsTimeMain || FIsTimeNumber;
    FIsDateTime = FIsDate || FIsTime;
    FIsDateTimeMain = FIsDateMain || FIsTimeMain;
    FIsDateTimeNumber = FIsDateNumber || FIsTimeNumber;
}

// Permissions first, the items last: the structures over the items go before the items.
TDimension::~TDimension() {
    FRolePermissions.reset();
    FUserPermissions.reset();
    FTrees.reset();
    FFormulas.reset();
    FDistributions.reset();
    FItems.reset();
}

TDimensionList* TDimension::Dimensions() const { return FDatabase ? &FDatabase->Dimensions() : nullptr; }

int32_t TDimension::LastItemNumber() const {
    return FItems->Count() == 0 ? -1 : (*FItems)[FItems->Count() - 1].Number();
}

// Item permissions are the item list's; a dimension without any has nothing to drop.
void TDimension::DeleteItemRolePermissions(const TRoleArray&) {}

void TDimension::DeleteItemUserPermissions(const TUserArray&) {}

// Names compare trimmed and ignoring case, so one name may take several standard attributes.
bool TDimension::DeleteStandardAttributes(const TStringList& names) {
    if (names.empty()) {
        if (StandardAttributes.empty()) return false;
        StandardAttributes.clear();
        return true;
    }
    bool deleted = false;
    for (const TString& name : names)
        deleted |= std::erase_if(StandardAttributes, [&](const TString& s) { return StrSame(s, name); }) > 0;
    return deleted;
}

TString TDimension::GroupName() const {
    switch (FGroup) {
        case TDimensionGroup::dgDefault:
            return u"Default";
        case TDimensionGroup::dgDate:
            return u"Date";
        case TDimensionGroup::dgTime:
            return u"Time";
        case TDimensionGroup::dgCustom:
            return u"Custom";
        case TDimensionGroup::dgNone:
            break;
    }
    return TString();
}

}  // namespace molvex

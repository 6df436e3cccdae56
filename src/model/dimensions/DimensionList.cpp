#include "model/dimensions/DimensionList.h"

#include "database/Database.h"
#include "model/dimensions/FixedCalendar.h"

namespace molvex {

TDimensionList::TDimensionList(TDatabase* database) : TIdentifierList(database, u"Dimension", 1024) {}

TDimensionList::~TDimensionList() = default;

TDatabase* TDimensionList::Database() const { return static_cast<TDatabase*>(Parent()); }

// ---- Users and roles -----------------------------------------------------------------------

void TDimensionList::CopyUser(TUser& user, TUser& copy) {
    for (size_t i = 0; i < Count(); ++i) Dimension(i).UserPermissions()->CopyUser(user, copy);
}

void TDimensionList::DeleteUser(const TUserArray& users) {
    for (size_t i = 0; i < Count(); ++i) {
        Dimension(i).UserPermissions()->DeleteUser(users);
        Dimension(i).DeleteItemUserPermissions(users);
    }
}

void TDimensionList::CopyRole(TRole& role, TRole& copy) {
    for (size_t i = 0; i < Count(); ++i) Dimension(i).RolePermissions()->CopyRole(role, copy);
}

void TDimensionList::DeleteRole(const TRoleArray& roles) {
    for (size_t i = 0; i < Count(); ++i) {
        Dimension(i).RolePermissions()->DeleteRole(roles);
        Dimension(i).DeleteItemRolePermissions(roles);
    }
}

void TDimensionList::DeleteAdminUser(TUser& user) { DeleteUser(TUserArray{&user}); }

void TDimensionList::DeleteAdminRole(TRole& role) { DeleteRole(TRoleArray{&role}); }

// ---- Fixed dimensions ----------------------------------------------------------------------

void TDimensionList::CreateFixed() {
    FCalendar = TFixedCalendar::Current();
    for (std::unique_ptr<TDimension>& dimension : FCalendar->CreateDimensions(Database())) {
        FFixed[static_cast<size_t>(dimension->Kind())] = dimension.get();
        AddIdentifier(std::move(dimension));
    }
    SortNames();
    CreateFixedLinks();
}

// The links themselves are shared by every database; only the offset month they follow is this
// database's.
void TDimensionList::CreateFixedLinks() {
    if (!FCalendar) return;
    FLinkedOffsetMonth = Database() ? Database()->OffsetMonth() : 1;
    FCalendar->PrepareOffsetMonth(FLinkedOffsetMonth);
}

}  // namespace molvex

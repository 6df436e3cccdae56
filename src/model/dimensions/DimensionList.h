#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "command/IdentifierList.h"
#include "foundation/TypeEncoding.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/TypeDimension.h"
#include "security/SecurityDatabase.h"

namespace molvex {

class TDataCommand;
class TDimensionTable;
class TFixedCalendar;
class TModelDatabase;
class TTextExport;

// The dimensions of one database, through which every dimension and item command reaches its
// object: it finds the dimension a command names, keeps fixed dimensions from changes to their
// items, checks the user's right and works itself or hands the command on. Its key word is
// "Dimension".
class TDimensionList : public TIdentifierList, public TPermissionHolders {
public:
    TDimensionList(TIdentifier* parent, TModelDatabase& database);
    ~TDimensionList() override;

    TModelDatabase* Database() const { return &FDatabase; }
    TDimension& Dimension(size_t index) const { return static_cast<TDimension&>((*this)[index]); }
    // The fixed dimension of a calendar kind; nullptr for dkDefault.
    TDimension* FixedDimension(TDimensionKind kind) const { return FFixed[static_cast<size_t>(kind)]; }
    TDimension* DayDimension() const { return FixedDimension(TDimensionKind::dkDay); }
    TDimension* WeekDimension() const { return FixedDimension(TDimensionKind::dkWeek); }
    TDimension* MonthDimension() const { return FixedDimension(TDimensionKind::dkMonth); }
    TDimension* QuarterDimension() const { return FixedDimension(TDimensionKind::dkQuarter); }
    TDimension* HalfYearDimension() const { return FixedDimension(TDimensionKind::dkHalfYear); }
    TDimension* YearDimension() const { return FixedDimension(TDimensionKind::dkYear); }
    TDimension* OffsetYearDimension() const { return FixedDimension(TDimensionKind::dkOffsetYear); }
    TDimension* SecondDimension() const { return FixedDimension(TDimensionKind::dkSecond); }
    TDimension* MinuteDimension() const { return FixedDimension(TDimensionKind::dkMinute); }
    TDimension* HourDimension() const { return FixedDimension(TDimensionKind::dkHour); }
    TDimension* HalfDayDimension() const { return FixedDimension(TDimensionKind::dkHalfDay); }
    // The calendar the fixed dimensions were built from.
    const TFixedCalendar& Calendar() const { return *FCalendar; }

    // Creates the 21 fixed dimensions with their items and links (once, before loading).
    void CreateFixed();
    // Builds the calendar's links for the database's offset month.
    void CreateFixedLinks();

    // The dimension named by DIMENSION (or another parameter): "Dimension not found." with
    // Dimension=; neither fixedness nor rights are looked at.
    bool CheckDimension(TDataCommand& command, TDimension*& dimension) const;
    bool CheckDimension(TDataCommand& command, TStringView parameter, TDimension*& dimension) const;
    bool CheckWrite(TDataCommand& command, const TDimensionArray& dimensions) const;

    // The dimension commands.
    void CleanDimension(TDataCommand& command);
    void ClearDimension(TDataCommand& command);
    TDimension* CreateDimension(TDataCommand& command);
    void CreateDimensions(TDataCommand& command);
    void DeleteDimension(TDataCommand& command);
    void EditDimension(TDataCommand& command);
    void ShowDimension(TDataCommand& command);
    void ShowDimensions(TDataCommand& command);
    void ShowDimensionTables(TDataCommand& command);
    // The tables of the TABLE lines in name order, all tables without any ("Not found." with
    // Table=); without the database's tables every table named is not found.
    bool ParseTables(TDataCommand& command, std::vector<TDimensionTable*>& tables) const;

    // The item commands, handed to the dimension's item list.
    TItem* CreateItem(TDataCommand& command);
    void CreateItems(TDataCommand& command);
    void DeleteDimensionAttribute(TDataCommand& command);
    void DeleteItem(TDataCommand& command);
    void DeleteItemAttribute(TDataCommand& command);
    void EditItem(TDataCommand& command);
    void SetItemAttribute(TDataCommand& command);
    void ShowItem(TDataCommand& command);
    void ShowItemAttributes(TDataCommand& command);
    void ShowItems(TDataCommand& command);
    void ShowItemTables(TDataCommand& command);
    void ShowOffsetItem(TDataCommand& command);
    void ShowConversionItem(TDataCommand& command);
    void ShowConversionItems(TDataCommand& command);
    void ShowCurrentItem(TDataCommand& command);

    // The expression checks, which need no dimension: every value of the parameter in input
    // order, the first invalid one answering with its error, else "OK".
    void CheckTreeKpi(TDataCommand& command);
    void CheckFormulaInput(TDataCommand& command);

    // Dimensions/List.tdat, then every dimension's files, in parallel when the server says so.
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command);
    bool SaveText(TTextExport& files, bool brackets, TTextEncoding coding);

    // Users and roles copied or deleted follow through the dimensions' permission lists.
    void CopyUser(TUser& user, TUser& copy) override;
    void DeleteUser(const TUserArray& users) override;
    void CopyRole(TRole& role, TRole& copy) override;
    void DeleteRole(const TRoleArray& roles) override;
    void DeleteAdminUser(TUser& user) override;
    void DeleteAdminRole(TRole& role) override;

protected:
    // An edit without STANDARDATTRIBUTE keeps the dimension's standard attributes.
    TStringList CurrentStandardAttributes(const TIdentifier& identifier) const override;

private:
    TModelDatabase& FDatabase;
    std::array<TDimension*, kDimensionKindCount> FFixed{};
    std::shared_ptr<const TFixedCalendar> FCalendar;
};

}  // namespace molvex

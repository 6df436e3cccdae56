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
class THttpCommandStrings;
class TModelDatabase;
class TTextExport;

// What "Clean Dimension" deletes of the unused items: those whose names contain Contains and do not
// contain Skip; an empty text does not limit.
struct TCleanDimensionOptions {
    TString Contains{};
    TString Skip{};
};

// "Create Dimensions": its entry lists, each [name].[caption1]...[caption10], and whether an
// existing dimension takes the captions of its entry.
struct TCreateDimensionsOptions {
    TStringList Dimensions{};
    bool Edit = true;
};

// The group that "Show Dimensions" lists.
struct TShowDimensionsOptions {
    TDimensionGroupFilter Group = TDimensionGroupFilter::gfAll;
};

// The dimensions of one database, through which every dimension and item command reaches its
// object: it finds the dimension a command names, keeps fixed dimensions from changes to their
// items and checks the user's right, then works on its dimensions itself or leaves the work to the
// dimension's own lists. Its key word is "Dimension".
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

    // The dimension a command on one dimension works on, named by its Dimension parameter, with
    // the access the command needs; otherwise nullptr, the first refusal written: "Not found.",
    // "Fixed." (where the command changes the items), "No read permission." or "No write
    // permission.", "Invalid conversion." (for conversions), each with Dimension=.
    TDimension* CommandDimension(TDataCommand& command, TDimensionAccess access) const;
    // The dimension of that name: "Dimension not found." with Dimension=; neither fixedness nor
    // rights are looked at.
    bool CheckDimension(THttpCommandStrings& output, TStringView name, TDimension*& dimension) const;
    bool CheckWrite(TDataCommand& command, const TDimensionArray& dimensions) const;

    // The dimension commands.
    void CleanDimension(const TCleanDimensionOptions& options, TDataCommand& command);
    void ClearDimension(TDataCommand& command);
    TDimension* CreateDimension(TDataCommand& command);
    // The entries that were new, through created; false after the first bad entry.
    bool CreateDimensions(const TCreateDimensionsOptions& options, THttpCommandStrings& output, int32_t& created);
    void DeleteDimension(TDataCommand& command);
    void EditDimension(TDataCommand& command);
    void ShowDimension(TDataCommand& command);
    void ShowDimensions(const TShowDimensionsOptions& options, TDataCommand& command);
    void ShowDimensionTables(const TTablesOptions& options, TDataCommand& command);
    // The tables named in names (each a comma list) in name order, all tables without any
    // ("Not found." with Table=); without the database's tables every table named is not found.
    bool ParseTables(const TStringList& names, THttpCommandStrings& output,
                     std::vector<TDimensionTable*>& tables) const;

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

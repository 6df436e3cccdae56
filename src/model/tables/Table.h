#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "command/Identifier.h"
#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/dimensions/TypeDimension.h"
#include "security/RolePermissionList.h"
#include "security/UserPermissionList.h"
#include "storage/TypeStorage.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class THttpCommand;
class THttpCommandStrings;
class TModelDatabase;
class TSubtableList;
class TTablecalculationList;
class TTableStorage;
class TTextExport;

// "Move Table Dimension", "Move Table Double" and "Move Table String" move up unless told down.
enum class TTableMoveDirection : uint8_t { mdUp, mdDown };

// The cube of a database: a named, numbered object of the table list whose records live in its
// storage, keyed by one item of each of its dimensions and carrying Double and String fields, with
// the read/write permissions of roles and users. The structure lives in the storage alone.
//
// The structure edits take their names typed and write their one error (with its Name=value line)
// into the output; each checks everything before it changes anything. The record operations live
// in TTableRecords, which the table list hands the table to.
class TTable : public TIdentifier, public TDimensionTable {
public:
    explicit TTable(TModelDatabase& database);
    ~TTable() override;

    TModelDatabase& Database() const { return FDatabase; }
    TTableStorage& Storage() const { return *FStorage; }
    TRolePermissionList& RolePermissions() const { return *FRolePermissions; }
    TUserPermissionList& UserPermissions() const { return *FUserPermissions; }
    TSubtableList& Subtables() const { return *FSubtables; }
    int32_t SubtablesCount() const;
    TTablecalculationList& Tablecalculations() const { return *FTablecalculations; }
    int32_t TablecalculationsCount() const;

    // ---- Rights ----------------------------------------------------------------------------------
    // The higher of the role's and the user's right: "Write", "Read" or "None".
    TString PermissionString(const TUser* user) const;
    // The right on the table ("No read permission." / "No write permission." with Table=), then the
    // read right on every dimension in level order ("No read permission." with Dimension=).
    bool CheckRead(THttpCommand& command) const;
    bool CheckWrite(THttpCommand& command) const;
    // True, with "Derivation is active." and Table=, when a derivation link feeds the table.
    bool CheckDerivation(THttpCommandStrings& output) const;

    // ---- Structure edits -------------------------------------------------------------------------
    // dimensions as the dimension list resolved them (each once, in number order). "Table not
    // empty.", "Link is active.", then per dimension "Dimension already exists.", "More than one
    // date dimension.", "More than one time dimension." with Dimension=. added: the count.
    bool CreateDimensions(const TDimensionArray& dimensions, THttpCommandStrings& output, int32_t& added);
    // Every entry of every list (comma lists, in order): "Empty Double." (String), "Char is
    // reserved: = [ ]" and "Field already exists." with Double= (String=); a name repeated in the
    // request counts once.
    bool CreateDoubles(const TStringList& lists, THttpCommandStrings& output, int32_t& added);
    bool CreateStrings(const TStringList& lists, THttpCommandStrings& output, int32_t& added);
    // "Table not empty.", "Link is active.", "Dimension not in table." with Dimension=, "One
    // dimension must exists.".
    bool DeleteDimensions(const TDimensionArray& dimensions, THttpCommandStrings& output, int32_t& deleted);
    // "Field not found." with Double= (String=).
    bool DeleteDoubles(const TStringList& lists, THttpCommandStrings& output, int32_t& deleted);
    bool DeleteStrings(const TStringList& lists, THttpCommandStrings& output, int32_t& deleted);
    // "Field not found.", the new name's error, "Field already exists." with Double= (String=).
    bool EditDouble(TStringView name, TStringView newName, THttpCommandStrings& output);
    bool EditString(TStringView name, TStringView newName, THttpCommandStrings& output);
    // "Table not empty.", "Link is active.", "Dimension not in table." with Dimension=; at either end
    // nothing moves.
    bool MoveDimension(TTableMoveDirection direction, const TDimension& dimension, THttpCommandStrings& output);
    bool MoveDouble(TTableMoveDirection direction, TStringView name, THttpCommandStrings& output);
    bool MoveString(TTableMoveDirection direction, TStringView name, THttpCommandStrings& output);
    // The empty records (all), and how many went.
    int64_t Clean();
    int64_t Clear();
    // The same for a user: a user restricted to some items of a dimension of the table reaches only
    // the records of the items he may see, as the record commands do.
    int64_t Clean(const TUser* user);
    int64_t Clear(const TUser* user);
    // The records of the items the user may see: all of them without a restriction.
    int64_t PermittedRecords(const TUser* user) const;

    // ---- Answers ---------------------------------------------------------------------------------
    // The table record of "Show Table" and "Show Tables"; its counts are those of the records the
    // user may see.
    void WriteRecord(TCommandAnswer& answer) const;
    void ShowTable(TCommandAnswer& answer) const;
    void ShowTableFields(TCommandAnswer& answer) const;
    // Replaces the visual script by the one the visual lines build (the first line is the command
    // line) and recomputes every record; on the parser's error the old script stays.
    // command: the request, for what the lines name in the database; not kept.
    bool SetTableVisual(TStringList& lines, THttpCommandStrings& output, TDataCommand* command = nullptr);
    // The visual script as Name and Value records, in the words of the visual lines.
    void ShowTableVisual(TCommandAnswer& answer) const;
    void ShowTableStructure(TCommandAnswer& answer) const;

    // ---- Files -----------------------------------------------------------------------------------
    // Tables/<number>.tdat (.temp when written), then the storage's file, then the subtables'.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);
    bool SaveText(TTextExport& files, bool brackets, TTextEncoding coding) const;
    TString FilePath(TStringView ext) const;

    // ---- TDimensionTable -------------------------------------------------------------------------
    const TString& TableName() const override { return Name(); }
    bool IsFixedTable() const override { return IsFixed(); }
    bool HoldsDimension(const TDimension& dimension) const override;
    void UnusedItems(const TDimension& dimension, TItemArray& items) const override;

    // "Table not empty." and "Link is active.": the dimension list of a table changes only while
    // nothing refers to its keys.
    bool CheckEmptyAndUnlinked(THttpCommandStrings& output) const;

private:
    bool CheckAccess(THttpCommand& command, bool write) const;
    // Whether a dimension, or a field other than the one at except of that kind, bears the name.
    bool FieldNameTaken(TStringView name, TStorageFieldKind kind, int32_t except) const;
    bool CreateFields(TStorageFieldKind kind, const TStringList& lists, THttpCommandStrings& output, int32_t& added);
    bool DeleteFields(TStorageFieldKind kind, const TStringList& lists, THttpCommandStrings& output, int32_t& deleted);
    bool EditField(TStorageFieldKind kind, TStringView name, TStringView newName, THttpCommandStrings& output);
    bool MoveField(TStorageFieldKind kind, TTableMoveDirection direction, TStringView name,
                   THttpCommandStrings& output);

    TModelDatabase& FDatabase;
    std::unique_ptr<TRolePermissionList> FRolePermissions;
    std::unique_ptr<TTableStorage> FStorage;
    // After the storage: subtables name its dimensions.
    std::unique_ptr<TSubtableList> FSubtables;
    std::unique_ptr<TTablecalculationList> FTablecalculations;
    std::unique_ptr<TUserPermissionList> FUserPermissions;
};

using TTableArray = std::vector<TTable*>;

}  // namespace molvex

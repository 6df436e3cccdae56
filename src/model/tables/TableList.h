#pragma once

#include <cstdint>

#include "command/IdentifierList.h"
#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/tables/Table.h"
#include "security/SecurityDatabase.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;
class TTextExport;

// What a command on one table needs of it before the table does its work.
enum class TTableAccess : uint8_t {
    taNone,
    taRead,
    taWrite,
    // The write right, and no derivation link feeding the table.
    taWriteDerivation
};

// The tables of one database, through which every table command reaches its table: it finds the
// table or tables a command names, makes the checks the command needs, and then works on the
// tables itself or hands the work to the table. It keeps the tables consistent when dimensions,
// items, roles and users change. Its key word is "Table".
class TTableList : public TIdentifierList, public TDimensionUsers, public TPermissionHolders {
public:
    TTableList(TIdentifier* parent, TModelDatabase& database);
    ~TTableList() override;

    TModelDatabase& Database() const { return FDatabase; }
    TTable& Table(size_t index) const { return static_cast<TTable&>((*this)[index]); }

    // ---- Lookups and checks ----------------------------------------------------------------------
    // The table named by the parameter: "Table not found." with Table=.
    bool CheckTable(TDataCommand& command, TStringView parameter, TTable*& table) const;
    // The table of the Table parameter with the access the command needs; nullptr, the refusal
    // written, otherwise. Record operations start here.
    TTable* CommandTable(TDataCommand& command, TTableAccess access) const;
    // The tables of every Table line (comma lists), sorted by number, each once: "Not found." (and
    // with fixed "Fixed.") with Table=.
    bool ParseTables(TDataCommand& command, bool fixed, TTableArray& tables) const;
    bool CheckWrite(TDataCommand& command, const TTableArray& tables) const;
    // True, with "Derivation is active." and Table=, at the first table a derivation link feeds.
    bool CheckDerivation(TDataCommand& command, const TTableArray& tables) const;

    // ---- Table commands --------------------------------------------------------------------------
    void CreateTable(TDataCommand& command);
    void EditTable(TDataCommand& command);
    void DeleteTable(TDataCommand& command);
    void CleanTable(TDataCommand& command);
    void ClearTable(TDataCommand& command);
    void ShowTable(TDataCommand& command);
    void ShowTables(TDataCommand& command);
    void ShowTableFields(TDataCommand& command);
    void ShowTableStructure(TDataCommand& command);
    void CreateTableDimensions(TDataCommand& command);
    void CreateTableDoubles(TDataCommand& command);
    void CreateTableStrings(TDataCommand& command);
    void DeleteTableDimensions(TDataCommand& command);
    void DeleteTableDoubles(TDataCommand& command);
    void DeleteTableStrings(TDataCommand& command);
    void EditTableDouble(TDataCommand& command);
    void EditTableString(TDataCommand& command);
    void MoveTableDimension(TDataCommand& command);
    void MoveTableDouble(TDataCommand& command);
    void MoveTableString(TDataCommand& command);
    // With the write right on every table named, the records of each are counted again; no API
    // command is bound to it.
    void UpdateRecordsCount(TDataCommand& command);

    // ---- Records: the record commands reach their table's operations directly
    // (api/commands/Table/TableOperation.h); Lookup Records needs two tables.
    // The table with the write right, the lookup table of LOOKUPTABLE with the read right.
    void LookupRecords(TDataCommand& command);

    // ---- Permissions (administrators) ------------------------------------------------------------
    void SetTableRolePermission(TDataCommand& command);
    void SetTableUserPermission(TDataCommand& command);
    void ShowTableRolePermissions(TDataCommand& command);
    void ShowTableUserPermissions(TDataCommand& command);

    // ---- Files -----------------------------------------------------------------------------------
    // Tables/List.tdat, then every table's files, in parallel when the server says so.
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command);
    // Every table's text copy; all are written whatever failed.
    bool SaveText(TTextExport& files, bool parallel, bool brackets, TTextEncoding coding);
    // Records over all tables, for the database's counts.
    int64_t RecordsCount() const;

    // ---- TDimensionUsers -------------------------------------------------------------------------
    std::vector<TDimensionTable*> Tables() override;
    bool ParseTables(const TStringList& names, THttpCommandStrings& output,
                     std::vector<TDimensionTable*>& tables) override;
    void DeleteDimension(TDimension& dimension) override;
    void DeleteItems(TDimension& dimension) override;
    void DeleteItems(TDimension& dimension, const TIdentifierArray& items) override;
    // Subtables follow trees; a table has none yet.
    void DeleteTrees(const std::vector<TTree*>&) override {}
    void ChangeTree(TTree&) override {}
    void ChangeTreeSum(TTree&, TStringView, TStringView) override {}
    void ChangeTreeList(TTree&) override {}

    // ---- TPermissionHolders ----------------------------------------------------------------------
    void CopyUser(TUser& user, TUser& copy) override;
    void DeleteUser(const TUserArray& users) override;
    void CopyRole(TRole& role, TRole& copy) override;
    void DeleteRole(const TRoleArray& roles) override;
    void DeleteAdminUser(TUser& user) override;
    void DeleteAdminRole(TRole& role) override;

private:
    TModelDatabase& FDatabase;
};

}  // namespace molvex

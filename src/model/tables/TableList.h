#pragma once

#include <cstdint>

#include "command/IdentifierList.h"
#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/tables/Table.h"
#include "security/SecurityDatabase.h"

namespace molvex {

class TModelDatabase;
class TTextExport;

// The tables of one database: their list file, and the tables kept consistent when dimensions, items,
// roles and users change. The table commands (api/commands/Table/) find their tables here. Its key
// word is "Table".
class TTableList : public TIdentifierList, public TDimensionUsers, public TPermissionHolders {
public:
    TTableList(TIdentifier* parent, TModelDatabase& database);
    ~TTableList() override;

    TModelDatabase& Database() const { return FDatabase; }
    TTable& Table(size_t index) const { return static_cast<TTable&>((*this)[index]); }

    // ---- Files -----------------------------------------------------------------------------------
    // Tables/List.tdat, then every table's files, in parallel when the server says so.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);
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
    // Handed to the subtables of every table; each list ignores the trees of dimensions its table
    // does not hold.
    void DeleteTrees(const std::vector<TTree*>& trees) override;
    void ChangeTree(TTree& tree) override;
    void ChangeTreeSum(TTree& tree, TStringView oldName, TStringView newName) override;
    void ChangeTreeList(TTree& tree) override;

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

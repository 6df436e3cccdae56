#pragma once

#include <cstdint>

#include "storage/TypeStorage.h"

namespace molvex {

class TDataCommand;
class TDatabase;

// What a command on the fields of one kind (Dimension, Double or String) does with them.
enum class TTableFieldCommand : uint8_t { fcCreate, fcDelete, fcEdit, fcMove };

// The runs of the table commands that read their lines here and hand the table list or the table
// what they found.
void RunCreateTable(TDatabase& database, TDataCommand& command);
void RunEditTable(TDatabase& database, TDataCommand& command);
void RunDeleteTable(TDatabase& database, TDataCommand& command);
void RunCleanTable(TDatabase& database, TDataCommand& command);
void RunClearTable(TDatabase& database, TDataCommand& command);
void RunShowTable(TDatabase& database, TDataCommand& command);
void RunShowTables(TDatabase& database, TDataCommand& command);
void RunShowTableFields(TDatabase& database, TDataCommand& command);
void RunShowTableStructure(TDatabase& database, TDataCommand& command);
void RunSetTableVisual(TDatabase& database, TDataCommand& command);
void RunShowTableVisual(TDatabase& database, TDataCommand& command);
// The field commands: the field lines of kind (Create and Delete take all of them, Edit renames one
// to Name, Move moves one in Direction).
void RunTableField(TDatabase& database, TDataCommand& command, TStorageFieldKind kind, TTableFieldCommand fieldCommand);
template <TStorageFieldKind Kind, TTableFieldCommand Command>
void RunTableField(TDatabase& database, TDataCommand& command) {
    RunTableField(database, command, Kind, Command);
}
// With the write right on every table named, the records of each are counted again; no API command
// is bound to it.
void RunUpdateRecordsCount(TDatabase& database, TDataCommand& command);
// The table with the write right, the lookup table of LOOKUPTABLE with the read right.
void RunLookupRecords(TDatabase& database, TDataCommand& command);
// Permissions (administrators).
void RunSetTableRolePermission(TDatabase& database, TDataCommand& command);
void RunSetTableUserPermission(TDatabase& database, TDataCommand& command);
void RunShowTableRolePermissions(TDatabase& database, TDataCommand& command);
void RunShowTableUserPermissions(TDatabase& database, TDataCommand& command);

}  // namespace molvex

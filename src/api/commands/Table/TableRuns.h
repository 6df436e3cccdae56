#pragma once

namespace molvex {

class TDataCommand;
class TDatabase;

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
void RunCreateTableDimensions(TDatabase& database, TDataCommand& command);
void RunDeleteTableDimensions(TDatabase& database, TDataCommand& command);
void RunMoveTableDimension(TDatabase& database, TDataCommand& command);
void RunCreateTableDoubles(TDatabase& database, TDataCommand& command);
void RunCreateTableStrings(TDatabase& database, TDataCommand& command);
void RunDeleteTableDoubles(TDatabase& database, TDataCommand& command);
void RunDeleteTableStrings(TDatabase& database, TDataCommand& command);
void RunEditTableDouble(TDatabase& database, TDataCommand& command);
void RunEditTableString(TDatabase& database, TDataCommand& command);
void RunMoveTableDouble(TDatabase& database, TDataCommand& command);
void RunMoveTableString(TDatabase& database, TDataCommand& command);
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

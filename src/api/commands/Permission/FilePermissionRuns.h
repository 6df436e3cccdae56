#pragma once

namespace molvex {

class TDatabase;
class TDataCommand;

// "Set File Permission" and "Show File Permissions": the users and roles a file of the database's
// file area is restricted to. The file goes through FileAreaPath and must be a plain file.
void RunSetFilePermission(TDatabase& database, TDataCommand& command);
void RunShowFilePermissions(TDatabase& database, TDataCommand& command);

}  // namespace molvex

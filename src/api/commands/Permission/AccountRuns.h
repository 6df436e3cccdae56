#pragma once

namespace molvex {

class TDataCommand;
class TDatabase;
class TRole;
class TUser;
struct TAccountSettings;
struct TUserSettings;

// The runs of the Permission/Role and Permission/User commands: each reads its lines here and hands
// the role or user list what they say; a create, copy or edit answers with the account's record.
void RunCreateRole(TDatabase& database, TDataCommand& command);
void RunCopyRole(TDatabase& database, TDataCommand& command);
void RunEditRole(TDatabase& database, TDataCommand& command);
void RunDeleteRole(TDatabase& database, TDataCommand& command);
void RunShowRole(TDatabase& database, TDataCommand& command);
void RunShowRoles(TDatabase& database, TDataCommand& command);
void RunCreateUser(TDatabase& database, TDataCommand& command);
void RunCopyUser(TDatabase& database, TDataCommand& command);
void RunEditUser(TDatabase& database, TDataCommand& command);
void RunEditUserPassword(TDatabase& database, TDataCommand& command);
void RunDeleteUser(TDatabase& database, TDataCommand& command);
void RunShowUser(TDatabase& database, TDataCommand& command);
void RunShowUserHistory(TDatabase& database, TDataCommand& command);
void RunShowUsers(TDatabase& database, TDataCommand& command);

// The parameters Admin, Designer, Import and Worksheet of a create or an edit, read typed; what is
// not given stays unset.
TAccountSettings ReadAccountSettings(const TDataCommand& command);
// Those and the user's own: Active, IndividualLog, Domain and Role.
TUserSettings ReadUserSettings(const TDataCommand& command);

// The one record of a role (Role, Admin, Designer, Import, Worksheet) or of a user (User, Active,
// Admin, Designer, Import, Fixed, Domain, Role, IndividualLog, Worksheet, with the user's own
// flags), and a user's history lines (Date, Action).
void ShowAccount(TDataCommand& command, const TRole& role);
void ShowAccount(TDataCommand& command, const TUser& user);
void ShowHistory(TDataCommand& command, const TUser& user);
// The values of those records, for listings.
void WriteAccountRecord(TDataCommand& command, const TRole& role);
void WriteAccountRecord(TDataCommand& command, const TUser& user);

}  // namespace molvex

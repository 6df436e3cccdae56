#include "api/commands/Permission/FilePermissionRuns.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "database/Database.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/RoleList.h"
#include "security/UserList.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// The file a line names: inside the area and a plain file, else its error. key gets the place the
// file really lies at, links inside the area followed, which the file commands check its entry
// under whatever name reaches it; own the key of the name as given.
bool CheckFile(TDataCommand& command, TStringView value, TString& key, TString& own) {
    const TString name = FileToBackslash(value);
    TString path;
    if (name.find(u"..") != TString::npos)
        return FailValue(command.Output(), u"Directory up (..) not allowed.", u"File", name);
    // The area's root is no file.
    if (FileAreaKey(name).empty()) return FailValue(command.Output(), u"File not found.", u"File", name);
    if (!FileAreaPath(command.Output(), command.Database().get(), name, path)) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(StrToUtf8(path)), error))
        return FailValue(command.Output(), u"File not found.", u"File", name);
    key = FileAreaRealKey(command.Database().get(), name);
    own = FileAreaKey(name);
    return true;
}

// Each account of the line's comma list, once, in the order of their numbers.
template <typename TAccount, typename TFind>
bool AddAccounts(TDataCommand& command, TStringView value, const char16_t* label, TFind find,
                 std::vector<TAccount*>& accounts) {
    TStringArray names;
    ParseSplitComma(value, names);
    for (const TString& name : names) {
        if (name.empty()) continue;
        TAccount* account = find(name);
        if (account == nullptr) return FailValue(command.Output(), u"Not found.", label, name);
        if (std::find(accounts.begin(), accounts.end(), account) == accounts.end()) accounts.push_back(account);
    }
    std::sort(accounts.begin(), accounts.end(),
              [](const TAccount* a, const TAccount* b) { return a->Number() < b->Number(); });
    return true;
}

}  // namespace

void RunSetFilePermission(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"8DE12DFB-FC14-4C0F-A8BF-107199EE3180", [&] {
        static constexpr std::array<TStringView, 3> kNames{u"File", u"Role", u"User"};
        TString key, own;
        TUserArray users;
        TRoleArray roles;
        for (const auto& line : command.ParameterLines(kNames)) {
            bool ok = true;
            if (line.Name == 0)
                ok = CheckFile(command, line.Value, key, own);
            else if (line.Name == 1)
                ok = AddAccounts<TRole>(
                    command, line.Value, u"Role", [&](const TString& name) { return database.Roles().FindRole(name); },
                    roles);
            else
                ok = AddAccounts<TUser>(
                    command, line.Value, u"User", [&](const TString& name) { return database.Users().FindUser(name); },
                    users);
            if (!ok) return;
        }
        database.FilePermissions().InsertFile(key, users, roles);
        // An entry kept under the name through a link would go on restricting the file under that
        // name alone: the one set here is the file's.
        if (own != key) database.FilePermissions().DeleteFile(own);
        command.Statistic().Value(u"Records", static_cast<int32_t>(users.size() + roles.size()));
        command.Output().Ok();
    });
}

void RunShowFilePermissions(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"ED6257ED-EC75-4606-8E23-8074B3D26404", [&] {
        TString key, own;
        if (!CheckFile(command, command.Text(u"File"), key, own)) return;
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        // An entry kept under the name through a link restricts the file under that name.
        const TFilePermissionList& permissions = database.FilePermissions();
        const TFilePermission* entry = permissions.FindFilePermission(key);
        if (entry == nullptr) entry = permissions.FindFilePermission(own);
        if (entry != nullptr) {
            for (const TUser* user : entry->Users()) {
                command.WriteString(u"User");
                command.WriteString(user->Name());
                ++records;
            }
            for (const TRole* role : entry->Roles()) {
                command.WriteString(u"Role");
                command.WriteString(role->Name());
                ++records;
            }
        }
        command.EndRecords(records);
    });
}

}  // namespace molvex

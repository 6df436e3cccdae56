#include "security/UserList.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/RoleList.h"
#include "security/SecurityDatabase.h"
#include "security/SecuritySettings.h"
#include "security/UtilPassword.h"

namespace molvex {

namespace {

using IO = TIdentifierOption;

TString Param(const TDataCommand& command, TStringView name) { return command.Input().ValueByName(name); }
bool Flag(const TDataCommand& command, TStringView name) { return Param(command, name) == u"TRUE"; }

void SetOption(TIdentifier& identifier, IO option, bool on) {
    if (on)
        identifier.Options().Include(option);
    else
        identifier.Options().Exclude(option);
}

bool Refuse(TDataCommand& command, const char16_t* message, const char16_t* name, TStringView value) {
    command.Output().Error(message);
    command.Output().Value(name, value);
    return false;
}

std::unique_ptr<TUser> BuiltInUser(int32_t number, const char16_t* name, TIdentifierOptionSet options, TString hash) {
    auto user = std::make_unique<TUser>();
    user->SetNumber(number);
    user->SetName(name);
    user->Options() = options;
    user->SetPasswordHash(std::move(hash));
    return user;
}

}  // namespace

TUserList::TUserList(TIdentifier* parent, TSecurityDatabase& database)
    : TIdentifierList(parent, u"User", 32768), FDatabase(database) {
    const TSecuritySettings& settings = SecuritySettings();
    FSys = &static_cast<TUser&>(AddIdentifier(
        BuiltInUser(100, u"Sys", {IO::ioAdmin, IO::ioDesigner, IO::ioFixed, IO::ioImport, IO::ioSys, IO::ioSysTech},
                    settings.SysPasswordHash())));
    FSysTech = &static_cast<TUser&>(
        AddIdentifier(BuiltInUser(101, u"SysTech", {IO::ioFixed, IO::ioSysTech}, settings.SysTechPasswordHash())));
    SortNames();
}

size_t TUserList::UnfixedActiveCount() const {
    size_t count = 0;
    for (size_t i = 0; i < Count(); ++i) count += !User(i).IsFixed() && !User(i).IsInactive();
    return count;
}

void TUserList::CreateUser(TDataCommand& command) {
    command.Guarded(u"8460C305-7851-4C4F-B3C9-97451368E58A", [&] {
        const TString name = Param(command, u"USER");
        const TString domain = Param(command, u"DOMAIN");
        const TString roleName = Param(command, u"ROLE");
        TString password = Param(command, u"PASSWORD");
        const bool admin = Flag(command, u"ADMIN");
        const bool designer = admin || Flag(command, u"DESIGNER");
        const bool import = admin || Flag(command, u"IMPORT");
        const bool inactive = Param(command, u"ACTIVE") == u"FALSE";
        const bool individualLog = Flag(command, u"INDIVIDUALLOG");
        if (CheckNameError(command, u"User", name)) return;
        if (FindUser(name)) {
            Refuse(command, u"User already exists.", u"User", name);
            return;
        }
        if (password.empty()) {
            if (domain.empty()) {
                command.Output().Error(u"Password and domain are empty.");
                return;
            }
            password = NewGuidText();
        }
        TRole* role = nullptr;
        if (!roleName.empty()) {
            role = FDatabase.Roles().FindRole(roleName);
            if (!role) {
                Refuse(command, u"Role not found.", u"Role", roleName);
                return;
            }
        }
        auto owned = std::make_unique<TUser>();
        owned->SetName(name);
        owned->SetDomain(domain);
        owned->SetRole(role);
        owned->SetWorksheet(Param(command, u"WORKSHEET"));
        SetOption(*owned, IO::ioAdmin, admin);
        SetOption(*owned, IO::ioDesigner, designer);
        SetOption(*owned, IO::ioImport, import);
        SetOption(*owned, IO::ioIndividualLog, individualLog);
        SetOption(*owned, IO::ioInactive, inactive);
        TUser& user = static_cast<TUser&>(InsertIdentifier(std::move(owned)));
        user.SetPasswordHash(HashPassword(password));
        user.AddHistory(u"Created" + user.HistoryInfo());
        user.ShowUser(command);
    });
}

void TUserList::CopyUser(TDataCommand& command) {
    command.Guarded(u"79BE5758-1014-4FD1-BB70-0B7D01C15D62", [&] {
        const TString sourceName = Param(command, u"USER");
        const TString copyName = Param(command, u"COPY");
        TString password = Param(command, u"PASSWORD");
        const TString upper = StrUpper(sourceName);
        if (upper == u"SYS" || upper == u"SYSTECH") {
            Refuse(command, u"User is not allowed.", u"User", sourceName);
            return;
        }
        TUser* source = FindUser(sourceName);
        if (!source) {
            Refuse(command, u"User not found.", u"User", sourceName);
            return;
        }
        if (CheckNameError(command, u"User", copyName)) return;
        if (FindUser(copyName)) {
            Refuse(command, u"User already exists.", u"User", copyName);
            return;
        }
        if (password.empty()) {
            if (source->Domain().empty()) {
                command.Output().Error(u"Password and domain are empty.");
                return;
            }
            password = NewGuidText();
        }
        auto owned = std::make_unique<TUser>();
        owned->SetName(copyName);
        TUser& copy = static_cast<TUser&>(InsertIdentifier(std::move(owned)));
        copy.SetPasswordHash(HashPassword(password));
        copy.SetDomain(source->Domain());
        copy.Options() = source->Options();
        copy.SetRole(source->Role());
        copy.SetWorksheet(source->Worksheet());
        for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->CopyUser(*source, copy);
        copy.AddHistory(u"Created/copied from '" + source->Name() + u"'" + copy.HistoryInfo());
        copy.ShowUser(command);
    });
}

TUser* TUserList::EditableUser(TDataCommand& command) const {
    const TString name = Param(command, u"USER");
    TUser* user = FindUser(name);
    if (!user) {
        Refuse(command, u"Invalid user.", u"User", name);
        return nullptr;
    }
    if (user->IsFixed()) {
        Refuse(command, u"User is fixed.", u"User", name);
        return nullptr;
    }
    return user;
}

void TUserList::EditUser(TDataCommand& command) {
    command.Guarded(u"5447986F-F6A2-4F98-9545-D37C9B473867", [&] {
        TUser* user = EditableUser(command);
        if (!user) return;
        const bool wasAdmin = user->IsAdmin(), wasDesigner = user->IsDesigner(), wasImport = user->IsImport();
        const bool wasInactive = user->IsInactive(), wasIndividualLog = user->IsIndividualLog();
        bool admin = wasAdmin, designer = wasDesigner, import = wasImport;
        bool inactive = wasInactive, individualLog = wasIndividualLog;
        TString domain = user->Domain(), worksheet = user->Worksheet();
        TRole* role = user->Role();
        const THttpCommandStrings& input = command.Input();
        for (size_t i = 1; i < input.Count(); ++i) {
            const TString key = THttpCommandStrings::NameOf(input[i]);
            const TString value = StrValuePart(input[i]);
            if (key == u"DOMAIN") domain = value;
            if (key == u"WORKSHEET") worksheet = value;
            if (key == u"ADMIN") admin = value == u"TRUE";
            if (key == u"DESIGNER") designer = value == u"TRUE";
            if (key == u"IMPORT") import = value == u"TRUE";
            if (key == u"INDIVIDUALLOG") individualLog = value == u"TRUE";
            if (key == u"ACTIVE") inactive = value == u"FALSE";
        }
        if (admin) designer = import = true;
        if (input.IndexOfName(u"ROLE") >= 0) {
            const TString roleName = Param(command, u"ROLE");
            role = nullptr;
            if (!roleName.empty()) {
                role = FDatabase.Roles().FindRole(roleName);
                if (!role) {
                    Refuse(command, u"Role not found.", u"Role", roleName);
                    return;
                }
            }
        }
        if (!wasAdmin && admin)
            for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteAdminUser(*user);
        auto change = [&](bool before, bool after, const char16_t* added, const char16_t* removed) {
            if (before != after) user->AddHistory(after ? added : removed);
        };
        change(wasAdmin, admin, u"Admin added", u"Admin removed");
        change(wasDesigner, designer, u"Designer added", u"Designer removed");
        if (domain != user->Domain()) user->AddHistory(u"Domain=" + domain);
        change(wasImport, import, u"Import added", u"Import removed");
        change(wasInactive, inactive, u"Deactivate", u"Activate");
        change(wasIndividualLog, individualLog, u"Individual log added", u"Individual log removed");
        if (role != user->Role()) user->AddHistory(u"Role=" + (role ? role->Name() : TString(u"None")));
        if (worksheet != user->Worksheet()) user->AddHistory(u"Worksheet=" + worksheet);
        {
            std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
            SetOption(*user, IO::ioAdmin, admin);
            SetOption(*user, IO::ioDesigner, designer);
            SetOption(*user, IO::ioImport, import);
            SetOption(*user, IO::ioInactive, inactive);
            SetOption(*user, IO::ioIndividualLog, individualLog);
            user->SetRole(role);
        }
        user->SetDomain(domain);
        user->SetWorksheet(worksheet);
        // A deactivated user is logged off at once, not at its next connect.
        if (!wasInactive && inactive) FDatabase.DeleteUserSessions({user});
        user->ShowUser(command);
    });
}

void TUserList::EditUserPassword(TDataCommand& command) {
    command.Guarded(u"2016786F-60CA-40E3-BACF-36BBF87DEB3C", [&] {
        TUser* user = EditableUser(command);
        if (!user) return;
        const TString password = Param(command, u"PASSWORD");
        if (password.empty()) {
            command.Output().Error(u"Password is empty.");
            return;
        }
        user->SetPasswordHash(HashPassword(password));
        command.Output().Ok();
        user->AddHistory(u"Password changed");
    });
}

void TUserList::EditPassword(TDataCommand& command) {
    command.Guarded(u"D7E9A9CD-64D3-4014-87C2-65BA72ECC841", [&] {
        if (!command.Connection()) {
            command.Output().Error(u"Not connected.");
            return;
        }
        TUser* user = dynamic_cast<TUser*>(command.User().get());
        if (!user) {
            command.Output().Error(u"Invalid user.");
            return;
        }
        if (user->IsFixed()) {
            command.Output().Error(u"User is fixed.");
            return;
        }
        if (StrSameNoTrim(user->Name(), u"Demo")) {
            command.Output().Error(u"User 'Demo' can not be changed.");
            return;
        }
        if (!VerifyPassword(Param(command, u"OLD"), *user, user->PasswordHash())) {
            command.Output().Error(u"Old password wrong.");
            return;
        }
        const TString password = Param(command, u"NEW");
        if (password.empty()) {
            command.Output().Error(u"New password is empty.");
            return;
        }
        user->SetPasswordHash(HashPassword(password));
        command.Output().Ok();
    });
}

void TUserList::DeleteUser(TDataCommand& command) {
    command.Guarded(u"3A9EF7ED-798E-4B96-B24F-C3AFAEF08E2E", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, true, identifiers)) return;
        const TCommandUser* self = command.User().get();
        TUserArray users;
        for (TIdentifier* identifier : identifiers) {
            TUser* user = static_cast<TUser*>(identifier);
            if (static_cast<const TCommandUser*>(user) == self) {
                command.Output().Error(u"Active user cannot be deleted.");
                return;
            }
            users.push_back(user);
        }
        for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteUser(users);
        FDatabase.FilePermissions().DeleteUser(users);
        FDatabase.DeleteUserSessions(users);
        command.Statistic().Value(u"Records", RetireIdentifiers(identifiers));
        command.Output().Ok();
    });
}

void TUserList::ShowUser(TDataCommand& command) {
    command.Guarded(u"78C72231-E010-471C-9EBF-4EFFDEBD73FA", [&] {
        TIdentifier* user;
        if (ParseIdentifier(command, false, user)) static_cast<TUser*>(user)->ShowUser(command);
    });
}

void TUserList::ShowUserHistory(TDataCommand& command) {
    command.Guarded(u"BC6C23A5-73C6-402B-A103-3F95BD2E938A", [&] {
        TIdentifier* user;
        if (ParseIdentifier(command, false, user)) static_cast<TUser*>(user)->ShowUserHistory(command);
    });
}

void TUserList::ShowUsers(TDataCommand& command) {
    command.Guarded(u"8E1695B5-9408-4AB4-B06A-ADABB94C13E0", [&] {
        ShowListing(command, [&](TIdentifier& user) { static_cast<TUser&>(user).WriteRecord(command); });
    });
}

void TUserList::DeleteRole(const TRoleArray& roles) {
    std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
    for (size_t i = 0; i < Count(); ++i)
        if (std::find(roles.begin(), roles.end(), User(i).Role()) != roles.end()) User(i).SetRole(nullptr);
}

bool TUserList::LoadFile(TDataCommand& command) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Users", u"tdat");
    std::vector<std::unique_ptr<TUser>> loaded;
    const bool ok =
        LoadObjectFile(command, path, nullptr, [&](TFileReader& reader, int32_t version, const TString& section) {
            if (section != u"Users") return false;
            int32_t count;
            if (!reader.ReadInteger(count)) return false;
            for (int32_t i = 0; i < count; ++i) {
                auto user = std::make_unique<TUser>();
                int32_t number, lines;
                if (!reader.ReadInteger(number) || !reader.ReadInteger(lines)) return false;
                user->SetNumber(number);
                for (int32_t k = 0; k < lines; ++k) {
                    TString line;
                    if (!reader.ReadString(line)) return false;
                    const size_t eq = line.find(u'=');
                    const TString key = line.substr(0, eq);
                    const TString value = eq == TString::npos ? TString() : line.substr(eq + 1);
                    if (key == u"User") user->SetName(value);
                    if (key == u"Domain") user->SetDomain(value);
                    if (key == u"Worksheet") user->SetWorksheet(value);
                    if (key == u"Password")
                        // Old files kept the password itself, scrambled. It gets the older hash form,
                        // salted by the user's number: PBKDF2 for every user would stall the load,
                        // and each hash is replaced at its user's next logon.
                        user->SetPasswordHash(version > 3 ? value : Sha512PasswordHash(UnscrambleString(value), *user));
                    if (key == u"Admin" && StrToBoolean(value)) user->Options().Include(IO::ioAdmin);
                    if (key == u"Designer" && StrToBoolean(value)) user->Options().Include(IO::ioDesigner);
                    if (key == u"Import" && StrToBoolean(value)) user->Options().Include(IO::ioImport);
                    if (key == u"Inactive" && StrToBoolean(value)) user->Options().Include(IO::ioInactive);
                    if (key == u"IndividualLog" && StrToBoolean(value)) user->Options().Include(IO::ioIndividualLog);
                    if (key == u"Role") user->SetRole(value.empty() ? nullptr : FDatabase.Roles().FindRole(value));
                }
                if (version > 7) {
                    int32_t entries;
                    if (!reader.ReadInteger(entries)) return false;
                    for (int32_t h = 0; h < entries; ++h) {
                        THistory history;
                        if (!reader.ReadString(history.Date) || !reader.ReadString(history.Action)) return false;
                        user->History().push_back(std::move(history));
                    }
                }
                loaded.push_back(std::move(user));
            }
            return true;
        });
    // The users read so far stay, as with any failed load; a damaged file must not put two users
    // under one number or name, nor a user among the built-in numbers.
    std::sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a->Number() < b->Number(); });
    for (auto& user : loaded) {
        if (user->Number() < 1000 || FindIdentifier(user->Number()) || FindNameHashIdentifier(user->Name())) continue;
        AddIdentifier(std::move(user));
    }
    Sort();
    SortNames();
    return ok;
}

bool TUserList::SaveFile(TDataCommand& command) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Users", u"temp");
    return SaveObjectFile(command, path, nullptr, [&](TFileWriter& writer) {
        writer.WriteString(u"Users");
        writer.WriteInteger(static_cast<int32_t>(UnfixedCount()));
        for (size_t i = 0; i < Count(); ++i) {
            const TUser& user = User(i);
            if (user.IsFixed()) continue;
            writer.WriteInteger(user.Number());
            writer.WriteInteger(int32_t(10));
            const TIdentifierOptionSet& o = user.Options();
            writer.WriteString(u"User=" + user.Name());
            writer.WriteString(u"Password=" + user.PasswordHash());
            writer.WriteString(u"Admin=" + StrBool(o.Contains(IO::ioAdmin)));
            writer.WriteString(u"Designer=" + StrBool(o.Contains(IO::ioDesigner)));
            writer.WriteString(u"Import=" + StrBool(o.Contains(IO::ioImport)));
            writer.WriteString(u"Domain=" + user.Domain());
            writer.WriteString(u"Inactive=" + StrBool(o.Contains(IO::ioInactive)));
            writer.WriteString(u"IndividualLog=" + StrBool(o.Contains(IO::ioIndividualLog)));
            writer.WriteString(u"Role=" + (user.Role() ? user.Role()->Name() : TString()));
            writer.WriteString(u"Worksheet=" + user.Worksheet());
            writer.WriteInteger(static_cast<int32_t>(user.HistoryCount()));
            for (const THistory& h : user.History()) {
                writer.WriteString(h.Date);
                writer.WriteString(h.Action);
            }
        }
    });
}

}  // namespace molvex

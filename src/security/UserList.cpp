#include "security/UserList.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "command/DataCommand.h"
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

// What a create or an edit gives a user beyond what roles carry too; a setting that is not given
// stays as the user has it.
struct TUserSettings {
    TAccountSettings Account;
    std::optional<bool> Active;
    std::optional<bool> IndividualLog;
    std::optional<TString> Domain;
    std::optional<TString> Role;
};

TUserSettings ReadUserSettings(const TDataCommand& command) {
    TUserSettings settings;
    settings.Account = ReadAccountSettings(command);
    if (command.Given(u"Active")) settings.Active = command.Bool(u"Active");
    if (command.Given(u"IndividualLog")) settings.IndividualLog = command.Bool(u"IndividualLog");
    if (command.Given(u"Domain")) settings.Domain = command.Text(u"Domain");
    if (command.Given(u"Role")) settings.Role = command.Text(u"Role");
    return settings;
}

void SetOption(TIdentifier& identifier, IO option, bool on) {
    if (on)
        identifier.Options().Include(option);
    else
        identifier.Options().Exclude(option);
}

// A user without a password logs on through its domain; one without either cannot log on at all.
bool NeedsPassword(THttpCommandStrings& output, TString& password, TStringView domain) {
    if (!password.empty()) return true;
    if (domain.empty()) {
        output.Error(u"Password and domain are empty.");
        return false;
    }
    password = NewGuidText();
    return true;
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
    : TAccountList(parent, u"User", 32768, database,
                   {u"User already exists.", u"User not found.", u"Invalid user.", u"User is fixed."}) {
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

bool TUserList::FindRole(THttpCommandStrings& output, const std::optional<TString>& name, TRole*& role) const {
    if (!name) return true;
    role = name->empty() ? nullptr : FDatabase.Roles().FindRole(*name);
    if (role || name->empty()) return true;
    output.Error(u"Role not found.");
    output.Value(u"Role", *name);
    return false;
}

void TUserList::CreateUser(TDataCommand& command) {
    command.Guarded(u"8460C305-7851-4C4F-B3C9-97451368E58A", [&] {
        const TString name = command.Text(u"User");
        const TUserSettings settings = ReadUserSettings(command);
        const TString domain = settings.Domain.value_or(TString());
        TString password = command.Text(u"Password");
        TRole* role = nullptr;
        if (!CheckAccountName(command.Output(), name) || !NeedsPassword(command.Output(), password, domain) ||
            !FindRole(command.Output(), settings.Role, role))
            return;
        auto owned = std::make_unique<TUser>();
        owned->SetName(name);
        owned->SetDomain(domain);
        owned->SetRole(role);
        owned->SetWorksheet(settings.Account.Worksheet.value_or(TString()));
        SetAccountFlags(*owned, MergeAccountFlags({}, settings.Account));
        SetOption(*owned, IO::ioIndividualLog, settings.IndividualLog.value_or(false));
        SetOption(*owned, IO::ioInactive, !settings.Active.value_or(true));
        TUser& user = static_cast<TUser&>(InsertIdentifier(std::move(owned)));
        user.SetPasswordHash(HashPassword(password));
        user.AddHistory(u"Created" + user.HistoryInfo());
        user.ShowUser(command);
    });
}

void TUserList::CopyUser(TDataCommand& command) {
    command.Guarded(u"79BE5758-1014-4FD1-BB70-0B7D01C15D62", [&] {
        const TString sourceName = command.Text(u"User");
        const TString copyName = command.Text(u"Copy");
        TString password = command.Text(u"Password");
        const TString upper = StrUpper(sourceName);
        if (upper == u"SYS" || upper == u"SYSTECH") {
            command.Output().Error(u"User is not allowed.");
            command.Output().Value(u"User", sourceName);
            return;
        }
        auto* source = static_cast<TUser*>(FindAccount(command.Output(), sourceName, u"User not found."));
        if (!source || !CheckAccountName(command.Output(), copyName) ||
            !NeedsPassword(command.Output(), password, source->Domain()))
            return;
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

void TUserList::EditUser(TDataCommand& command) {
    command.Guarded(u"5447986F-F6A2-4F98-9545-D37C9B473867", [&] {
        auto* user = static_cast<TUser*>(EditableAccount(command.Output(), command.Text(u"User")));
        if (!user) return;
        const TUserSettings settings = ReadUserSettings(command);
        const TAccountFlags was{user->IsAdmin(), user->IsDesigner(), user->IsImport()};
        const TAccountFlags flags = MergeAccountFlags(was, settings.Account);
        const bool wasInactive = user->IsInactive(), wasIndividualLog = user->IsIndividualLog();
        const bool inactive = settings.Active ? !*settings.Active : wasInactive;
        const bool individualLog = settings.IndividualLog.value_or(wasIndividualLog);
        const TString domain = settings.Domain.value_or(user->Domain());
        const TString worksheet = settings.Account.Worksheet.value_or(user->Worksheet());
        TRole* role = user->Role();
        if (!FindRole(command.Output(), settings.Role, role)) return;
        if (!was.Admin && flags.Admin)
            for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteAdminUser(*user);
        auto change = [&](bool before, bool after, const char16_t* added, const char16_t* removed) {
            if (before != after) user->AddHistory(after ? added : removed);
        };
        change(was.Admin, flags.Admin, u"Admin added", u"Admin removed");
        change(was.Designer, flags.Designer, u"Designer added", u"Designer removed");
        if (domain != user->Domain()) user->AddHistory(u"Domain=" + domain);
        change(was.Import, flags.Import, u"Import added", u"Import removed");
        change(wasInactive, inactive, u"Deactivate", u"Activate");
        change(wasIndividualLog, individualLog, u"Individual log added", u"Individual log removed");
        if (role != user->Role()) user->AddHistory(u"Role=" + (role ? role->Name() : TString(u"None")));
        if (worksheet != user->Worksheet()) user->AddHistory(u"Worksheet=" + worksheet);
        {
            std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
            SetAccountFlags(*user, flags);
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
        auto* user = static_cast<TUser*>(EditableAccount(command.Output(), command.Text(u"User")));
        if (!user) return;
        const TString password = command.Text(u"Password");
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
        if (!VerifyPassword(command.Text(u"Old"), *user, user->PasswordHash())) {
            command.Output().Error(u"Old password wrong.");
            return;
        }
        const TString password = command.Text(u"New");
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
        RetireAccounts(command, identifiers);
    });
}

void TUserList::ShowUser(TDataCommand& command) {
    ShowObject(command, u"78C72231-E010-471C-9EBF-4EFFDEBD73FA",
               [&](TIdentifier& user) { static_cast<TUser&>(user).ShowUser(command); });
}

void TUserList::ShowUserHistory(TDataCommand& command) {
    ShowObject(command, u"BC6C23A5-73C6-402B-A103-3F95BD2E938A",
               [&](TIdentifier& user) { static_cast<TUser&>(user).ShowUserHistory(command); });
}

void TUserList::ShowUsers(TDataCommand& command) {
    ShowObjects(command, u"8E1695B5-9408-4AB4-B06A-ADABB94C13E0",
                [&](TIdentifier& user) { static_cast<TUser&>(user).WriteRecord(command); });
}

void TUserList::DeleteRole(const TRoleArray& roles) {
    std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
    for (size_t i = 0; i < Count(); ++i)
        if (std::find(roles.begin(), roles.end(), User(i).Role()) != roles.end()) User(i).SetRole(nullptr);
}

bool TUserList::LoadFile(THttpCommandStrings& output) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Users", u"tdat");
    std::vector<std::unique_ptr<TUser>> loaded;
    const bool ok =
        LoadObjectFile(output, path, nullptr, [&](TFileReader& reader, int32_t version, const TString& section) {
            if (section != u"Users") return false;
            int32_t count;
            if (!reader.ReadInteger(count)) return false;
            for (int32_t i = 0; i < count; ++i) {
                auto user = std::make_unique<TUser>();
                int32_t number;
                if (!reader.ReadInteger(number)) return false;
                user->SetNumber(number);
                const bool read = ReadAccountLines(reader, [&](const TString& key, const TString& value) {
                    if (key == u"User") user->SetName(value);
                    if (key == u"Domain") user->SetDomain(value);
                    if (key == u"Worksheet") user->SetWorksheet(value);
                    if (key == u"Password")
                        // Old files kept the password itself, scrambled. It gets the older hash form,
                        // salted by the user's number: PBKDF2 for every user would stall the load,
                        // and each hash is replaced at its user's next logon.
                        user->SetPasswordHash(version > 3 ? value : Sha512PasswordHash(UnscrambleString(value), *user));
                    ReadAccountFlag(*user, key, value);
                    if (key == u"Inactive" && StrToBoolean(value)) user->Options().Include(IO::ioInactive);
                    if (key == u"IndividualLog" && StrToBoolean(value)) user->Options().Include(IO::ioIndividualLog);
                    if (key == u"Role") user->SetRole(value.empty() ? nullptr : FDatabase.Roles().FindRole(value));
                });
                if (!read) return false;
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

bool TUserList::SaveFile(THttpCommandStrings& output) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Users", u"temp");
    return SaveObjectFile(output, path, nullptr, [&](TFileWriter& writer) {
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
            WriteAccountFlags(writer, user);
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

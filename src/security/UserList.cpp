/*
 * Keeps the users of one database: builds the two fixed ones, creates, copies, edits and deletes
 * the others, and loads and saves them. The requests check first and write a refusal to the
 * output, so a refused one leaves the list as it was. Permission entries point at users and users
 * point at roles without owning them, so these references have to be cleared before their target
 * goes. Loading looks roles up by name, which means the role list must be filled before the users
 * are read.
 */
#include "security/UserList.h"

#include <algorithm>
#include <mutex>

#include "command/UtilObjectFile.h"
#include "foundation/HttpCommandStrings.h"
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

// A user without a password logs on through its domain; one without either cannot log on at all.
bool NeedsPassword(THttpCommandStrings& output, TString& password, TStringView domain) {
    if (!password.empty()) return true;
    if (domain.empty()) {
        output.Error(u"Password and domain are empty.");
        return false;
    }
    // The text takes the place of the caller's empty password and is hashed like a given one, so
    // the stored hash is not that of an empty password.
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
    // Both hashes come from the security settings and not from the user file. The fixed option is
    // what makes SaveFile skip these users and EditPassword refuse them.
    FSys = &static_cast<TUser&>(AddIdentifier(
        BuiltInUser(100, u"Sys", {IO::ioAdmin, IO::ioDesigner, IO::ioFixed, IO::ioImport, IO::ioSys, IO::ioSysTech},
                    settings.SysPasswordHash())));
    FSysTech = &static_cast<TUser&>(
        AddIdentifier(BuiltInUser(101, u"SysTech", {IO::ioFixed, IO::ioSysTech}, settings.SysTechPasswordHash())));
    SortNames();
}

size_t TUserList::UnfixedActiveCount() const {
    size_t count = 0;
    // Each product of the two tests adds 1 or 0, so Sys and SysTech, being fixed, do not count.
    for (size_t i = 0; i < Count(); ++i) count += !User(i).IsFixed() && !User(i).IsInactive();
    return count;
}

bool TUserList::FindRole(THttpCommandStrings& output, const std::optional<TString>& name, TRole*& role) const {
    if (!name) return true;
    // On an unknown name role is already overwritten with nullptr when false is returned, so
    // callers pass a local variable and drop it on failure.
    role = name->empty() ? nullptr : FDatabase.Roles().FindRole(*name);
    if (role || name->empty()) return true;
    output.Error(u"Role not found.");
    output.Value(u"Role", *name);
    return false;
}

TUser* TUserList::CreateUser(THttpCommandStrings& output, const TString& name, TString password,
                             const TUserSettings& settings) {
    const TString domain = settings.Domain.value_or(TString());
    TRole* role = nullptr;
    // All refusals come before a user is built. The password may be replaced here, so it is hashed
    // only later.
    if (!CheckAccountName(output, name) || !NeedsPassword(output, password, domain) ||
        !FindRole(output, settings.Role, role))
        return nullptr;
    auto owned = std::make_unique<TUser>();
    owned->SetName(name);
    owned->SetDomain(domain);
    owned->SetRole(role);
    owned->SetWorksheet(settings.Account.Worksheet.value_or(TString()));
    SetAccountFlags(*owned, MergeAccountFlags({}, settings.Account));
    SetAccountOption(*owned, IO::ioIndividualLog, settings.IndividualLog.value_or(false));
    // The setting says active but the option says inactive: Active=false sets the option, while
    // true or no value clears it.
    SetAccountOption(*owned, IO::ioInactive, !settings.Active.value_or(true));
    TUser& user = static_cast<TUser&>(InsertIdentifier(std::move(owned)));
    user.SetPasswordHash(HashPassword(password));
    // HistoryInfo reads the flags, domain, role and worksheet from the user, so the entry is made
    // after they are set.
    user.AddHistory(u"Created" + user.HistoryInfo());
    return &user;
}

TUser* TUserList::CopyUser(THttpCommandStrings& output, const TString& sourceName, const TString& copyName,
                           TString password) {
    // The comparison is made in upper case, so "sys" and "SysTech" are refused in any spelling,
    // before the lookup.
    const TString upper = StrUpper(sourceName);
    if (upper == u"SYS" || upper == u"SYSTECH") {
        output.Error(u"User is not allowed.");
        output.Value(u"User", sourceName);
        return nullptr;
    }
    auto* source = static_cast<TUser*>(FindAccount(output, sourceName, u"User not found."));
    if (!source || !CheckAccountName(output, copyName) || !NeedsPassword(output, password, source->Domain()))
        return nullptr;
    auto owned = std::make_unique<TUser>();
    owned->SetName(copyName);
    // The copy enters the list before the permission holders run, since their entries point at the
    // user and are sorted by its number.
    TUser& copy = static_cast<TUser&>(InsertIdentifier(std::move(owned)));
    copy.SetPasswordHash(HashPassword(password));
    copy.SetDomain(source->Domain());
    // The whole option set is taken over, so the copy of an inactive user is inactive too.
    copy.Options() = source->Options();
    copy.SetRole(source->Role());
    copy.SetWorksheet(source->Worksheet());
    for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->CopyUser(*source, copy);
    copy.AddHistory(u"Created/copied from '" + source->Name() + u"'" + copy.HistoryInfo());
    return &copy;
}

// Works in three stages: the wanted values are computed, the history compares them with the
// present ones, and only then are they written. Writing a value earlier would make its comparison
// find no change and lose the history entry.
TUser* TUserList::EditUser(THttpCommandStrings& output, TStringView name, const TUserSettings& settings) {
    auto* user = static_cast<TUser*>(EditableAccount(output, name));
    if (!user) return nullptr;
    const TAccountFlags was{user->IsAdmin(), user->IsDesigner(), user->IsImport()};
    const TAccountFlags flags = MergeAccountFlags(was, settings.Account);
    const bool wasInactive = user->IsInactive(), wasIndividualLog = user->IsIndividualLog();
    // Active=false gives inactive=true; without the setting the present state stays.
    const bool inactive = settings.Active ? !*settings.Active : wasInactive;
    const bool individualLog = settings.IndividualLog.value_or(wasIndividualLog);
    const TString domain = settings.Domain.value_or(user->Domain());
    const TString worksheet = settings.Account.Worksheet.value_or(user->Worksheet());
    // Starting from the present role lets FindRole leave it alone when the edit names none, and
    // the comparison below then finds no change.
    TRole* role = user->Role();
    if (!FindRole(output, settings.Role, role)) return nullptr;
    // This runs only on the step from not admin to admin, and after the last refusal, so a failed
    // edit does not cost the user its entries.
    if (!was.Admin && flags.Admin)
        for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteAdminUser(*user);
    // Equal values write nothing. From false to true the first text is logged, from true to false
    // the second.
    auto change = [&](bool before, bool after, const char16_t* added, const char16_t* removed) {
        if (before != after) user->AddHistory(after ? added : removed);
    };
    change(was.Admin, flags.Admin, u"Admin added", u"Admin removed");
    change(was.Designer, flags.Designer, u"Designer added", u"Designer removed");
    if (domain != user->Domain()) user->AddHistory(u"Domain=" + domain);
    change(was.Import, flags.Import, u"Import added", u"Import removed");
    // The flag compared is the inactive one, so its setting is logged as "Deactivate" and its
    // clearing as "Activate".
    change(wasInactive, inactive, u"Deactivate", u"Activate");
    change(wasIndividualLog, individualLog, u"Individual log added", u"Individual log removed");
    if (role != user->Role()) user->AddHistory(u"Role=" + (role ? role->Name() : TString(u"None")));
    if (worksheet != user->Worksheet()) user->AddHistory(u"Worksheet=" + worksheet);
    {
        // Flags and role change together under the exclusive lock, so a reader holding the mutex
        // shared sees the old rights or the new ones, not a mixture. The block ends the lock
        // before any sessions are deleted.
        std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
        SetAccountFlags(*user, flags);
        SetAccountOption(*user, IO::ioInactive, inactive);
        SetAccountOption(*user, IO::ioIndividualLog, individualLog);
        user->SetRole(role);
    }
    user->SetDomain(domain);
    user->SetWorksheet(worksheet);
    // A deactivated user is logged off at once, not at its next connect.
    if (!wasInactive && inactive) FDatabase.DeleteUserSessions({user});
    return user;
}

bool TUserList::EditUserPassword(THttpCommandStrings& output, TStringView name, const TString& password) {
    // Unlike EditPassword, this finds the user by name, does not ask for the old password, and
    // records the change in the history.
    auto* user = static_cast<TUser*>(EditableAccount(output, name));
    if (!user) return false;
    if (password.empty()) {
        output.Error(u"Password is empty.");
        return false;
    }
    user->SetPasswordHash(HashPassword(password));
    output.Ok();
    user->AddHistory(u"Password changed");
    return true;
}

bool TUserList::EditPassword(THttpCommandStrings& output, TCommandUser* caller, TStringView oldPassword,
                             const TString& password) {
    // A null caller and one of another class both give nullptr here and get the same refusal.
    TUser* user = dynamic_cast<TUser*>(caller);
    if (!user) {
        output.Error(u"Invalid user.");
        return false;
    }
    if (user->IsFixed()) {
        output.Error(u"User is fixed.");
        return false;
    }
    if (StrSameNoTrim(user->Name(), u"Demo")) {
        output.Error(u"User 'Demo' can not be changed.");
        return false;
    }
    // PasswordHash returns a copy, so the verification runs without holding the hash's lock. The
    // user is passed along because the older hash form is salted by its number.
    if (!VerifyPassword(oldPassword, *user, user->PasswordHash())) {
        output.Error(u"Old password wrong.");
        return false;
    }
    if (password.empty()) {
        output.Error(u"New password is empty.");
        return false;
    }
    // The new hash is computed before SetPasswordHash takes the lock, so the slow hashing does not
    // hold up others reading the old one.
    user->SetPasswordHash(HashPassword(password));
    output.Ok();
    return true;
}

std::optional<int32_t> TUserList::DeleteUsers(THttpCommandStrings& output, const TIdentifierArray& identifiers,
                                              const TCommandUser* caller) {
    TUserArray users;
    // The whole selection is tested before anything is removed, so one match with the caller
    // refuses the request for all users in it.
    for (TIdentifier* identifier : identifiers) {
        TUser* user = static_cast<TUser*>(identifier);
        // The comparison uses the TCommandUser base, the type the caller comes in as; a null
        // caller matches no user.
        if (static_cast<const TCommandUser*>(user) == caller) {
            output.Error(u"Active user cannot be deleted.");
            return std::nullopt;
        }
        users.push_back(user);
    }
    // Permission entries hold plain pointers to their users, so they are removed, and the sessions
    // ended, before the users are retired. The other order would leave entries pointing at retired
    // users.
    for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteUser(users);
    FDatabase.FilePermissions().DeleteUser(users);
    FDatabase.DeleteUserSessions(users);
    return RetireIdentifiers(identifiers);
}

void TUserList::DeleteRole(const TRoleArray& roles) {
    // Roles are matched by pointer and users do not own them, so this has to run before the roles
    // are freed. The lock spans the whole loop, so shared holders do not see it half done.
    std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
    for (size_t i = 0; i < Count(); ++i)
        if (std::find(roles.begin(), roles.end(), User(i).Role()) != roles.end()) User(i).SetRole(nullptr);
}

bool TUserList::LoadFile(THttpCommandStrings& output) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Users", u"tdat");
    // Users are gathered here first and enter the list only after the whole file is read, when
    // their numbers and names can be tested.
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
                // The number must be set before the account lines are read, because hashing a
                // password from an old file uses it as the salt.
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
                    // A role name that no longer exists leaves the user without a role and does
                    // not fail the load.
                    if (key == u"Role") user->SetRole(value.empty() ? nullptr : FDatabase.Roles().FindRole(value));
                });
                if (!read) return false;
                // Files up to version 7 carry no history. Reading a count from them would consume
                // the data of the next user.
                if (version > 7) {
                    int32_t entries;
                    if (!reader.ReadInteger(entries)) return false;
                    for (int32_t h = 0; h < entries; ++h) {
                        THistory history;
                        if (!reader.ReadString(history.Date) || !reader.ReadString(history.Action)) return false;
                        user->History().push_back(std::move(history));
                    }
                }
                // Only a user read in full gets here; one cut off midway is dropped by the early
                // returns above.
                loaded.push_back(std::move(user));
            }
            return true;
        });
    // The users read so far stay, as with any failed load; a damaged file must not put two users
    // under one number or name, nor a user among the built-in numbers.
    std::sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a->Number() < b->Number(); });
    for (auto& user : loaded) {
        // Number 999 is skipped and 1000 accepted. Each user is tested against the list as filled
        // so far, so of two with one number only one is added, and a file user named "Sys" is
        // skipped because the built-in one is already there.
        if (user->Number() < 1000 || FindIdentifier(user->Number()) || FindNameHashIdentifier(user->Name())) continue;
        AddIdentifier(std::move(user));
    }
    Sort();
    SortNames();
    // The result may be false although users were added above.
    return ok;
}

bool TUserList::SaveFile(THttpCommandStrings& output) {
    // The path has the temp extension, not the tdat one LoadFile opens, so the data is not written
    // straight into that file.
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Users", u"temp");
    return SaveObjectFile(output, path, nullptr, [&](TFileWriter& writer) {
        writer.WriteString(u"Users");
        // This count must match the users the loop writes, since LoadFile reads exactly that many;
        // both leave out the fixed ones.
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
            // The role is stored by name because a pointer means nothing in a file; an empty value
            // is read back as no role.
            writer.WriteString(u"Role=" + (user.Role() ? user.Role()->Name() : TString()));
            writer.WriteString(u"Worksheet=" + user.Worksheet());
            // The history follows the account lines, count first, in the order LoadFile expects.
            writer.WriteInteger(static_cast<int32_t>(user.HistoryCount()));
            for (const THistory& h : user.History()) {
                writer.WriteString(h.Date);
                writer.WriteString(h.Action);
            }
        }
    });
}

}  // namespace molvex

/*
 * Keeps a database's roles: it creates, copies, edits and deletes them and reads and writes them
 * as the Roles section. Creating, copying and editing check the name first and return nullptr
 * before anything has changed. Changes that affect permissions are passed on to every list of
 * FDatabase.PermissionHolders(), whose entries point at the roles kept here. LoadFile and SaveFile
 * share one layout, a count and then number and key=value lines for each role, so a change to one
 * needs the other.
 */
#include "security/RoleList.h"

#include <mutex>

#include "command/UtilObjectFile.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UserList.h"

namespace molvex {

TRoleList::TRoleList(TIdentifier* parent, TSecurityDatabase& database)
    : TAccountList(parent, u"Role", 1024, database,
                   {u"Role already exists.", u"Role not found.", u"Invalid role.", u"Role is fixed."}) {}

TRole* TRoleList::CreateRole(THttpCommandStrings& output, const TString& name, const TAccountSettings& settings) {
    if (!CheckAccountName(output, name)) return nullptr;
    auto role = std::make_unique<TRole>();
    role->SetName(name);
    role->SetWorksheet(settings.Worksheet.value_or(TString()));
    SetAccountFlags(*role, MergeAccountFlags({}, settings));
    return &static_cast<TRole&>(InsertIdentifier(std::move(role)));
}

TRole* TRoleList::CopyRole(THttpCommandStrings& output, TStringView sourceName, const TString& copyName) {
    auto* source = static_cast<TRole*>(FindAccount(output, sourceName, u"Role not found."));
    if (!source || !CheckAccountName(output, copyName)) return nullptr;
    auto owned = std::make_unique<TRole>();
    owned->SetName(copyName);
    // Inserted before the permissions are copied, because a permission list places an entry by the
    // number of its role.
    TRole& copy = static_cast<TRole&>(InsertIdentifier(std::move(owned)));
    copy.Options() = source->Options();
    // The options are copied whole, so a fixed source would pass this one on, and SaveFile leaves
    // fixed roles out.
    copy.Options().Exclude(TIdentifierOption::ioFixed);
    copy.SetWorksheet(source->Worksheet());
    for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->CopyRole(*source, copy);
    return &copy;
}

TRole* TRoleList::EditRole(THttpCommandStrings& output, TStringView name, const TAccountSettings& settings) {
    auto* role = static_cast<TRole*>(EditableAccount(output, name));
    if (!role) return nullptr;
    const bool wasAdmin = role->IsAdmin();
    const TAccountFlags flags = MergeAccountFlags({wasAdmin, role->IsDesigner(), role->IsImport()}, settings);
    // Entries go only on the step from non-admin to admin, and before the flag is set:
    // SetPermission skips admin roles, so it could not remove what stayed behind.
    if (!wasAdmin && flags.Admin)
        for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteAdminRole(*role);
    {
        // Held exclusively so that a thread holding this mutex shared never meets a half-changed
        // set of flags.
        std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
        SetAccountFlags(*role, flags);
    }
    // A worksheet left out keeps the old one; an empty one that is given clears it.
    if (settings.Worksheet) role->SetWorksheet(*settings.Worksheet);
    return role;
}

int32_t TRoleList::DeleteRoles(const TIdentifierArray& identifiers) {
    TRoleArray roles;
    for (TIdentifier* identifier : identifiers) roles.push_back(static_cast<TRole*>(identifier));
    // Permission entries hold plain pointers to the roles and are found by role number, so all
    // references go while the roles are still in the list, and retiring comes last.
    for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteRole(roles);
    FDatabase.Users().DeleteRole(roles);
    FDatabase.FilePermissions().DeleteRole(roles);
    return RetireIdentifiers(identifiers);
}

bool TRoleList::LoadFile(THttpCommandStrings& output) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Roles", u"tdat");
    bool loaded = LoadObjectFile(output, path, nullptr, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section != u"Roles") return false;
        int32_t count;
        if (!reader.ReadInteger(count)) return false;
        // The read itself succeeded here, so the reader has to be told of the failure.
        if (count < 0) {
            reader.Fail(u"Invalid property value");
            return false;
        }
        Init(0);
        for (int32_t i = 0; i < count; ++i) {
            auto role = std::make_unique<TRole>();
            int32_t number;
            if (!reader.ReadInteger(number)) return false;
            role->SetNumber(number);
            const bool read = ReadAccountLines(reader, [&](const TString& key, const TString& value) {
                if (key == u"Role") role->SetName(value);
                if (key == u"Worksheet") role->SetWorksheet(value);
                ReadAccountFlag(*role, key, value);
            });
            // Duplicates are judged after their lines are read, so skipping one leaves the reader
            // at the next role's number.
            if (!read) return false;
            // A damaged file must not put two roles under one number or name.
            if (FindIdentifier(number) || FindNameHashIdentifier(role->Name())) continue;
            AddIdentifier(std::move(role));
        }
        Sort();
        SortNames();
        return true;
    });
    return loaded;
}

bool TRoleList::SaveFile(THttpCommandStrings& output) {
    // Written under another extension than LoadFile reads, so a failed save leaves the loadable
    // file alone.
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Roles", u"temp");
    return SaveObjectFile(output, path, nullptr, [&](TFileWriter& writer) {
        writer.WriteString(u"Roles");
        // Must match the loop, which skips fixed roles: with 4 roles, 1 of them fixed, this is 3.
        writer.WriteInteger(static_cast<int32_t>(UnfixedCount()));
        for (size_t i = 0; i < Count(); ++i) {
            const TRole& role = Role(i);
            if (role.IsFixed()) continue;
            writer.WriteInteger(role.Number());
            writer.WriteInteger(int32_t(5));
            writer.WriteString(u"Role=" + role.Name());
            WriteAccountFlags(writer, role);
            writer.WriteString(u"Worksheet=" + role.Worksheet());
        }
    });
}

}  // namespace molvex

#include "security/RoleList.h"

#include <exception>
#include <mutex>

#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UserList.h"

namespace molvex {

TRoleList::TRoleList(TIdentifier* parent, TSecurityDatabase& database)
    : TAccountList(parent, u"Role", 1024, database,
                   {u"Role already exists.", u"Role not found.", u"Invalid role.", u"Role is fixed."}) {}

void TRoleList::CreateRole(TDataCommand& command) {
    command.Guarded(u"4373BC61-E8EA-4318-84F5-765E0C52544B", [&] {
        const TString name = command.Text(u"Role");
        const TAccountSettings settings = ReadAccountSettings(command);
        if (!CheckAccountName(command.Output(), name)) return;
        auto role = std::make_unique<TRole>();
        role->SetName(name);
        role->SetWorksheet(settings.Worksheet.value_or(TString()));
        SetAccountFlags(*role, MergeAccountFlags({}, settings));
        static_cast<TRole&>(InsertIdentifier(std::move(role))).ShowRole(command);
    });
}

void TRoleList::CopyRole(TDataCommand& command) {
    command.Guarded(u"64B33F3C-18E1-485D-8446-616A3E9D08CB", [&] {
        const TString sourceName = command.Text(u"Role");
        const TString copyName = command.Text(u"Copy");
        auto* source = static_cast<TRole*>(FindAccount(command.Output(), sourceName, u"Role not found."));
        if (!source || !CheckAccountName(command.Output(), copyName)) return;
        auto owned = std::make_unique<TRole>();
        owned->SetName(copyName);
        TRole& copy = static_cast<TRole&>(InsertIdentifier(std::move(owned)));
        copy.Options() = source->Options();
        copy.Options().Exclude(TIdentifierOption::ioFixed);
        copy.SetWorksheet(source->Worksheet());
        for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->CopyRole(*source, copy);
        copy.ShowRole(command);
    });
}

void TRoleList::EditRole(TDataCommand& command) {
    command.Guarded(u"DB47C96C-A8B7-4D66-9A18-60E353DD8C37", [&] {
        auto* role = static_cast<TRole*>(EditableAccount(command.Output(), command.Text(u"Role")));
        if (!role) return;
        const TAccountSettings settings = ReadAccountSettings(command);
        const bool wasAdmin = role->IsAdmin();
        const TAccountFlags flags = MergeAccountFlags({wasAdmin, role->IsDesigner(), role->IsImport()}, settings);
        if (!wasAdmin && flags.Admin)
            for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteAdminRole(*role);
        {
            std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
            SetAccountFlags(*role, flags);
        }
        if (settings.Worksheet) role->SetWorksheet(*settings.Worksheet);
        role->ShowRole(command);
    });
}

void TRoleList::DeleteRole(TDataCommand& command) {
    command.Guarded(u"F513DE53-E742-4046-89C5-C86EEC0479FD", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, true, identifiers)) return;
        TRoleArray roles;
        for (TIdentifier* identifier : identifiers) roles.push_back(static_cast<TRole*>(identifier));
        for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteRole(roles);
        FDatabase.Users().DeleteRole(roles);
        FDatabase.FilePermissions().DeleteRole(roles);
        RetireAccounts(command, identifiers);
    });
}

void TRoleList::ShowRole(TDataCommand& command) {
    ShowObject(command, u"6E929D01-D8CD-40AE-9AB6-FC6960A7B89B",
               [&](TIdentifier& role) { static_cast<TRole&>(role).ShowRole(command); });
}

void TRoleList::ShowRoles(TDataCommand& command) {
    ShowObjects(command, u"CFA81014-08B4-45CE-97F9-5C7384BD575C",
                [&](TIdentifier& role) { static_cast<TRole&>(role).WriteRecord(command); });
}

bool TRoleList::LoadFile(THttpCommandStrings& output) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Roles", u"tdat");
    bool loaded = LoadObjectFile(output, path, nullptr, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section != u"Roles") return false;
        int32_t count;
        if (!reader.ReadInteger(count)) return false;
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
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Roles", u"temp");
    return SaveObjectFile(output, path, nullptr, [&](TFileWriter& writer) {
        writer.WriteString(u"Roles");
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

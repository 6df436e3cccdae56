#include "security/RoleList.h"

#include <exception>
#include <mutex>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UserList.h"

namespace molvex {

namespace {

using IO = TIdentifierOption;

bool Flag(const TDataCommand& command, TStringView name) { return command.Input().ValueByName(name) == u"TRUE"; }

void SetFlags(TRole& role, bool admin, bool designer, bool import) {
    auto set = [&](IO option, bool on) {
        if (on)
            role.Options().Include(option);
        else
            role.Options().Exclude(option);
    };
    set(IO::ioAdmin, admin);
    set(IO::ioDesigner, designer);
    set(IO::ioImport, import);
}

}  // namespace

TRoleList::TRoleList(TIdentifier* parent, TSecurityDatabase& database)
    : TIdentifierList(parent, u"Role", 1024), FDatabase(database) {}

void TRoleList::CreateRole(TDataCommand& command) {
    command.Guarded(u"4373BC61-E8EA-4318-84F5-765E0C52544B", [&] {
        const TString name = command.Input().ValueByName(u"ROLE");
        const bool admin = Flag(command, u"ADMIN");
        const bool designer = admin || Flag(command, u"DESIGNER");
        const bool import = admin || Flag(command, u"IMPORT");
        if (CheckNameError(command, u"Role", name)) return;
        if (FindRole(name)) {
            command.Output().Error(u"Role already exists.");
            command.Output().Value(u"Role", name);
            return;
        }
        auto role = std::make_unique<TRole>();
        role->SetName(name);
        role->SetWorksheet(command.Input().ValueByName(u"WORKSHEET"));
        SetFlags(*role, admin, designer, import);
        static_cast<TRole&>(InsertIdentifier(std::move(role))).ShowRole(command);
    });
}

void TRoleList::CopyRole(TDataCommand& command) {
    command.Guarded(u"64B33F3C-18E1-485D-8446-616A3E9D08CB", [&] {
        const TString sourceName = command.Input().ValueByName(u"ROLE");
        const TString copyName = command.Input().ValueByName(u"COPY");
        TRole* source = FindRole(sourceName);
        if (!source) {
            command.Output().Error(u"Role not found.");
            command.Output().Value(u"Role", sourceName);
            return;
        }
        if (CheckNameError(command, u"Role", copyName)) return;
        if (FindRole(copyName)) {
            command.Output().Error(u"Role already exists.");
            command.Output().Value(u"Role", copyName);
            return;
        }
        auto owned = std::make_unique<TRole>();
        owned->SetName(copyName);
        TRole& copy = static_cast<TRole&>(InsertIdentifier(std::move(owned)));
        copy.Options() = source->Options();
        copy.Options().Exclude(IO::ioFixed);
        copy.SetWorksheet(source->Worksheet());
        for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->CopyRole(*source, copy);
        copy.ShowRole(command);
    });
}

void TRoleList::EditRole(TDataCommand& command) {
    command.Guarded(u"DB47C96C-A8B7-4D66-9A18-60E353DD8C37", [&] {
        const TString name = command.Input().ValueByName(u"ROLE");
        TRole* role = FindRole(name);
        if (!role) {
            command.Output().Error(u"Invalid role.");
            command.Output().Value(u"Role", name);
            return;
        }
        if (role->IsFixed()) {
            command.Output().Error(u"Role is fixed.");
            command.Output().Value(u"Role", name);
            return;
        }
        const bool wasAdmin = role->IsAdmin();
        bool admin = wasAdmin, designer = role->IsDesigner(), import = role->IsImport();
        TString worksheet = role->Worksheet();
        const THttpCommandStrings& input = command.Input();
        for (size_t i = 1; i < input.Count(); ++i) {
            const TString key = THttpCommandStrings::NameOf(input[i]);
            const TString value = StrValuePart(input[i]);
            if (key == u"ADMIN") admin = value == u"TRUE";
            if (key == u"DESIGNER") designer = value == u"TRUE";
            if (key == u"IMPORT") import = value == u"TRUE";
            if (key == u"WORKSHEET") worksheet = value;
        }
        if (admin) designer = import = true;
        if (!wasAdmin && admin)
            for (TPermissionHolders* holders : FDatabase.PermissionHolders()) holders->DeleteAdminRole(*role);
        {
            std::unique_lock<std::shared_mutex> rights(CommandRightsMutex());
            SetFlags(*role, admin, designer, import);
        }
        role->SetWorksheet(worksheet);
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
        command.Statistic().Value(u"Records", RetireIdentifiers(identifiers));
        command.Output().Ok();
    });
}

void TRoleList::ShowRole(TDataCommand& command) {
    command.Guarded(u"6E929D01-D8CD-40AE-9AB6-FC6960A7B89B", [&] {
        TIdentifier* role;
        if (ParseIdentifier(command, false, role)) static_cast<TRole*>(role)->ShowRole(command);
    });
}

void TRoleList::ShowRoles(TDataCommand& command) {
    command.Guarded(u"CFA81014-08B4-45CE-97F9-5C7384BD575C", [&] {
        ShowListing(command, [&](TIdentifier& role) { static_cast<TRole&>(role).WriteRecord(command); });
    });
}

bool TRoleList::LoadFile(TDataCommand& command) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Roles", u"tdat");
    bool loaded = LoadObjectFile(command, path, nullptr, [&](TFileReader& reader, int32_t, const TString& section) {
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
            int32_t number, lines;
            if (!reader.ReadInteger(number) || !reader.ReadInteger(lines)) return false;
            role->SetNumber(number);
            for (int32_t k = 0; k < lines; ++k) {
                TString line;
                if (!reader.ReadString(line)) return false;
                const size_t eq = line.find(u'=');
                const TString key = line.substr(0, eq);
                const TString value = eq == TString::npos ? TString() : line.substr(eq + 1);
                if (key == u"Role") role->SetName(value);
                if (key == u"Worksheet") role->SetWorksheet(value);
                if (key == u"Admin" && StrToBoolean(value)) role->Options().Include(IO::ioAdmin);
                if (key == u"Designer" && StrToBoolean(value)) role->Options().Include(IO::ioDesigner);
                if (key == u"Import" && StrToBoolean(value)) role->Options().Include(IO::ioImport);
            }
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

bool TRoleList::SaveFile(TDataCommand& command) {
    const TString path = ListFileName(FDatabase.DatabaseDirectory() + u"/Roles", u"temp");
    return SaveObjectFile(command, path, nullptr, [&](TFileWriter& writer) {
        writer.WriteString(u"Roles");
        writer.WriteInteger(static_cast<int32_t>(UnfixedCount()));
        for (size_t i = 0; i < Count(); ++i) {
            const TRole& role = Role(i);
            if (role.IsFixed()) continue;
            writer.WriteInteger(role.Number());
            writer.WriteInteger(int32_t(5));
            writer.WriteString(u"Role=" + role.Name());
            writer.WriteString(u"Admin=" + StrBool(role.Options().Contains(IO::ioAdmin)));
            writer.WriteString(u"Designer=" + StrBool(role.Options().Contains(IO::ioDesigner)));
            writer.WriteString(u"Import=" + StrBool(role.Options().Contains(IO::ioImport)));
            writer.WriteString(u"Worksheet=" + role.Worksheet());
        }
    });
}

}  // namespace molvex

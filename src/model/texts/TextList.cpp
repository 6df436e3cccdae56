#include "model/texts/TextList.h"

#include <functional>
#include <string_view>
#include <vector>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParallel.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ModelDatabase.h"
#include "security/ObjectPermissionCommands.h"
#include "security/RoleList.h"
#include "security/User.h"
#include "security/UserList.h"
#include "security/UtilPermission.h"

namespace molvex {

TTextList::TTextList(TIdentifier* parent, TModelDatabase& database)
    : TTypedIdentifierList<TText>(parent, u"Text", 1024), FDatabase(database) {}

TText* TTextList::FindText(TDataCommand& command) const {
    TIdentifier* identifier = nullptr;
    if (!ParseIdentifier(command, false, identifier)) return nullptr;
    return &Of(*identifier);
}

// ---- Texts ---------------------------------------------------------------------------------

TText* TTextList::CreateText(TDataCommand& command) {
    TText* created = nullptr;
    command.Guarded(u"BB907720-525D-48BD-8E52-5787901AC8E9", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        auto text = std::make_unique<TText>(FDatabase);
        text->SetName(name);
        text->SetCaptions(captions);
        created = &Insert(std::move(text));
        created->ShowText(command);
    });
    return created;
}

void TTextList::CopyText(TDataCommand& command) {
    command.Guarded(u"9DCEEF8D-8EEB-4CBA-A7FE-932D35BCBECB", [&] {
        TIdentifier* identifier = nullptr;
        const TString copy = StrTrim(command.Text(u"Copy"));
        if (!ParseCopy(command.Output(), TStringView(StrTrim(KeyValue(command))), copy, identifier)) return;
        auto text = std::make_unique<TText>(FDatabase);
        text->SetName(copy);
        text->Assign(Of(*identifier));
        Insert(std::move(text)).ShowText(command);
    });
}

void TTextList::EditText(TDataCommand& command) {
    command.Guarded(u"EB53F43F-E47F-4524-9F98-20C6E1AB5421", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier = nullptr;
        if (!ParseEdit(command, name, captions, identifier)) return;
        TText& text = Of(*identifier);
        text.SetName(name);
        text.SetCaptions(captions);
        text.ShowText(command);
    });
}

void TTextList::DeleteText(TDataCommand& command) {
    command.Guarded(u"940C2639-5AAA-4B79-A616-343C46A872EB", [&] {
        TIdentifierArray texts;
        if (!ParseIdentifiers(command, true, texts)) return;
        const int deleted = DeleteIdentifiers(texts);
        command.Statistic().Value(u"Records", static_cast<int32_t>(deleted));
        command.Output().Ok();
    });
}

void TTextList::ShowText(TDataCommand& command) const {
    command.Guarded(u"EF017F53-CD0E-4C37-AA7F-9BC1C4B57F9C", [&] {
        if (const TText* text = FindText(command)) text->ShowText(command);
    });
}

void TTextList::ShowTexts(TDataCommand& command) const {
    ShowObjects(command, u"06086A88-3AAC-4B12-87DE-91D7A55A9992",
                [&](TIdentifier& text) { Of(text).WriteRecord(command); });
}

void TTextList::GetText(TDataCommand& command) const {
    command.Guarded(u"80551EB8-B486-4F1D-BA9C-E5E6BE5C4C18", [&] {
        const TText* text = FindText(command);
        if (text && text->CheckRead(command)) text->GetText(command);
    });
}

void TTextList::SetText(TDataCommand& command) {
    command.Guarded(u"7D78232E-1BD2-4E64-A9A5-B59BE82FB571", [&] {
        TText* text = FindText(command);
        if (text && text->CheckWrite(command)) text->SetText(command);
    });
}

// ---- Permissions ---------------------------------------------------------------------------

namespace {}  // namespace

void TTextList::SetTextRolePermission(TDataCommand& command) {
    command.Guarded(u"0D3E43B9-7E35-4597-8716-B711C594678D", [&] {
        SetObjectPermission<TRole>(*this, command, FDatabase.Roles(), ParsePermissionParameter,
                                   [](TText& text, const std::vector<TRole*>& roles, TPermission permission) {
                                       text.RolePermissions().SetPermission(roles, permission);
                                   });
    });
}

void TTextList::SetTextUserPermission(TDataCommand& command) {
    command.Guarded(u"DAA9060C-AFE0-45A7-9386-574A41F66AD9", [&] {
        SetObjectPermission<TUser>(*this, command, FDatabase.Users(), ParsePermissionParameter,
                                   [](TText& text, const std::vector<TUser*>& users, TPermission permission) {
                                       text.UserPermissions().SetPermission(users, permission);
                                   });
    });
}

void TTextList::ShowTextRolePermissions(TDataCommand& command) const {
    command.Guarded(u"F9CB10ED-FE2A-4464-9CF1-EAC68D133B8A", [&] {
        ShowObjectPermissions<TRole>(*this, command, FDatabase.Roles(), [&](const TText& text, const TRole& role) {
            command.WriteString(text.RolePermissions().PermissionReadWriteName(&role));
        });
    });
}

// A user's own entry, not merged with the role's.
void TTextList::ShowTextUserPermissions(TDataCommand& command) const {
    command.Guarded(u"2D125D34-CA09-43DA-A6B8-B006CCB15405", [&] {
        ShowObjectPermissions<TUser>(*this, command, FDatabase.Users(), [&](const TText& text, const TUser& user) {
            command.WriteString(text.UserPermissions().PermissionReadWriteName(user));
        });
    });
}

// ---- TPermissionHolders --------------------------------------------------------------------

void TTextList::CopyUser(TUser& user, TUser& copy) {
    for (size_t i = 0; i < Count(); ++i) Text(i).UserPermissions().CopyUser(user, copy);
}

void TTextList::DeleteUser(const TUserArray& users) {
    for (size_t i = 0; i < Count(); ++i) Text(i).UserPermissions().DeleteUser(users);
}

void TTextList::CopyRole(TRole& role, TRole& copy) {
    for (size_t i = 0; i < Count(); ++i) Text(i).RolePermissions().CopyRole(role, copy);
}

void TTextList::DeleteRole(const TRoleArray& roles) {
    for (size_t i = 0; i < Count(); ++i) Text(i).RolePermissions().DeleteRole(roles);
}

// ---- Files ---------------------------------------------------------------------------------

bool TTextList::LoadFile(THttpCommandStrings& output) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Texts";
    if (!LoadListFile(output, ListFileName(folder, u"tdat"), u"Texts",
                      [&] { return std::make_unique<TText>(FDatabase); }))
        return false;
    return ForEachIndexReported(
        output, Count(), CommandHost().Parallel(),
        [&](size_t index, THttpCommandStrings& report) { return Text(index).LoadFile(report); });
}

bool TTextList::SaveFile(THttpCommandStrings& output) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Texts";
    if (!SaveListFile(output, ListFileName(folder, u"temp"), u"Texts")) return false;
    return SaveObjectFiles(output, Count(), CommandHost().Parallel(),
                           [&](size_t index, THttpCommandStrings& report) { return Text(index).SaveFile(report); });
}

}  // namespace molvex

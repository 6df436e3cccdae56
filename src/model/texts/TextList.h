#pragma once

#include "command/IdentifierList.h"
#include "model/texts/Text.h"
#include "security/SecurityDatabase.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;

// The texts of one database: the text and text permission commands, the role and user cascades,
// and the list and object files under Texts. Its key word is "Text".
class TTextList : public TTypedIdentifierList<TText>, public TPermissionHolders {
public:
    TTextList(TIdentifier* parent, TModelDatabase& database);

    TText& Text(size_t index) const { return At(index); }

    // ---- Texts ---------------------------------------------------------------------------------
    TText* CreateText(TDataCommand& command);
    void CopyText(TDataCommand& command);
    void EditText(TDataCommand& command);
    void DeleteText(TDataCommand& command);
    // Neither the show commands nor the edits need a permission on the text; its lines do.
    void ShowText(TDataCommand& command) const;
    void ShowTexts(TDataCommand& command) const;
    void GetText(TDataCommand& command) const;
    void SetText(TDataCommand& command);

    // ---- Permissions ---------------------------------------------------------------------------
    void SetTextRolePermission(TDataCommand& command);
    void SetTextUserPermission(TDataCommand& command);
    void ShowTextRolePermissions(TDataCommand& command) const;
    void ShowTextUserPermissions(TDataCommand& command) const;

    // ---- TPermissionHolders --------------------------------------------------------------------
    void CopyUser(TUser& user, TUser& copy) override;
    void DeleteUser(const TUserArray& users) override;
    void CopyRole(TRole& role, TRole& copy) override;
    void DeleteRole(const TRoleArray& roles) override;

    // ---- Files ---------------------------------------------------------------------------------
    // Texts/List.tdat, then each text's file, in parallel when the server says so.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);

private:
    // The text TEXT names, or nullptr with "Not found." and Text=<value>.
    TText* FindText(TDataCommand& command) const;

    TModelDatabase& FDatabase;
};

}  // namespace molvex

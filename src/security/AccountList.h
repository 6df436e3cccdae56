#pragma once

#include <functional>
#include <optional>

#include "command/IdentifierList.h"

namespace molvex {

class TFileReader;
class TFileWriter;
class TSecurityDatabase;

// The settings that users and roles both carry, as a create or an edit gives them: a setting that
// is not given stays as the account has it, and a new account has none of the flags.
struct TAccountSettings {
    std::optional<bool> Admin = {};
    std::optional<bool> Designer = {};
    std::optional<bool> Import = {};
    std::optional<TString> Worksheet = {};
};

// An account's admin, designer and import flags.
struct TAccountFlags {
    bool Admin = false;
    bool Designer = false;
    bool Import = false;
};

// The flags after a create or an edit: a given flag replaces the current one, and an admin is a
// designer and an importer as well.
TAccountFlags MergeAccountFlags(TAccountFlags current, const TAccountSettings& settings);

// The refusals of one kind of account, as the system words them.
struct TAccountTexts {
    const char16_t* Exists;
    const char16_t* NotFound;
    const char16_t* Invalid;
    const char16_t* Fixed;
};

// What the user list and the role list share: the checks of their creates, copies and edits, the
// flags every account carries, the retirement of deleted accounts, and the lines of their files.
class TAccountList : public TIdentifierList {
public:
    TAccountList(TIdentifier* parent, TString key, int32_t hashSize, TSecurityDatabase& database,
                 const TAccountTexts& texts);

protected:
    // A name a new or copied account may take; otherwise the name's error, or Exists with the name.
    bool CheckAccountName(THttpCommandStrings& output, TStringView name) const;
    // The account of that name; otherwise the message with the name.
    TIdentifier* FindAccount(THttpCommandStrings& output, TStringView name, const char16_t* message) const;
    // The account of that name that an edit may change; otherwise Invalid or Fixed with the name.
    TIdentifier* EditableAccount(THttpCommandStrings& output, TStringView name) const;
    // Sets or clears one of the account's options.
    static void SetAccountOption(TIdentifier& account, TIdentifierOption option, bool on);
    // The account's own flags. The rights check reads them without the database's lock, so the
    // caller holds the rights' lock once the account is in the list.
    static void SetAccountFlags(TIdentifier& account, TAccountFlags flags);

    // One account's "Key=value" lines of the list file, each handed to set.
    static bool ReadAccountLines(TFileReader& reader, const std::function<void(const TString&, const TString&)>& set);
    // A flag line of the list file sets that flag.
    static void ReadAccountFlag(TIdentifier& account, const TString& key, const TString& value);
    // The Admin, Designer and Import lines, in this order.
    static void WriteAccountFlags(TFileWriter& writer, const TIdentifier& account);

    TSecurityDatabase& FDatabase;

private:
    TAccountTexts FTexts;
};

}  // namespace molvex

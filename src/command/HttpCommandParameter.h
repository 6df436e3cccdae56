#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// One declared parameter of a command: its long and short name, value kind and treatment, and
// the texts the API documents show.
class THttpCommandParameter {
public:
    THttpCommandParameter() = default;

    const TString& Name() const { return FName; }
    const TString& ShortName() const { return FShortName; }
    // The names as a line's key gives them (StrKeyName): upper-case letters and digits.
    const TString& Key() const { return FKey; }
    const TString& ShortKey() const { return FShortKey; }
    THttpCommandParameterKind Kind() const { return FKind; }
    // Number kinds are trimmed and upper-cased, strings trimmed; properties are only ever added.
    void SetKind(THttpCommandParameterKind kind);
    THttpCommandParameterPropertySet Properties() const { return FProperties; }
    const char16_t* Default() const { return FDefault; }
    const TStringList* AllowedArray() const { return FAllowedArray; }
    const char16_t* Description() const { return FDescription; }
    const char16_t* VersionInfo() const { return FVersionInfo; }
    bool Found() const { return FFound; }
    void SetFound(bool found) { FFound = found; }

    int AllowedCount() const;
    TString AllowedList() const;
    TString Allowed(int index) const;

    // Checks one normalised input line in place: on success the line becomes KEY=value with the
    // value treated as declared; on failure the line stays and error holds the message.
    bool CheckParameter(TString& text, TString& error) const;
    // The same for a line that stays as it is: changed tells whether checked holds the line to use.
    bool CheckLine(TStringView line, TString& checked, bool& changed, TString& error) const;

private:
    friend class TDataCommand;
    TString FName;
    TString FShortName;
    TString FKey;
    TString FShortKey;
    THttpCommandParameterKind FKind = THttpCommandParameterKind::pkString;
    THttpCommandParameterPropertySet FProperties;
    const char16_t* FDefault = nullptr;
    const TStringList* FAllowedArray = nullptr;
    const char16_t* FDescription = nullptr;
    const char16_t* FVersionInfo = nullptr;
    bool FFound = false;
};

using THttpCommandParameterArray = std::vector<THttpCommandParameter*>;

// The declared parameters in declaration order, found by their exact names.
class THttpCommandParameterList {
public:
    THttpCommandParameterList();
    size_t Count() const { return FItems.size(); }
    THttpCommandParameter& operator[](size_t index) const { return *FItems[index]; }
    // A second parameter of the same exact name is a programming error.
    THttpCommandParameter& AddParameter(std::unique_ptr<THttpCommandParameter> parameter);
    THttpCommandParameter* FindParameter(const TString& name) const;
    // The index of the parameter whose name or short name has the name's key (StrUpperAlnum); -1
    // when none. The key is compared as the name is read, never built: operations look their
    // parameters up by name dozens of times a call.
    int IndexOfName(TStringView name) const;
    // Which declarations these are: a list that grows is another. Readers that resolve their names
    // once keep what they resolved under this.
    uint64_t Id() const { return FId; }

private:
    int FindName(TStringView name) const;

    // Which list this is, for the lookups each thread remembers; a list that grows is another.
    uint64_t FId;
    std::vector<std::unique_ptr<THttpCommandParameter>> FItems;
    std::map<TString, THttpCommandParameter*> FList;
    // The hashes of the keys in index order, then those of the short keys: a lookup compares
    // numbers and reads a key's letters only where the numbers agree.
    std::vector<uint64_t> FKeyHashes;
    std::vector<uint64_t> FShortKeyHashes;
    // One bit per hash of a key or short key: most names looked up are declared by another
    // command, and most of them end here.
    uint64_t FHashBits = 0;
};

// The process-wide table of short parameter names.
void LoadParameterAliases();
// The short name of a long parameter name (ignoring case and surrounding blanks); "" when none.
TString ParameterShortName(TStringView longName);

}  // namespace molvex

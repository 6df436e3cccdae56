#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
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
    friend class THttpCommandParameterList;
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
};

using THttpCommandParameterArray = std::vector<const THttpCommandParameter*>;

// The declared parameters in declaration order, found by their exact names. The parameters are
// only read once declared, so a list may share another's: a command class declares its
// parameters once, and each request's command object refers to them instead of building a
// hundred of them anew. A list that shares and then declares one more makes its own copy first.
class THttpCommandParameterList {
public:
    THttpCommandParameterList() = default;
    THttpCommandParameterList(THttpCommandParameterList&& other) noexcept;
    THttpCommandParameterList& operator=(THttpCommandParameterList&& other) noexcept;
    ~THttpCommandParameterList();

    size_t Count() const { return FTable ? FTable->Items.size() : 0; }
    const THttpCommandParameter& operator[](size_t index) const { return *FTable->Items[index]; }
    // A second parameter of the same exact name is a programming error.
    const THttpCommandParameter& AddParameter(std::unique_ptr<THttpCommandParameter> parameter);
    // The name's keys and short name made as the declaration gives them.
    const THttpCommandParameter& AddParameter(const TString& name, THttpCommandParameterKind kind,
                                              THttpCommandParameterPropertySet properties,
                                              const char16_t* defaultValue, const TStringList* allowedArray,
                                              const char16_t* description, const char16_t* versionInfo);
    // Refers to the other list's parameters, dropping its own. The other list must outlive this
    // one and declare nothing more.
    void Share(const THttpCommandParameterList& other);
    bool Shares(const THttpCommandParameterList& other) const { return FTable && FTable == other.FTable; }
    const THttpCommandParameter* FindParameter(const TString& name) const;
    // The index of the parameter whose name or short name has the name's key (StrUpperAlnum); -1
    // when none. The key is compared as the name is read, never built: operations look their
    // parameters up by name dozens of times a call.
    int IndexOfName(TStringView name) const;
    // IndexOfName of each of the names, in their order. A thread remembers the last sets it
    // asked for, as the walks over a command's parameters ask for the same set call after call;
    // the answer is valid until the thread's next call.
    std::span<const int> IndexesOfNames(std::span<const TStringView> names) const;
    // Which declarations these are: a list that grows is another. Readers that resolve their names
    // once keep what they resolved under this.
    uint64_t Id() const { return FTable ? FTable->Id : 0; }

private:
    struct TTable {
        // Which parameters these are, for the lookups each thread remembers; a table that grows
        // is another.
        uint64_t Id = 0;
        std::vector<std::unique_ptr<THttpCommandParameter>> Items;
        std::map<TString, const THttpCommandParameter*> Names;
        // The hashes of the keys in index order, then those of the short keys: a lookup compares
        // numbers and reads a key's letters only where the numbers agree.
        std::vector<uint64_t> KeyHashes;
        std::vector<uint64_t> ShortKeyHashes;
        // One bit per hash of a key or short key: most names looked up are declared by another
        // command, and most of them end here.
        uint64_t HashBits = 0;
    };
    int FindName(TStringView name) const;
    // The table this list may change: its own, copied from the shared one where it shares.
    TTable& OwnTable();

    // What the lookups read: the own table or the shared one.
    const TTable* FTable = nullptr;
    std::unique_ptr<TTable> FOwnTable;
};

// The process-wide table of short parameter names.
void LoadParameterAliases();
// The short name of a long parameter name (ignoring case and surrounding blanks); "" when none.
TString ParameterShortName(TStringView longName);

}  // namespace molvex

/*
 * Normalises a command's input lines against its declared parameters and finds those parameters by
 * name. AddParameter fills a table with the parameters, their exact names and the hashes of their
 * keys; CheckLine turns a line into KEY=value as the parameter's kind and properties ask. A name
 * lookup tries the calling thread's remembered answers first and falls back to FindName, which
 * filters by one bit, then by hash, then by letters. Several lists may point at one table, so its
 * id ties remembered answers to its content and is renewed with every added parameter.
 */
#include "command/HttpCommandParameter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

using PP = THttpCommandParameterProperty;
using PK = THttpCommandParameterKind;

// Properties from an earlier kind or from the declaration stay set: going from pkInteger to pkText
// still trims and upper-cases. Text gets no treatment of its own, so its blanks survive unless a
// property says otherwise.
void THttpCommandParameter::SetKind(THttpCommandParameterKind kind) {
    FKind = kind;
    switch (kind) {
        case PK::pkBoolean:
        case PK::pkInt64:
        case PK::pkInteger:
        case PK::pkDouble:
            FProperties.Include(PP::ppTrim).Include(PP::ppUpper);
            break;
        case PK::pkString:
            FProperties.Include(PP::ppTrim);
            break;
        case PK::pkText:
            break;
    }
}

int THttpCommandParameter::AllowedCount() const { return FAllowedArray ? static_cast<int>(FAllowedArray->size()) : 0; }

TString THttpCommandParameter::AllowedList() const {
    return FAllowedArray ? StrJoin(*FAllowedArray, u",", false, false, false) : TString();
}

// An index out of range gives an empty string; without an allowed array the count is 0, so every
// index ends there and the null pointer is not read.
TString THttpCommandParameter::Allowed(int index) const {
    if (index < 0 || index >= AllowedCount()) return TString();
    return (*FAllowedArray)[static_cast<size_t>(index)];
}

namespace {

bool IsInt64Text(TStringView text) {
    // A plain decimal with an optional sign; Run converts it again.
    size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    // Refuses an empty text and a lone sign, and so makes the read of text[0] below valid.
    if (i == text.size()) return false;
    const bool negative = text[0] == u'-';
    // The negative range reaches one further than the positive one, so the smallest int64 passes
    // with its sign and fails without it.
    uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        unsigned d = text[i] - u'0';
        // Tests before multiplying, so v cannot overflow. With v = 922337203685477580 and no minus
        // sign, digit 7 gives a bound of 922337203685477580 and passes; digit 8 gives
        // 922337203685477579 and is refused.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    return true;
}

// Blanks and control characters, as the run time's Trim removes them.
TStringView TrimControl(TStringView text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    return text.substr(b, e - b);
}

// Whether upper-casing leaves the text as it is: ASCII without a small letter.
bool IsUpperAscii(TStringView text) {
    for (char16_t c : text)
        if (c >= 0x80 || (c >= u'a' && c <= u'z')) return false;
    return true;
}

}  // namespace

bool THttpCommandParameter::CheckParameter(TString& text, TString& error) const {
    TString checked;
    bool changed = false;
    // The line is a view of text itself, so the result is built in a separate string and text is
    // replaced only after the check has finished with it.
    if (!CheckLine(text, checked, changed, error)) return false;
    if (changed) text = std::move(checked);
    return true;
}

namespace {

// Equal units, compared as bytes: every line of every call is compared twice.
bool SameUnits(TStringView a, TStringView b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

}  // namespace

// For an integer parameter, "count= 5 " yields checked "COUNT=5" and changed true, while "COUNT=5"
// yields changed false and leaves checked untouched. The key comes from the line, not from this
// parameter's name, so the caller must have matched the two.
bool THttpCommandParameter::CheckLine(TStringView line, TString& checked, bool& changed, TString& error) const {
    error.clear();
    changed = false;
    const size_t eq = line.find(u'=');
    const TStringView name = eq == TStringView::npos ? line : line.substr(0, eq);
    // A line without "=" counts as an empty value, so "count" becomes "COUNT=0" for an integer.
    const TStringView given = eq == TStringView::npos ? TStringView() : line.substr(eq + 1);
    const TString key = StrUpperAlnum(name);
    // The value is treated as a view of the line; a copy is made only where a treatment changes
    // units, and a new line only where the line is not in its form already: a request may carry a
    // million of them.
    TStringView value = given;
    TString scratch;
    if (FProperties.Contains(PP::ppBrackets)) {
        // Brackets go first, so the later steps see only the inner text. One pair is removed: "[ a
        // ]" becomes "a" and "[[a]]" becomes "[a]".
        value = StrTrimView(value);
        if (value.size() >= 2 && value.front() == u'[' && value.back() == u']')
            value = StrTrimView(value.substr(1, value.size() - 2));
    }
    if (FProperties.Contains(PP::ppFile) && value.find(u'/') != TStringView::npos) {
        scratch.assign(value);
        for (char16_t& c : scratch)
            if (c == u'/') c = u'\\';
        value = scratch;
    }
    if (FProperties.Contains(PP::ppTrim)) value = TrimControl(value);
    if (FProperties.Contains(PP::ppUpper) && !IsUpperAscii(value)) {
        // The value may already be a view of scratch after the slash step. The upper-cased text is
        // complete before scratch is replaced, and value is then pointed at the new text.
        scratch = StrUpper(value);
        value = scratch;
    }
    switch (FKind) {
        case PK::pkBoolean: {
            bool b;
            if (!StrTryBoolean(value, b)) {
                error = u"Wrong boolean parameter.";
                return false;
            }
            // Both literals live as long as the program, so the view stays valid after this block.
            value = b ? u"TRUE" : u"FALSE";
            break;
        }
        case PK::pkInt64:
            if (value.empty()) {
                value = u"0";
            } else if (!IsInt64Text(value)) {
                // Numbers are checked but keep their spelling: "+007" passes and stays "+007".
                error = u"Wrong integer parameter.";
                return false;
            }
            break;
        case PK::pkInteger:
            if (value.empty()) {
                value = u"0";
            } else if (int32_t i; !StrTryInteger(value, i)) {
                error = u"Wrong integer parameter.";
                return false;
            }
            break;
        case PK::pkDouble:
            if (value.empty()) {
                // An empty double reads as 1, unlike the integer kinds, where it reads as 0.
                value = u"1";
            } else if (double d; !StrTryNumber(value, d)) {
                error = u"Wrong double parameter.";
                return false;
            }
            break;
        case PK::pkString:
        case PK::pkText:
            break;
    }
    // A line without "=" must be rebuilt even when its name and value already match, since the
    // result has to be KEY=value.
    if (eq != TStringView::npos && SameUnits(name, key) && SameUnits(value, given)) return true;
    checked.clear();
    checked.reserve(key.size() + 1 + value.size());
    checked.append(key).append(u"=").append(value);
    changed = true;
    return true;
}

namespace {

// The name's StrUpperAlnum, one unit at a time: ASCII letters upper-cased, ASCII letters and
// digits kept, everything else dropped (0).
char16_t KeyUnit(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ? c : 0;
}

// A hash of the units of the name's key: a rotation and an exclusive or per unit, no multiplication
// in the chain, since a call looks up dozens of names.
uint64_t KeyHash(TStringView name) {
    // Dropped units do not touch the hash, so "a-b" and "AB" agree: 65 for A, then 65 shifted by 7
    // and combined with 66 gives 8386. A name without letters or digits hashes to 0.
    uint64_t hash = 0;
    for (char16_t c : name)
        if (const char16_t unit = KeyUnit(c)) hash = ((hash << 7) | (hash >> 57)) ^ unit;
    return hash;
}

// Folds the higher bits into the low six to choose one of 64 bits: 8386 folds to 67, which masks
// to bit 3.
uint64_t HashBit(uint64_t hash) { return uint64_t{1} << ((hash ^ (hash >> 6) ^ (hash >> 12)) & 63); }

// Whether the key is the name's key.
bool IsKeyOf(TStringView key, TStringView name) {
    size_t k = 0;
    for (char16_t c : name) {
        const char16_t unit = KeyUnit(c);
        if (!unit) continue;
        // The size test comes first, so a name longer than the key is never compared past the
        // key's end.
        if (k == key.size() || key[k] != unit) return false;
        ++k;
    }
    return k == key.size();
}

// The first id is 1, which leaves 0 for a list without a table. The counter is atomic because
// lists may be declared on several threads.
uint64_t NextListId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// The names a thread looked up last, by the list and where the name's units lie: an operation
// asks for the same few names of the same command call after call, mostly as literals. A slot
// answers only for the same list and the same units, so a name's memory used again for other
// units is looked up anew.
struct TNameSlot {
    uint64_t List = 0;
    const char16_t* Data = nullptr;
    TString Name;
    int Index = -1;
};
// Must stay a power of two, since NameSlot picks a slot by masking with this number less one.
constexpr size_t kNameSlots = 256;
// Each thread has its own slots, so lookups need no lock. Names that share a slot just replace
// each other.
thread_local std::array<TNameSlot, kNameSlots> tNameSlots;

size_t NameSlot(uint64_t list, const char16_t* data) {
    const uint64_t key = (reinterpret_cast<uintptr_t>(data) >> 1) ^ (list * 0x9E3779B97F4A7C15ULL);
    return static_cast<size_t>((key ^ (key >> 17) ^ (key >> 31)) & (kNameSlots - 1));
}

}  // namespace

// The table lies on the heap and keeps its address, so the copied pointer stays right. The source
// is left as an empty list.
THttpCommandParameterList::THttpCommandParameterList(THttpCommandParameterList&& other) noexcept
    : FTable(std::exchange(other.FTable, nullptr)), FOwnTable(std::move(other.FOwnTable)) {}

THttpCommandParameterList& THttpCommandParameterList::operator=(THttpCommandParameterList&& other) noexcept {
    if (this != &other) {
        FOwnTable = std::move(other.FOwnTable);
        FTable = std::exchange(other.FTable, nullptr);
    }
    return *this;
}

THttpCommandParameterList::~THttpCommandParameterList() = default;

THttpCommandParameterList::TTable& THttpCommandParameterList::OwnTable() {
    if (FOwnTable) return *FOwnTable;
    auto table = std::make_unique<TTable>();
    if (FTable) {
        table->Items.reserve(FTable->Items.size() + 1);
        for (const auto& item : FTable->Items) {
            table->Items.push_back(std::make_unique<THttpCommandParameter>(*item));
            // The names must point at the copies made here, not at the shared list's parameters,
            // which this list does not own.
            table->Names.emplace(item->Name(), table->Items.back().get());
        }
        table->KeyHashes = FTable->KeyHashes;
        table->ShortKeyHashes = FTable->ShortKeyHashes;
        table->HashBits = FTable->HashBits;
    }
    FOwnTable = std::move(table);
    FTable = FOwnTable.get();
    return *FOwnTable;
}

void THttpCommandParameterList::Share(const THttpCommandParameterList& other) {
    // Sharing with itself would otherwise free the table and then keep a pointer to it.
    if (&other == this) return;
    FOwnTable.reset();
    FTable = other.FTable;
}

const THttpCommandParameter& THttpCommandParameterList::AddParameter(std::unique_ptr<THttpCommandParameter> parameter) {
    TTable& table = OwnTable();
    // The name is registered first, so a duplicate throws before the item and hash vectors change.
    // They must grow together, because one index serves all three.
    if (!table.Names.emplace(parameter->Name(), parameter.get()).second)
        throw std::logic_error("Parameter declared twice: " + StrToUtf8(parameter->Name()));
    table.KeyHashes.push_back(KeyHash(parameter->Key()));
    table.ShortKeyHashes.push_back(KeyHash(parameter->ShortKey()));
    table.HashBits |= HashBit(table.KeyHashes.back()) | HashBit(table.ShortKeyHashes.back());
    table.Items.push_back(std::move(parameter));
    // A new id makes earlier answers stale, including a remembered -1 for the name just added.
    table.Id = NextListId();
    return *table.Items.back();
}

const THttpCommandParameter& THttpCommandParameterList::AddParameter(
    const TString& name, THttpCommandParameterKind kind, THttpCommandParameterPropertySet properties,
    const char16_t* defaultValue, const TStringList* allowedArray, const char16_t* description,
    const char16_t* versionInfo) {
    auto parameter = std::make_unique<THttpCommandParameter>();
    parameter->FName = name;
    parameter->FShortName = ParameterShortName(name);
    parameter->FKey = StrUpperAlnum(name);
    parameter->FShortKey = StrUpperAlnum(parameter->FShortName);
    parameter->FProperties = properties;
    // Comes after the declared properties are assigned, because SetKind adds to them and a later
    // assignment would wipe out its trimming and upper-casing.
    parameter->SetKind(kind);
    parameter->FDefault = defaultValue;
    parameter->FAllowedArray = allowedArray;
    parameter->FDescription = description;
    parameter->FVersionInfo = versionInfo;
    return AddParameter(std::move(parameter));
}

// Case and punctuation count here, unlike in IndexOfName.
const THttpCommandParameter* THttpCommandParameterList::FindParameter(const TString& name) const {
    if (!FTable) return nullptr;
    auto it = FTable->Names.find(name);
    return it == FTable->Names.end() ? nullptr : it->second;
}

int THttpCommandParameterList::IndexOfName(TStringView name) const {
    if (!FTable) return -1;
    TNameSlot& slot = tNameSlots[NameSlot(FTable->Id, name.data())];
    // The address alone is not proof, since a buffer may hold another name by now; the kept copy
    // of the name settles it. Misses are remembered too, as -1.
    if (slot.List == FTable->Id && slot.Data == name.data() && slot.Name == name) return slot.Index;
    const int index = FindName(name);
    slot.List = FTable->Id;
    slot.Data = name.data();
    slot.Name.assign(name);
    slot.Index = index;
    return index;
}

namespace {

// A set of names a thread looked up last, by the list and where the names' views lie; it answers
// only where every name still has the same units.
struct TNamesSlot {
    uint64_t List = 0;
    const TStringView* Data = nullptr;
    std::vector<TString> Names;
    std::vector<int> Indexes;
};
constexpr size_t kNamesSlots = 16;
thread_local std::array<TNamesSlot, kNamesSlots> tNamesSlots;

}  // namespace

std::span<const int> THttpCommandParameterList::IndexesOfNames(std::span<const TStringView> names) const {
    const uint64_t list = FTable ? FTable->Id : 0;
    TNamesSlot& slot = tNamesSlots[NameSlot(list, reinterpret_cast<const char16_t*>(names.data())) % kNamesSlots];
    if (slot.List == list && slot.Data == names.data() && slot.Names.size() == names.size() &&
        std::equal(names.begin(), names.end(), slot.Names.begin(),
                   [](TStringView name, const TString& kept) { return name == kept; }))
        return slot.Indexes;
    slot.List = list;
    slot.Data = names.data();
    slot.Names.assign(names.begin(), names.end());
    slot.Indexes.clear();
    // A list without a table answers -1 for each name, so the result has as many entries as names
    // were asked.
    for (const TStringView name : names) slot.Indexes.push_back(FTable ? FindName(name) : -1);
    return slot.Indexes;
}

int THttpCommandParameterList::FindName(TStringView name) const {
    const uint64_t hash = KeyHash(name);
    // A clear bit proves that no key has this hash; a set bit may belong to another key, so the
    // search goes on.
    if (!(FTable->HashBits & HashBit(hash))) return -1;
    const auto& items = FTable->Items;
    // Full names are tried before any short name: with Database declared first and a parameter Db
    // after it, "db" finds Db, not the short form of Database.
    for (size_t index = 0; index < FTable->KeyHashes.size(); ++index)
        if (FTable->KeyHashes[index] == hash && IsKeyOf(items[index]->Key(), name)) return static_cast<int>(index);
    // The test for an empty short key matters: "--" hashes to 0 and has an empty key, so it would
    // otherwise match a parameter that has no short name.
    for (size_t index = 0; index < FTable->ShortKeyHashes.size(); ++index)
        if (FTable->ShortKeyHashes[index] == hash && !items[index]->ShortKey().empty() &&
            IsKeyOf(items[index]->ShortKey(), name))
            return static_cast<int>(index);
    return -1;
}

namespace {

const std::unordered_map<TString, TString>& AliasTable() {
    // Built once, on the first call, and only read afterwards; the language makes concurrent first
    // calls wait for it.
    static const std::unordered_map<TString, TString> table = [] {
        static constexpr std::pair<const char16_t*, const char16_t*> kAliases[] = {
            {u"AdminPassword", u"AdminPass"},
            {u"Average", u"Avg"},
            {u"Calculation", u"Calc"},
            {u"Calculations", u"Calcs"},
            {u"Command", u"Com"},
            {u"CommandGroup", u"ComGroup"},
            {u"CreateDirectory", u"CreateDir"},
            {u"Database", u"Db"},
            {u"Dimension", u"Dim"},
            {u"DimensionAttribute", u"DimAttr"},
            {u"Dimensions", u"Dims"},
            {u"DimensionString", u"DimString"},
            {u"Directory", u"Dir"},
            {u"GroupAverage", u"GroupAvg"},
            {u"Password", u"Pass"},
            {u"SubDirectories", u"SubDirs"},
            {u"Table", u"Tab"},
            {u"Tablecalculation", u"Tabcalc"},
            {u"User", u"Usr"},
            {u"Variable", u"Var"},
            {u"Variables", u"Vars"},
            {u"Worksheet", u"Sheet"},
        };
        std::unordered_map<TString, TString> t;
        for (const auto& [longName, shortName] : kAliases) t.emplace(StrUpperTrim(longName), shortName);
        return t;
    }();
    return table;
}

}  // namespace

// Calling this early moves the cost of building the table out of the first parameter declaration.
void LoadParameterAliases() { AliasTable(); }

// The whole name must match: " database " gives "Db", but "DatabaseName" gives an empty string.
TString ParameterShortName(TStringView longName) {
    const auto& table = AliasTable();
    auto it = table.find(StrUpperTrim(longName));
    return it == table.end() ? TString() : it->second;
}

}  // namespace molvex

#include "command/HttpCommandParameter.h"

#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

using PP = THttpCommandParameterProperty;
using PK = THttpCommandParameterKind;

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

TString THttpCommandParameter::Allowed(int index) const {
    if (index < 0 || index >= AllowedCount()) return TString();
    return (*FAllowedArray)[static_cast<size_t>(index)];
}

namespace {

bool IsInt64Text(TStringView text) {
    // A plain decimal with an optional sign; Run converts it again.
    size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (i == text.size()) return false;
    const bool negative = text[0] == u'-';
    uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return false;
        unsigned d = text[i] - u'0';
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    return true;
}

TString TrimControl(TStringView text) {
    // Blanks and control characters, as the run time's Trim removes them.
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    return TString(text.substr(b, e - b));
}

}  // namespace

bool THttpCommandParameter::CheckParameter(TString& text, TString& error) const {
    error.clear();
    const TString key = StrKeyName(text);
    // A text taken as given needs no new line when the line is in its form already: a request may
    // carry a million of them.
    if ((FKind == PK::pkString || FKind == PK::pkText) && !FProperties.Contains(PP::ppBrackets) &&
        !FProperties.Contains(PP::ppFile) && !FProperties.Contains(PP::ppTrim) && !FProperties.Contains(PP::ppUpper)) {
        const size_t eq = text.find(u'=');
        if (eq != key.size() || TStringView(text).substr(0, eq) != key) text = key + u"=" + StrValuePart(text);
        return true;
    }
    TString value = StrValuePart(text);
    if (FProperties.Contains(PP::ppBrackets)) value = ParseTrimBracket(value);
    if (FProperties.Contains(PP::ppFile))
        for (char16_t& c : value)
            if (c == u'/') c = u'\\';
    if (FProperties.Contains(PP::ppTrim)) value = TrimControl(value);
    if (FProperties.Contains(PP::ppUpper)) value = StrUpper(value);
    switch (FKind) {
        case PK::pkBoolean: {
            bool b;
            if (!StrTryBoolean(value, b)) {
                error = u"Wrong boolean parameter.";
                return false;
            }
            value = b ? u"TRUE" : u"FALSE";
            break;
        }
        case PK::pkInt64:
            if (value.empty()) {
                value = u"0";
            } else if (!IsInt64Text(value)) {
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
    text = key + u"=" + value;
    return true;
}

THttpCommandParameter& THttpCommandParameterList::AddParameter(std::unique_ptr<THttpCommandParameter> parameter) {
    if (!FList.emplace(parameter->Name(), parameter.get()).second)
        throw std::logic_error("Parameter declared twice: " + StrToUtf8(parameter->Name()));
    FItems.push_back(std::move(parameter));
    return *FItems.back();
}

THttpCommandParameter* THttpCommandParameterList::FindParameter(const TString& name) const {
    auto it = FList.find(name);
    return it == FList.end() ? nullptr : it->second;
}

int THttpCommandParameterList::IndexOfKey(TStringView key) const {
    for (size_t index = 0; index < FItems.size(); ++index)
        if (FItems[index]->Key() == key) return static_cast<int>(index);
    for (size_t index = 0; index < FItems.size(); ++index)
        if (!FItems[index]->ShortKey().empty() && FItems[index]->ShortKey() == key) return static_cast<int>(index);
    return -1;
}

namespace {

const std::unordered_map<TString, TString>& AliasTable() {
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

void LoadParameterAliases() { AliasTable(); }

TString ParameterShortName(TStringView longName) {
    const auto& table = AliasTable();
    auto it = table.find(StrUpperTrim(longName));
    return it == table.end() ? TString() : it->second;
}

}  // namespace molvex

/*
 * Turns the texts of command parameters into numbers, names and arrays. Lists are first split into
 * entries or comma-separated parts, then each one is checked and moved into the result. A parser
 * that fails has written its error to output and returns false at the first bad entry, with the
 * earlier ones already in the result, so a result counts only after true. ParseValues,
 * ParseCopies, ParseLookups and ParseFieldList empty their array first; the attribute parsers add
 * to what the caller passes.
 */
#include "command/UtilCommandParse.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

bool Fail(THttpCommandStrings& output, TStringView message) {
    output.Error(message);
    return false;
}

// One attribute entry made into a checked name and value: a missing value is empty, control
// characters go, and with clean the reserved characters are replaced or dropped.
bool AttributeEntry(THttpCommandStrings& output, const TStringArray& entry, bool clean, TAttribute& attribute) {
    if (entry.size() > 2) return Fail(output, u"Invalid attribute.");
    attribute.Name = StrRemoveControl(entry[0]);
    attribute.Value = entry.size() == 2 ? StrRemoveControl(entry[1]) : TString();
    // Cleaning comes before the checks, so with clean no reserved character is left to refuse. A
    // name that cleaning empties, such as "=", still fails as empty.
    if (clean) {
        attribute.Name = CheckCleanName(attribute.Name);
        attribute.Value = CheckCleanName(attribute.Value);
    }
    // The name checks return true on an error, the reverse of the parsers here, hence the negation
    // in the next return.
    if (CheckNameErrorEx(output, u"AttributeName", attribute.Name, true, true)) return false;
    return !CheckNameErrorEx(output, u"AttributeValue", attribute.Value, false, true);
}

}  // namespace

// Returns false in every case, so a parser can report and leave in one statement.
bool FailValue(THttpCommandStrings& output, TStringView message, TStringView name, TStringView value) {
    output.Error(message);
    output.Value(name, value);
    return false;
}

bool ParseBoolean(THttpCommandStrings& output, TStringView text, bool& b) {
    if (StrTryBoolean(text, b)) return true;
    return FailValue(output, u"Invalid boolean.", u"Boolean", text);
}

bool ParseNumber(THttpCommandStrings& output, TStringView text, double& d) {
    if (StrTryNumber(text, d)) return true;
    return FailValue(output, u"Invalid number.", u"Number", text);
}

bool ParseDivision(THttpCommandStrings& output, TStringView text, double& d) {
    // Set before anything can fail, so d is 1 for an empty text, for the words below and after an
    // error.
    d = 1;
    const TString t = StrUpperTrim(text);
    if (t.empty() || t == u"1" || t == u"DEFAULT" || t == u"NONE") return true;
    double value;
    if (!StrTryNumber(t, value)) return FailValue(output, u"Invalid division.", u"Division", t);
    // A zero is accepted but leaves d at 1, so the caller never gets a zero to divide by.
    if (value != 0) d = value;
    return true;
}

bool ParseDateOffset(THttpCommandStrings& output, TStringView text, int32_t& i) {
    if (StrTryInteger(text, i)) return true;
    return FailValue(output, u"Invalid date offset.", u"DateOffset", text);
}

bool ParseValues(THttpCommandStrings& output, TStringView text, TParseValueArray& values) {
    values.clear();
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (TStringArray& entry : entries) {
        // Parts after the second are accepted and not used, while ParseCopies insists on exactly
        // two. The value may be empty, the field may not.
        if (entry.size() < 2) return Fail(output, u"Invalid value.");
        if (entry[0].empty()) return Fail(output, u"Empty field.");
        values.push_back({std::move(entry[0]), std::move(entry[1])});
    }
    return true;
}

bool ParseCopies(THttpCommandStrings& output, TStringView text, TParseCopyArray& copies) {
    copies.clear();
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (TStringArray& entry : entries) {
        if (entry.size() != 2) return Fail(output, u"Invalid field.");
        if (entry[0].empty() || entry[1].empty()) return Fail(output, u"Empty field.");
        copies.push_back({std::move(entry[0]), std::move(entry[1])});
    }
    return true;
}

bool ParseLookups(THttpCommandStrings& output, TStringView text, TParseLookupArray& lookups) {
    lookups.clear();
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (TStringArray& entry : entries) {
        if (entry.size() != 2 && entry.size() != 3) return Fail(output, u"Invalid field.");
        if (entry[0].empty() || entry[1].empty()) return Fail(output, u"Empty field.");
        // The factor is optional: two parts, or an empty third one, give 1, and a third part of 2
        // gives 2.
        double factor = 1;
        if (entry.size() == 3 && !entry[2].empty() && !StrTryNumber(entry[2], factor))
            return FailValue(output, u"Invalid factor.", u"Factor", entry[2]);
        lookups.push_back({std::move(entry[0]), std::move(entry[1]), factor});
    }
    return true;
}

bool ParseAttributes(THttpCommandStrings& output, TStringView text, bool clean, TAttributeArray& attributes) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& entry : entries) {
        TAttribute attribute;
        if (!AttributeEntry(output, entry, clean, attribute)) return false;
        // Skipped only after the checks, so a bad name is refused even when it has no value.
        if (attribute.Value.empty()) continue;
        bool present = false;
        for (const TAttribute& a : attributes) {
            // Name and value must both match to count as present: Color with red and Color with
            // blue are both kept, a second Color with red is not.
            if (StrSame(a.Name, attribute.Name) && StrSame(a.Value, attribute.Value)) {
                present = true;
                break;
            }
        }
        if (!present) attributes.push_back(std::move(attribute));
    }
    return true;
}

// Unlike in ParseAttributes, a name occurs once and the last value wins: Size with 1, then Size
// with 2, leaves one Size with 2. An empty value is stored too, and so can blank an earlier one.
bool ParseAttributeParameters(THttpCommandStrings& output, const TStringList& values, bool clean,
                              TAttributeArray& attributes) {
    for (const TString& value : values) {
        TStringArrayArray entries;
        ParseSplitList(value, entries);
        for (const TStringArray& entry : entries) {
            TAttribute attribute;
            if (!AttributeEntry(output, entry, clean, attribute)) return false;
            auto it = std::find_if(attributes.begin(), attributes.end(),
                                   [&](const TAttribute& a) { return StrSame(a.Name, attribute.Name); });
            if (it != attributes.end()) {
                // Only the value is replaced; the entry keeps its place and the name as first
                // stored.
                it->Value = std::move(attribute.Value);
            } else {
                attributes.push_back(std::move(attribute));
            }
        }
    }
    return true;
}

bool ParseStandardAttributes(THttpCommandStrings& output, TStringView text, TStringList& names) {
    TStringArray parts;
    ParseSplitComma(text, parts);
    for (TString& name : parts) {
        if (CheckNameErrorEx(output, u"StandardAttribute", name, true, true)) return false;
        // names is not emptied at the start, so a name the caller already had in it counts as a
        // double as well.
        if (StrSameAny(name, names))
            return FailValue(output, u"Standard attribute double.", u"StandardAttribute", name);
        names.push_back(std::move(name));
    }
    return true;
}

bool ParseFieldList(THttpCommandStrings& output, TStringView parameterName, const TStringList& values,
                    TStringList& names) {
    // Emptied once for all values, so a field repeated in another occurrence of the parameter is
    // also a double: "a,b" and then "a" fails.
    names.clear();
    for (const TString& value : values) {
        TStringArray parts;
        ParseSplitComma(value, parts);
        for (TString& name : parts) {
            if (CheckNameErrorEx(output, parameterName, name, true, true)) return false;
            if (StrSameAny(name, names)) return FailValue(output, u"Field double.", parameterName, name);
            names.push_back(std::move(name));
        }
    }
    return true;
}

bool ParseFieldList(TDataCommand& command, TStringView parameterName, bool& found, TStringList& names) {
    const TStringList values = command.Texts(parameterName);
    // Set before parsing, so it holds even when the parse fails. It tells an absent parameter from
    // one that was given, as names alone may not.
    found = !values.empty();
    return ParseFieldList(command.Output(), parameterName, values, names);
}

// For callers that need not know whether the parameter was given: an absent one leaves names empty
// and returns true.
bool ParseFields(TDataCommand& command, TStringView parameterName, TStringList& names) {
    bool found;
    return ParseFieldList(command, parameterName, found, names);
}

bool ParseCaptions(TDataCommand& command, TCaptionArray& captions) {
    for (size_t n = 0; n < captions.size(); ++n) {
        TString value;
        // Caption1 fills captions[0]. A caption that was not given keeps the text the caller
        // passed in.
        if (LastGiven(command, u"Caption" + IntToStr(static_cast<int32_t>(n + 1)), value))
            captions[n] = StrRemoveControl(value);
    }
    // Checks the whole array, kept texts included, after the new ones are stored; on false the
    // captions have already changed. As they are not required, empty and long ones pass and only
    // reserved characters fail.
    for (const TString& caption : captions)
        if (CheckNameErrorEx(command.Output(), u"Caption", caption, false, true)) return false;
    return true;
}

// When a parameter is repeated, the last occurrence counts. An absent one leaves value untouched
// and writes no error.
bool LastGiven(const TDataCommand& command, TStringView name, TString& value) {
    TStringList values = command.Texts(name);
    if (values.empty()) return false;
    value = std::move(values.back());
    return true;
}

}  // namespace molvex

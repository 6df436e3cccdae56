/*
 * Collects the field values of a record write into separate lists, keyed by the table's field
 * index. The list adders parse a whole request text and go entry by entry through AddDouble, which
 * holds the repeat check, the number reading and the scaling in one place; AddValues also takes
 * String fields. AddValue instead takes one pair at a time and remembers its name lookups in
 * FValueFields. An entry that fails writes its answer lines through Fail or FailNumber and ends
 * the add with false.
 */
#include "model/tables/write/RecordValues.h"

#include <algorithm>

#include "command/UtilCommandParse.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "storage/Storage.h"

namespace molvex {

namespace {

bool Listed(const TStorageDoubleArray& list, int32_t index) {
    return std::any_of(list.begin(), list.end(), [index](const TStorageDouble& entry) { return entry.Index == index; });
}

// The result is always false, so a caller can report and leave in one return. A record of 0 means
// the error belongs to no numbered record, and the Record line is left out.
bool Fail(THttpCommandStrings& output, TStringView message, TStringView name, TStringView value, int32_t record) {
    output.Error(message);
    output.Value(name, value);
    if (record > 0) output.Value(u"Record", record);
    return false;
}

// A Double value that does not read: one that names a number no Double holds (NAN, INF, 1E400) is
// refused as the writes refuse a result that is not finite, with its field; any other text is no
// number at all.
bool FailNumber(THttpCommandStrings& output, TStringView field, TStringView value, int32_t record) {
    if (!StrIsNotFinite(value)) return Fail(output, u"Value is not a number.", u"Number", value, record);
    output.Error(u"Invalid number.");
    output.Value(u"Field", field);
    output.Value(u"Number", value);
    if (record > 0) output.Value(u"Record", record);
    return false;
}

}  // namespace

void TRecordValues::Clear() {
    FDoubles.clear();
    FStrings.clear();
    FFactors.clear();
    FDistributions.clear();
    FTargets.clear();
    FCopyDoubles.clear();
    FCopyStrings.clear();
}

void TRecordValues::AddCopyDestination(TStorageFieldKind kind, int32_t index) {
    (kind == TStorageFieldKind::fkDouble ? FCopyDoubles : FCopyStrings).push_back(index);
}

// Looks through each list that can write a Double, so with repeats refused a field named in VALUE
// is refused again in FACTOR, DISTRIBUTION or TARGET.
bool TRecordValues::HasDouble(int32_t index) const {
    return Listed(FDoubles, index) || Listed(FFactors, index) || Listed(FDistributions, index) ||
           Listed(FTargets, index) || std::find(FCopyDoubles.begin(), FCopyDoubles.end(), index) != FCopyDoubles.end();
}

bool TRecordValues::HasString(int32_t index) const {
    return std::any_of(FStrings.begin(), FStrings.end(),
                       [index](const TStorageString& entry) { return entry.Index == index; }) ||
           std::find(FCopyStrings.begin(), FCopyStrings.end(), index) != FCopyStrings.end();
}

bool TRecordValues::AddDouble(THttpCommandStrings& output, int32_t index, TStringView field, TStringView value,
                              TStorageDoubleArray& list, double scale) {
    // The repeat is tested before the number is read, so a repeated field with an unreadable
    // number answers as a repeat.
    if (FRefuseRepeats && HasDouble(index)) return Fail(output, u"Field already exists.", u"Field", field, 0);
    double number = 0;
    if (!StrTryNumber(value, number))
        return FailNumber(output, FStorage.Doubles()[static_cast<size_t>(index)].Name, value, 0);
    // The list holds the scaled number: PERCENT passes 100, so 25 is stored as 0.25.
    list.push_back({index, number / scale});
    return true;
}

bool TRecordValues::AddValues(THttpCommandStrings& output, TStringView text) {
    TParseValueArray values;
    if (!ParseValues(output, text, values)) return false;
    for (const TParseValue& entry : values) {
        const int32_t doubleIndex = FStorage.FindDouble(entry.Field);
        if (doubleIndex >= 0) {
            if (!AddDouble(output, doubleIndex, entry.Field, entry.Value, FDoubles, 1)) return false;
            continue;
        }
        const int32_t stringIndex = FStorage.FindString(entry.Field);
        if (stringIndex < 0) return Fail(output, u"Field not in table.", u"Field", entry.Field, 0);
        if (FRefuseRepeats && HasString(stringIndex))
            return Fail(output, u"Field already exists.", u"Field", entry.Field, 0);
        FStrings.push_back({stringIndex, HtmlDecode(entry.Value)});
    }
    return true;
}

bool TRecordValues::AddDoubles(THttpCommandStrings& output, TStringView text, TStorageDoubleArray& list, double scale) {
    TParseValueArray values;
    if (!ParseValues(output, text, values)) return false;
    for (const TParseValue& entry : values) {
        const int32_t index = FStorage.FindDouble(entry.Field);
        if (index < 0) return Fail(output, u"Field not in table.", u"Field", entry.Field, 0);
        if (!AddDouble(output, index, entry.Field, entry.Value, list, scale)) return false;
    }
    return true;
}

bool TRecordValues::AddFactors(THttpCommandStrings& output, TStringView text, bool percent) {
    return AddDoubles(output, text, FFactors, percent ? 100 : 1);
}

bool TRecordValues::AddDistributions(THttpCommandStrings& output, TStringView text) {
    return AddDoubles(output, text, FDistributions, 1);
}

bool TRecordValues::AddTargets(THttpCommandStrings& output, TStringView text) {
    return AddDoubles(output, text, FTargets, 1);
}

bool TRecordValues::AddValue(THttpCommandStrings& output, TStringView field, TStringView value, int32_t record,
                             const double* number) {
    const TValueField* found = nullptr;
    // Names are compared exactly as written, so two spellings of one field that differ in case
    // take an entry each, with the same indexes.
    for (const TValueField& entry : FValueFields) {
        if (entry.Name == field) {
            found = &entry;
            break;
        }
    }
    if (!found) {
        const int32_t doubleIndex = FStorage.FindDouble(field);
        // A name the table lacks is kept too, with -1 for both indexes, so its next use fails
        // without another lookup. The pointer is taken after the append, because growth of the
        // vector may move the entries.
        FValueFields.push_back({TString(field), doubleIndex, doubleIndex >= 0 ? -1 : FStorage.FindString(field)});
        found = &FValueFields.back();
    }
    if (found->Double >= 0) {
        double read = 0;
        // With a number handed over, the text in value is not read at all. Repeats are not refused
        // here either: each pair is appended in call order.
        if (number)
            read = *number;
        else if (!StrTryNumber(value, read))
            return FailNumber(output, FStorage.Doubles()[static_cast<size_t>(found->Double)].Name, value, record);
        FDoubles.push_back({found->Double, read});
        return true;
    }
    if (found->String < 0) return Fail(output, u"Field not in table.", u"Field", field, record);
    FStrings.push_back({found->String, HtmlDecode(value)});
    return true;
}

}  // namespace molvex

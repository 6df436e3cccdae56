#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/TypeStorage.h"

namespace molvex {

class THttpCommandStrings;
class TStorage;

// The value lists of one record write over one table's fields: VALUE (Doubles and Strings),
// FACTOR and PERCENT (factors), DISTRIBUTION and TARGET, each a comma list of [field].[value]
// entries. Field names are found ignoring case, Doubles first; a number is read in the fixed
// format ("."), a text is HTML-decoded. With repeats refused (Create and Change Records) a Double
// may be named once across all lists and a String once; the one-record writers write repeats in
// order. Each add writes its one error into the answer lines and answers false; entries
// before a failing one stay.
class TRecordValues {
public:
    TRecordValues(const TStorage& storage, bool refuseRepeats) : FStorage(storage), FRefuseRepeats(refuseRepeats) {}

    const TStorageDoubleArray& Doubles() const { return FDoubles; }
    const TStorageStringArray& Strings() const { return FStrings; }
    const TStorageDoubleArray& Factors() const { return FFactors; }
    const TStorageDoubleArray& Distributions() const { return FDistributions; }
    const TStorageDoubleArray& Targets() const { return FTargets; }
    void Clear();

    // VALUE: a Double field takes the number, a String field the text; "Field not in table."
    // with Field, "Field already exists." with Field, "Value is not a number." with Number, and for
    // a number no Double holds finite (NAN, INF, 1E400) "Invalid number." with Field and Number.
    bool AddValues(THttpCommandStrings& output, TStringView text);
    // FACTOR, and PERCENT (the number divided by 100): Double fields only.
    bool AddFactors(THttpCommandStrings& output, TStringView text, bool percent);
    bool AddDistributions(THttpCommandStrings& output, TStringView text);
    bool AddTargets(THttpCommandStrings& output, TStringView text);

    // One VALUE pair of a Set Records line, the record number added to the error's lines. The lines
    // of a request name the same few fields over and over: each name, as written, is looked up once.
    // A caller that has read the value as a number already hands it over (nullptr: read it here).
    bool AddValue(THttpCommandStrings& output, TStringView field, TStringView value, int32_t record,
                  const double* number = nullptr);

    // A COPY destination of Update Records: the request writes the field, so a value list may not
    // name it again.
    void AddCopyDestination(TStorageFieldKind kind, int32_t index);

    // Whether the Double field is named by any Double list or is a COPY destination.
    bool HasDouble(int32_t index) const;
    // Whether the String field is named by VALUE or is a COPY destination.
    bool HasString(int32_t index) const;

private:
    // A field name as a VALUE pair wrote it, and the Double's or else the String's index (-1: none).
    struct TValueField {
        TString Name;
        int32_t Double = -1;
        int32_t String = -1;
    };

    bool AddDoubles(THttpCommandStrings& output, TStringView text, TStorageDoubleArray& list, double scale);
    bool AddDouble(THttpCommandStrings& output, int32_t index, TStringView field, TStringView value,
                   TStorageDoubleArray& list, double scale);

    const TStorage& FStorage;
    bool FRefuseRepeats;
    TStorageDoubleArray FDoubles;
    TStorageStringArray FStrings;
    TStorageDoubleArray FFactors;
    TStorageDoubleArray FDistributions;
    TStorageDoubleArray FTargets;
    std::vector<int32_t> FCopyDoubles;
    std::vector<int32_t> FCopyStrings;
    // Kept by Clear: the table's fields do not change within a request.
    std::vector<TValueField> FValueFields;
};

}  // namespace molvex

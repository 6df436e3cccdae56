#pragma once

#include <vector>

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// MAXRECORDS as every listing declares it.
inline TParameterDeclaration MaxRecordsParameter() {
    return {u"MaxRecords",
            THttpCommandParameterKind::pkInteger,
            {THttpCommandParameterProperty::ppUnique},
            u"500000",
            nullptr,
            u"Maximum number of records to be returned. The default value is 500000."};
}

// FIND, MAXRECORDS and SORT as every listing of named objects declares them; sortDescription
// names the listing's key word among the sort fields.
inline std::vector<TParameterDeclaration> ListingParameters(const char16_t* sortDescription) {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    return {{u"Find",
             PK::pkString,
             {PP::ppUnique, PP::ppUpper},
             nullptr,
             nullptr,
             u"Value to search for in name and captions."},
            MaxRecordsParameter(),
            {u"Sort", PK::pkString, {PP::ppUnique, PP::ppUpper}, nullptr, nullptr, sortDescription}};
}

}  // namespace molvex

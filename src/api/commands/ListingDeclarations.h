#pragma once

#include <string>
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

// The SORT text of a listing of named objects: the sort fields are the listing's key word (or Name)
// and the captions.
template <const char16_t* Keyword>
const char16_t* ObjectSortDescription() {
    static const std::u16string text =
        std::u16string(u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [") + Keyword +
        u"]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], [Caption8], "
        u"[Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. [Caption1].[Ascending]";
    return text.c_str();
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

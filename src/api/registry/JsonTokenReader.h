#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/TypeString.h"
#include "foundation/UtilJson.h"

namespace molvex {

// Reads a JSON text token by token, as the request loaders flatten it: property names with the
// number of objects and arrays that enclose them, and scalar values. Nulls, comments and the
// brackets of objects and arrays are read but not reported.
class TJsonTokenReader {
public:
    // A scalar value: integers and Booleans with their JSON type, and the text a parameter line
    // carries. Integers keep every digit, also beyond 64 bits.
    struct TScalar {
        TJsonVariant Value;
        TString Text;
    };

    virtual ~TJsonTokenReader() = default;

    // False with the reader's message when the text is not valid JSON; what was reported before
    // the error stays reported. A text of white space only holds no token and is valid.
    bool Read(std::string_view text, TString& error);

protected:
    virtual void OnProperty(size_t depth, const TString& name) = 0;
    virtual void OnValue(const TScalar& value) = 0;

private:
    friend class TJsonTokenHandler;
};

}  // namespace molvex

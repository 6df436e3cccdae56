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

    // False with the reader's message when the text is not valid JSON, and false with no message
    // when a callback stopped the reading; what was reported before stays reported. A text of
    // white space only holds no token and is valid. Invalid UTF-8 inside strings and names is
    // read as U+FFFD.
    bool Read(std::string_view text, TString& error);
    // A callback ended the reading.
    bool Stopped() const { return FStopped; }

protected:
    virtual void OnProperty(size_t depth, const TString& name) = 0;
    virtual void OnValue(const TScalar& value) = 0;
    // How many bytes of the text of the next property name (name set) or scalar value the reader
    // uses, with the number of objects and arrays that enclose it. Only that head is kept and
    // converted, cut where a character ends; with 0 its callback gets an empty text (and a value of
    // the right JSON type, but empty). So a reader that only counts lines costs no memory for a
    // string of any size.
    virtual size_t TextBytes(size_t /*depth*/, bool /*name*/) const { return kAllText; }
    static constexpr size_t kAllText = static_cast<size_t>(-1);
    // Called at the end of an array, with the number of objects and arrays that enclose it and the
    // number of its elements.
    virtual void OnArrayEnd(size_t /*depth*/, size_t /*size*/) {}
    // Ends the reading after the current token: a reader that has seen enough (too many lines, a
    // value it refuses) reads no further.
    void Stop() { FStopped = true; }

private:
    friend class TJsonTokenHandler;
    bool FStopped = false;
};

}  // namespace molvex

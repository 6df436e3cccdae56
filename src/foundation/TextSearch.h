#pragma once

#include <cstddef>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// Finds a pattern in texts in time linear in the text and the pattern, whatever both hold: the
// two-way algorithm of Crochemore and Perrin, with no memory beyond the pattern's factorization.
// The plain search of the standard library tries the pattern at every place and compares up to
// its whole length there, so a pattern of a hundred thousand "a" and one "b" in a text of "a"
// takes ten billion steps; texts and patterns here may be as long as a request or a script run
// can make them. Units compare exactly: callers that ignore case search upper-cased copies.
class TTextSearch {
public:
    // The pattern is kept as a view: it must outlive the search.
    explicit TTextSearch(TStringView pattern);

    TStringView Pattern() const { return FPattern; }
    // The first place at or after from where the pattern starts; npos when there is none. An empty
    // pattern is found at from, when from lies within the text or at its end.
    size_t Find(TStringView text, size_t from = 0) const;
    // Every place where the pattern starts, overlapping places included: starts[i] is true when it
    // starts at i. starts gets the text's size; all false for an empty pattern.
    void FindAll(TStringView text, std::vector<bool>& starts) const;

    static constexpr size_t npos = TStringView::npos;

private:
    // The pattern's places from from in text, each handed to found; stops at the first when
    // found answers false. The place found last, or npos.
    template <class TFound>
    size_t Scan(TStringView text, size_t from, TFound&& found) const;

    TStringView FPattern;
    // The critical factorization: the pattern is u v with |u| = FSuffix; FPeriod is v's local
    // period when the pattern is periodic with it, else the shift max(|u|, |v|) + 1.
    size_t FSuffix = 0;
    size_t FPeriod = 1;
    bool FPeriodic = false;
};

}  // namespace molvex

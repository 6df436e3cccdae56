#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace molvex {

// The system counts text in UTF-16 code units: positions, lengths, hashes and escapes all
// follow that count, so the model keeps its text in that form.
using TString = std::u16string;
using TStringView = std::u16string_view;

// An ordered list of text lines.
using TStringList = std::vector<TString>;

}  // namespace molvex

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

// What the imports of rows with a factor (distributions, formulas, trees) read alike: the file, the
// columns of a row's values (0-based, -1 for none) and how the rows are read. Contains and Skip
// come as the client wrote them, HTML character references undecoded. No coding: the file's byte
// order mark decides. No thousands separator: the character 0.
struct TFactorRowImportOptions {
    TString File{};
    bool Adjust = true;
    int32_t Attribute = -1;
    std::array<int32_t, 10> Captions{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::optional<TTextEncoding> Coding{};
    TString Contains{};
    bool CreateItems = false;
    char16_t DecimalSeparator = u'.';
    bool EditItems = false;
    int32_t Factor = -1;
    char16_t FieldSeparator = u'\t';
    int32_t Headers = 0;
    bool IgnoreErrors = false;
    int32_t Item = -1;
    int32_t MaxRecords = 0;
    bool Quoted = false;
    TString Skip{};
    char16_t ThousandSeparator = 0;
};

// What "Set Formula Items" and "Set Tree Items" give alike beside the object's name and its
// values: whether the object is made when missing, the separator of a value's parts and the
// options of the rows.
struct TSetItemRowsOptions {
    bool Adjust = true;
    bool Create = false;
    bool CreateItems = false;
    bool EditItems = false;
    char16_t FieldSeparator = u'\t';
    bool IgnoreErrors = false;
};

// The imports whose rows are sums and items (formulas, trees): a Kind column tells them apart by
// ItemText and SumText, and Clear empties the object first.
struct TSumRowImportOptions : TFactorRowImportOptions {
    bool Clear = true;
    int32_t Invisible = -1;
    TString ItemText = u"Item";
    int32_t Kind = -1;
    TString SumText = u"Sum";

    // The rows of the lines a "Set ... Items" command makes of its values (SetItemsLine): the kind
    // first, the name in column item, then its ten captions and its attribute; and the options of
    // the rows as the command gives them. Each import places its other columns.
    void SetItemsRows(const TSetItemRowsOptions& set, int32_t item) {
        Adjust = set.Adjust;
        CreateItems = set.CreateItems;
        EditItems = set.EditItems;
        IgnoreErrors = set.IgnoreErrors;
        Kind = 0;
        Item = item;
        for (size_t c = 0; c < Captions.size(); ++c) Captions[c] = item + 1 + static_cast<int32_t>(c);
        Attribute = item + 11;
    }
};

}  // namespace molvex

/*
 * Turns text rows into the entries of a distribution, replacing the old ones only at the end.
 * Start makes an empty distribution in FBuild, ImportLine checks a row and adds its entry there,
 * and Commit copies the result into the target, so they must run in that order. The values of a
 * request are brought into the same row form by the two functions at the end, with column numbers
 * to match.
 */
#include "model/formulas/DistributionImport.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "foundation/TextReader.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/dimensions/UtilModelText.h"
#include "model/formulas/Distribution.h"

namespace molvex {

namespace {

// The values of a "Set Distribution Items" row: the item, the factor, ten captions, the attribute.
constexpr size_t kSetDistributionItemsParts = 13;

}  // namespace

TDistributionImport::TDistributionImport(TDistribution& distribution, TDistributionImportOptions options)
    : TDimensionRowImport(distribution.Dimension(), TTextRows::Of(options)),
      FDistribution(distribution),
      FOptions(std::move(options)) {
    // Unused columns are negative, so the highest one decides how many fields a line is split
    // into: item 0 and factor 1 alone give 2, a request with its attribute in column 12 gives 13.
    const int32_t last = std::max({FOptions.Attribute, FOptions.Factor, FOptions.Item,
                                   *std::max_element(FOptions.Captions.begin(), FOptions.Captions.end())});
    FColumns = static_cast<size_t>(std::max(last, 0) + 1);
}

// Defined here because destroying FBuild needs the complete TDistribution.
TDistributionImport::~TDistributionImport() = default;

void TDistributionImport::Start() { FBuild = std::make_unique<TDistribution>(FDistribution.Dimension()); }

// The rows of a request are not counted as errors: the first that fails is the answer.
void TDistributionImport::ListFailed(TDataCommand& command) {
    command.Statistic().Value(u"Records", FRecords);
    command.Statistic().Value(u"Errors", int64_t{0});
}

void TDistributionImport::Commit() {
    // The offset is 0 because ImportLine has already shifted each item; passing the option again
    // would shift twice.
    FDistribution.Assign(*FBuild, 0);
    FItems.Commit();
    FBuild.reset();
}

// A negative column means the rows do not carry the field and gives an empty text.
TString TDistributionImport::NameField(int32_t column) const {
    if (column < 0) return TString();
    TString buffer;
    return TString(FieldName(FFields[static_cast<size_t>(column)], FOptions.Adjust, buffer));
}

// The text as the row prepared it: a point is a decimal point only where it is the separator.
bool TDistributionImport::ReadFactor(TStringView text, double& factor) const {
    // With a comma as separator, 1,5 is read as 1.5, while 1.5 is refused rather than taken for a
    // number.
    TString number(text);
    if (FOptions.DecimalSeparator != u'.') {
        if (number.find(u'.') != TString::npos) return false;
        std::replace(number.begin(), number.end(), FOptions.DecimalSeparator, u'.');
    }
    return StrTryNumber(number, factor);
}

// The entry is added as the last step, so a row that fails leaves none in FBuild. Its item may by
// then have been edited or added through FItems.
bool TDistributionImport::ImportLine(TDataCommand& command, TStringView line) {
    SplitTextLine(line, FOptions.FieldSeparator, FOptions.Quoted, FColumns, FFields);
    THttpCommandStrings& output = command.Output();

    const TString name = NameField(FOptions.Item);
    if (CheckNameErrorEx(command.Output(), u"Item", name, false, true)) return false;
    double factor = 1.0;
    if (FOptions.Factor >= 0) {
        // An empty factor is 0; thousands separators go, and a trailing minus sign stands for a
        // leading one.
        TString text = ParseTrimBracket(FFields[static_cast<size_t>(FOptions.Factor)]);
        if (text.empty()) text = u"0";
        // Must come before ReadFactor: with a point for thousands and a decimal comma, 1.234,5-
        // becomes 1234,5-, then -1234,5, and is read as -1234.5. Left in, the point would be
        // refused.
        if (FOptions.ThousandSeparator != 0) std::erase(text, FOptions.ThousandSeparator);
        text = StrMinusFirst(text);
        if (!ReadFactor(text, factor)) return RowFailed(command.Output(), line, u"Invalid factor.", u"Factor", text);
    }
    TItemCaptions captions;
    for (size_t c = 0; c < FOptions.Captions.size(); ++c) {
        if (FOptions.Captions[c] < 0) continue;
        captions.Captions[c] = NameField(FOptions.Captions[c]);
        if (CheckNameErrorEx(command.Output(), u"Caption", captions.Captions[c], false, true)) return false;
        // Tells an empty caption in the row from a caption that has no column.
        captions.Given[c] = true;
    }
    TAttributeArray attributes;
    if (FOptions.Attribute >= 0 &&
        !ReadFieldAttributes(command, FFields[static_cast<size_t>(FOptions.Attribute)], FOptions.Adjust, attributes)) {
        FailedTextLine(output, FLineCount, line);
        return false;
    }

    TItem* item = FItems.Find(name);
    if (item) {
        // The null pointer stands for rows without an attribute column, which differs from an
        // attribute field that is empty. Without EditItems, the captions and attributes of a known
        // item are checked but not used.
        if (FOptions.EditItems) FItems.Edit(*item, captions, FOptions.Attribute >= 0 ? &attributes : nullptr);
    } else {
        if (!FOptions.CreateItems) return RowFailed(command.Output(), line, u"Item not found.", u"Item", name);
        TDimension& dimension = FDistribution.Dimension();
        if (!CanCreateItem(output, line, dimension, name) || !CheckMaxItems(output, dimension)) return false;
        item = &FItems.Add(name, std::vector<TString>(captions.Captions.begin(), captions.Captions.end()),
                           std::move(attributes));
    }
    if (FOptions.DateOffset != 0 && FDistribution.Database())
        item = OffsetItem(*item, FOptions.DateOffset, FDistribution.Database()->OffsetMonth());
    // Tested after the shift, so two rows with different names fail if they land on the same item,
    // where Assign would keep the first. The error gives the name from the row, not the shifted
    // item.
    if (FBuild->Find(*item) >= 0) return RowFailed(command.Output(), line, u"Item already exists.", u"Item", name);
    FBuild->AddItem(*item, factor);
    ++FRecords;
    return true;
}

// Each line gets exactly 13 fields: missing parts become empty and further ones are dropped. With
// a semicolon as separator, A;2 becomes A, a tab, 2 and eleven more tabs. Control characters are
// removed because a tab inside a value would start another column.
TStringList TDistributionImport::SetDistributionItemsLines(const TSetDistributionItemsOptions& options) {
    TStringList lines;
    lines.reserve(options.Items.size());
    for (const TString& value : options.Items) {
        TStringArray parts;
        ParseSplit(value, options.FieldSeparator, parts);
        TString line;
        for (size_t p = 0; p < kSetDistributionItemsParts; ++p) {
            if (p > 0) line += u'\t';
            if (p < parts.size()) line += StrRemoveControl(StrTrimView(parts[p]));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The column numbers follow the order in which SetDistributionItemsLines writes the parts, so the
// two must change together.
TDistributionImportOptions TDistributionImport::SetDistributionItemsImport(
    const TSetDistributionItemsOptions& options) {
    TDistributionImportOptions import;
    import.Adjust = false;
    import.DateOffset = options.DateOffset;
    import.EditItems = options.EditItems;
    import.Item = 0;
    import.Factor = 1;
    // The ten captions take columns 2 to 11, between the factor in 1 and the attribute in 12.
    for (size_t c = 0; c < import.Captions.size(); ++c) import.Captions[c] = static_cast<int32_t>(2 + c);
    import.Attribute = 12;
    return import;
}

}  // namespace molvex

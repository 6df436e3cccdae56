#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "api/commands/Dimension/TextDeclarations.h"
#include "foundation/UtilString.h"
#include "model/dimensions/TypeSelection.h"

namespace molvex {

// The parameters and the typed reading that the exchange of the item selections, subtrees and
// subtables, declares alike. Each command names its own objects: the dimension of a subtree, the
// selection itself (Subtree, Subtable) and its owner (Tree, Table), which stand in the order of
// the names.

// "Import Subtree" and "Import Subtable"; kind describes the Kind column.
inline std::vector<TParameterDeclaration> SelectionImportParameters(const char16_t* kind,
                                                                    std::optional<TParameterDeclaration> dimension,
                                                                    TParameterDeclaration selection,
                                                                    TParameterDeclaration owner) {
    std::vector<TParameterDeclaration> parameters{SwitchParameter(u"Adjust", u"True", kTextParameterAdjust),
                                                  TextColumnParameter(u"Attribute", kTextParameterAttributeColumn)};
    AddCaptionColumnParameters(parameters);
    parameters.insert(parameters.end(),
                      {TextCodingParameter(true), TextFilterParameter(u"Contains", kTextParameterContains)});
    if (dimension) parameters.push_back(std::move(*dimension));
    parameters.insert(
        parameters.end(),
        {SwitchParameter(u"EditItems", u"False", kTextParameterEditItems),
         SwitchParameter(u"EditSums", u"False",
                         u"The import can include attributes and captions. If 'True', the attributes and captions "
                         u"are used to change the sums. The default value is 'False'."),
         TextFieldSeparatorParameter(), TextFileParameter(true), TextHeadersParameter(),
         SwitchParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
         TextColumnParameter(u"Item", kTextParameterItemColumn, true), TextItemTextParameter(),
         TextColumnParameter(u"Kind", kind, true), TextMaxRecordsParameter(true), TextQuotedParameter(),
         TextFilterParameter(u"Skip", kTextParameterSkip), std::move(selection), TextSumTextParameter(),
         std::move(owner)});
    return parameters;
}

// "Export Subtree" and "Export Subtable".
inline std::vector<TParameterDeclaration> SelectionExportParameters(std::optional<TParameterDeclaration> dimension,
                                                                    TParameterDeclaration selection,
                                                                    TParameterDeclaration owner) {
    std::vector<TParameterDeclaration> parameters{SwitchParameter(u"Attribute", u"True", kTextParameterAttributeExport),
                                                  SwitchParameter(u"Brackets", u"True", kTextParameterBrackets)};
    AddCaptionExportParameters(parameters);
    parameters.push_back(TextCodingParameter(false));
    if (dimension) parameters.push_back(std::move(*dimension));
    parameters.insert(parameters.end(),
                      {TextFieldSeparatorParameter(), TextFileParameter(false),
                       SwitchParameter(u"Header", u"True", kTextParameterHeader), TextMaxRecordsParameter(false),
                       TextQuotedParameter(), std::move(selection), std::move(owner)});
    return parameters;
}

// The Sum and Item values of "Set Subtree Items" and "Set Subtable Items", by their long or short
// names. They make the selection in the order they were given, sums and items mixed, so they are
// taken from the input lines as they stand rather than parameter by parameter.
inline std::vector<TSelectionEntry> ReadSelectionEntries(const TDataCommand& command) {
    const auto keys = [](TStringView name) {
        return std::pair{StrUpperAlnum(name), StrUpperAlnum(ParameterShortName(name))};
    };
    const auto [sumKey, sumShortKey] = keys(u"Sum");
    const auto [itemKey, itemShortKey] = keys(u"Item");
    std::vector<TSelectionEntry> entries;
    const THttpCommandStrings& input = command.Input();
    for (size_t i = 1; i < input.Count(); ++i) {
        const TString key = StrKeyName(input[i]);
        if (key == sumKey || (!sumShortKey.empty() && key == sumShortKey))
            entries.emplace_back(TSelectionKind::skSum, StrValuePart(input[i]));
        else if (key == itemKey || (!itemShortKey.empty() && key == itemShortKey))
            entries.emplace_back(TSelectionKind::skItem, StrValuePart(input[i]));
    }
    return entries;
}

}  // namespace molvex

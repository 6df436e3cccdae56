#pragma once

#include <initializer_list>
#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/commands/Table/TableCommands.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// A change of many records that also computes the calculated fields its visual script brings (the
// Visual... lines): a record change that declares them.
inline constexpr TCommandAccess kRecordVisualChange = WriteAccess(
    kDatabaseCommandNeeded, {THttpCommandProperty::cpNoFields, THttpCommandProperty::cpVisualQueryParameters});

// Texts that several commands of the group declare.
inline constexpr char16_t kRecordParameterAdd[] =
    u"If 'True', the new value is added to an existing one. If 'False', the new value overwrites an existing one. "
    u"The default value is 'False'.";
inline constexpr const auto& kRecordParameterAdjust = kParameterAdjust;
inline constexpr char16_t kRecordParameterCreate[] =
    u"If 'True' new records are created. The default value is 'False'.";
inline constexpr char16_t kRecordParameterCreateItems[] =
    u"If 'True' non existing items will be created. The default value is 'False'.";
inline constexpr const auto& kRecordParameterDateOffset = kParameterDateOffset;
inline constexpr const auto& kRecordParameterDistribution = kParameterDistribution;
// Spread Records and Set Tree Records describe it so.
inline constexpr char16_t kRecordParameterDistributionFilter[] =
    u"Name of a distribution ([Distribution]). It is used as a filter.";
inline constexpr const auto& kRecordParameterFactor = kParameterFactor;
inline constexpr char16_t kRecordParameterFilter[] =
    u"Filters by dimension item ([Dimension].[Item]) or tree sum ([Dimension].[Tree].[Sum]). The tree sum format is "
    u"equal to 'FilterTree'.";
inline constexpr char16_t kRecordParameterFilterAttribute[] =
    u"Filters by attribute ([Dimension].[Attribute].[Value]).";
inline constexpr char16_t kRecordParameterFilterField[] =
    u"Filters by field ([Field].[Operator].[Value]). The operators are (long and short): Contains (CO), Ends (EN), "
    u"Equal (EQ), Greater (GR), GreaterEqual (GE), Less (LS), LessEqual (LE), NotContains (NC), Starts (ST) and "
    u"Unequal/NotEqual (UE/NE)";
inline constexpr char16_t kRecordParameterFilterRange[] =
    u"Filters by an item range ([Dimension].[StartItem].[EndItem]).";
inline constexpr char16_t kRecordParameterFilterTree[] = u"Filters by tree sum ([Dimension].[Tree].[Sum]).";
inline constexpr char16_t kRecordParameterPercent[] =
    u"A number value is changed via a percent ([NumberField].[Factor]). For example a percent of 125 adds 25% to the "
    u"value.";
inline constexpr const auto& kRecordParameterSubtable = kTableParameterSubtable;
inline constexpr const auto& kRecordParameterTablecalculation = kTableParameterTablecalculation;
inline constexpr char16_t kRecordParameterTarget[] =
    u"A number value is changed via a target value ([NumberField].[Target]). For example a target value of 1000 "
    u"adjusts the values to their proportion to 1000.";
inline constexpr char16_t kRecordParameterValue[] =
    u"Sets the value of a number field ([Field Name].[123.45]) or text field ([Field Name].[Text]).";

// A Boolean switch of the group, unique, with its default.
inline TParameterDeclaration RecordSwitchParameter(const char16_t* name, const char16_t* defaultValue,
                                                   const char16_t* description) {
    return SwitchParameter(name, defaultValue, description);
}

// DateOffset as the commands that move dates declare it.
inline TParameterDeclaration RecordDateOffsetParameter() { return DateOffsetParameter(); }

// A value list (Value, Factor, Percent, Distribution, Target): any number of lines, as written.
inline TParameterDeclaration RecordValueParameter(const char16_t* name, const char16_t* description) {
    return TableStringParameter(name, {}, description);
}

// Subtable as the record commands declare it.
inline TParameterDeclaration RecordSubtableParameter() {
    using PP = THttpCommandParameterProperty;
    return TableStringParameter(u"Subtable", {PP::ppBrackets, PP::ppUnique, PP::ppUpper}, kRecordParameterSubtable);
}

// The item filters, and with fields the field filter, in name order.
inline std::vector<TParameterDeclaration> RecordFilterParameters(bool fields) {
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters{
        TableStringParameter(u"Filter", {PP::ppUpper}, kRecordParameterFilter),
        TableStringParameter(u"FilterAttribute", {PP::ppUpper}, kRecordParameterFilterAttribute)};
    if (fields) parameters.push_back(TableStringParameter(u"FilterField", {PP::ppUpper}, kRecordParameterFilterField));
    parameters.push_back(TableStringParameter(u"FilterRange", {PP::ppUpper}, kRecordParameterFilterRange));
    parameters.push_back(TableStringParameter(u"FilterTree", {PP::ppUpper}, kRecordParameterFilterTree));
    return parameters;
}

// The records a command works on as Delete and Refresh Records select them: the filters with the
// field filter, Subtable and Table.
inline std::vector<TParameterDeclaration> RecordSelectionParameters() {
    std::vector<TParameterDeclaration> parameters = RecordFilterParameters(true);
    parameters.push_back(RecordSubtableParameter());
    parameters.push_back(TableParameter());
    return parameters;
}

// The parameters of a command that takes another's (base) but those named in without, and adds its
// own: each of own, in their order, before the first of base's that sorts after it by name.
std::vector<TParameterDeclaration> DerivedParameters(const std::vector<TParameterDeclaration>& base,
                                                     std::initializer_list<const char16_t*> without,
                                                     const std::vector<TParameterDeclaration>& own);

// What Create, Update and Spread Records share to change number values over the records they select
// (Add, Distribution, Factor, the filters, Percent, Subtable, Table, Tablecalculation, Target and
// Value, with the field filter where fieldFilter), and each command's own in name order; then the
// visual script of the calculated fields each written record gets (VisualGroup to VisualItemY).
std::vector<TParameterDeclaration> RecordValueChangeParameters(bool fieldFilter, const char16_t* distribution,
                                                               const char16_t* value,
                                                               const std::vector<TParameterDeclaration>& own);

}  // namespace molvex

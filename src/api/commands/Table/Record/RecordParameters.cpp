/*
 * Builds command parameter lists by merging a command's own entries into a base list by name.
 * RecordValueChangeParameters assembles the shared base, passes it through DerivedParameters and
 * lets VisualQueryParameters append the visual lines last.
 */
#include <algorithm>

#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "foundation/UtilString.h"

namespace molvex {

std::vector<TParameterDeclaration> DerivedParameters(const std::vector<TParameterDeclaration>& base,
                                                     std::initializer_list<const char16_t*> without,
                                                     const std::vector<TParameterDeclaration>& own) {
    std::vector<TParameterDeclaration> parameters;
    // One cursor walks own once, so own must already be in name order: an entry out of order waits
    // behind the one before it.
    auto next = own.begin();
    for (const TParameterDeclaration& parameter : base) {
        // A dropped base entry does not move the cursor, so own entries wait for the next one
        // kept.
        if (std::any_of(without.begin(), without.end(),
                        [&](const char16_t* name) { return TStringView(name) == TStringView(parameter.Name); }))
            continue;
        // The strict comparison puts an own entry after a base entry of equal name, and both are
        // kept.
        for (; next != own.end() && StrCompareText(next->Name, parameter.Name) < 0; ++next) parameters.push_back(*next);
        parameters.push_back(parameter);
    }
    parameters.insert(parameters.end(), next, own.end());
    return parameters;
}

std::vector<TParameterDeclaration> RecordValueChangeParameters(bool fieldFilter, const char16_t* distribution,
                                                               const char16_t* value,
                                                               const std::vector<TParameterDeclaration>& own) {
    using PP = THttpCommandParameterProperty;
    // The base is built in name order, which the merge relies on.
    std::vector<TParameterDeclaration> parameters{RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                                                  RecordValueParameter(u"Distribution", distribution),
                                                  RecordValueParameter(u"Factor", kRecordParameterFactor)};
    for (const TParameterDeclaration& filter : RecordFilterParameters(fieldFilter)) parameters.push_back(filter);
    parameters.push_back(RecordValueParameter(u"Percent", kRecordParameterPercent));
    parameters.push_back(RecordSubtableParameter());
    parameters.push_back(TableParameter());
    parameters.push_back(TableStringParameter(u"Tablecalculation", {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                                              kRecordParameterTablecalculation));
    parameters.push_back(RecordValueParameter(u"Target", kRecordParameterTarget));
    parameters.push_back(RecordValueParameter(u"Value", value));
    // Merging comes before the visual lines, so an own name sorting after Value still precedes
    // VisualGroup.
    return VisualQueryParameters(DerivedParameters(parameters, {}, own));
}

}  // namespace molvex

#include "api/commands/Table/Calculation/CalculationCommands.h"
#include "database/Database.h"
#include "model/calculations/CalculationList.h"

namespace molvex {

namespace {

using N = THttpCommandNeeded;
using PP = THttpCommandParameterProperty;
using K = THttpCommandParameterKind;
using SL = TStepList;

constexpr char16_t kStepGroup[] = u"Table/Calculation/Step";

TCommandDeclaration StepDeclaration(const char16_t* name, const char16_t* id, bool write, const char16_t* description,
                                    std::vector<TParameterDeclaration> parameters,
                                    void (*run)(TDatabase&, TDataCommand&)) {
    TCommandDeclaration declaration{.Name = name, .Group = kStepGroup, .Id = id};
    declaration.Lock = write ? TDatabaseLock::dlWrite : TDatabaseLock::dlRead;
    declaration.Kind = write ? THttpCommandKind::ckWrite : THttpCommandKind::ckRead;
    declaration.Needed = write ? THttpCommandNeededSet{N::cnAdmin, N::cnDatabase, N::cnUid}
                               : THttpCommandNeededSet{N::cnDatabase, N::cnUid};
    declaration.Description = description;
    declaration.Parameters = std::move(parameters);
    declaration.RunDatabase = run;
    if (write && std::u16string_view(name) != u"Create Step" && std::u16string_view(name) != u"Copy Step" &&
        std::u16string_view(name) != u"Edit Step")
        declaration.Properties = {THttpCommandProperty::cpNoFields};
    return declaration;
}

TParameterDeclaration CreateRecordsParameter() {
    return {u"CreateRecords", K::pkBoolean, {PP::ppUnique}, u"False", nullptr, kCalculationParameterCreateRecords};
}

}  // namespace

const TCommandDeclaration& ShowStepDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d =
            StepDeclaration(u"Show Step", u"94D24CD3-DB17-4FB5-A1E9-AB1D315A74C1", false, u"Shows a step.",
                            {CalculationParameter(), StepParameter()}, RunStepOperation<&SL::ShowStep>);
        d.Fields = StepFields();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& ShowStepsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StepDeclaration(u"Show Steps", u"A42B6291-3B72-4AA0-9894-B92C7CC587E4", false,
                                                u"Shows the steps of a calculation.", {CalculationParameter()},
                                                RunStepOperation<&SL::ShowSteps>);
        d.FieldsOf = &ShowStepDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& CreateStepDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StepDeclaration(
            u"Create Step", u"7FFA6C6E-D687-4E65-9195-8020B5E5EDE6", true, u"Creates a step.",
            WithCaptionParameters(
                {CalculationParameter(), CreateRecordsParameter(),
                 TableStringParameter(u"Step", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, kCalculationParameterStep),
                 TableNameParameter(u"Table", kCalculationParameterTable)}),
            RunStepOperation<&SL::CreateStep>);
        d.FieldsOf = &ShowStepDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& CopyStepDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StepDeclaration(
            u"Copy Step", u"FC8B6515-AB7D-4632-9B1F-857D8ED94338", true, u"Copies a step.",
            {CalculationParameter(),
             TableStringParameter(u"Copy", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, u"Name of the copy ([Copy])."),
             StepParameter()},
            RunStepOperation<&SL::CopyStep>);
        d.FieldsOf = &ShowStepDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& EditStepDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StepDeclaration(
            u"Edit Step", u"6E28E77F-A71E-4996-ABC0-D17BEAE88568", true, u"Edits a step.",
            WithCaptionParameters(
                {CalculationParameter(), CreateRecordsParameter(),
                 TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique}, u"New name of the step ([Name])."),
                 StepParameter(),
                 TableStringParameter(u"Table", {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                                      kCalculationParameterTable)}),
            RunStepOperation<&SL::EditStep>);
        d.FieldsOf = &ShowStepDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& DeleteStepDeclaration() {
    static const TCommandDeclaration declaration = StepDeclaration(
        u"Delete Step", u"11287CFA-7259-4377-AF46-B88B6CA19B74", true, u"Deletes one or multiple steps.",
        {CalculationParameter(), TableStringParameter(u"Step", {PP::ppNeeded, PP::ppUpper}, kCalculationParameterStep)},
        RunStepOperation<&SL::DeleteStep>);
    return declaration;
}

const TCommandDeclaration& MoveStepDeclaration() {
    static const TCommandDeclaration declaration =
        StepDeclaration(u"Move Step", u"4EDC51B9-8D61-43B9-8514-2018043DDE29", true, u"Moves a step up or down.",
                        {CalculationParameter(),
                         TableStringParameter(u"Direction", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                              u"Move direction: [Up] or [Down]."),
                         StepParameter()},
                        RunStepOperation<&SL::MoveStep>);
    return declaration;
}

const TCommandDeclaration& SetStepFiltersDeclaration() {
    static const TCommandDeclaration declaration = StepDeclaration(
        u"Set Step Filters", u"AA6965F5-8911-457D-BD05-C3863CD44D6A", true, u"Sets the filters of a step.",
        {CalculationParameter(),
         TableStringParameter(u"Dimension", {PP::ppUpper},
                              u"Dimensions whose filters of the calculation run the step takes ([Dimension])."),
         TableStringParameter(u"Filter", {PP::ppUpper},
                              u"Filters by dimension item ([Dimension].[Item]) or tree sum or tree item "
                              u"([Dimension].[Tree].[Sum])."),
         StepParameter()},
        RunStepOperation<&SL::SetStepFilters>);
    return declaration;
}

const TCommandDeclaration& ShowStepFiltersDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StepDeclaration(
            u"Show Step Filters", u"12369629-93F8-4C2E-AAD0-3AA8E5A2AC5A", false, u"Shows the filters of a step.",
            {CalculationParameter(), StepParameter()}, RunStepOperation<&SL::ShowStepFilters>);
        using FK = TFieldKind;
        d.Fields = {{u"Kind", FK::fkString, {}, u"Kind of the filter: Dimension, Item or Tree."},
                    {u"Param1", FK::fkString, {}, u"Name of the dimension."},
                    {u"Param2", FK::fkString, {}, u"Name of the item or of the tree."},
                    {u"Param3", FK::fkString, {}, u"Name of the tree sum or tree item."},
                    {u"Caption", FK::fkString, {}, u"Caption of the dimension, item or sum."}};
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& SetStepVisualDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StepDeclaration(
            u"Set Step Visual", u"01109099-7347-4C18-93E4-35731B3B930E", true, u"Sets the visual script of a step.",
            [] {
                std::vector<TParameterDeclaration> parameters{CalculationParameter()};
                for (TParameterDeclaration& parameter :
                     VisualScriptParameters(u"User defined informational text about the group."))
                    parameters.push_back(std::move(parameter));
                parameters.push_back(StepParameter());
                return parameters;
            }(),
            RunStepOperation<&SL::SetStepVisual>);
        d.Properties = {THttpCommandProperty::cpNoFields, THttpCommandProperty::cpVisualDatabaseParameters};
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& ShowStepVisualDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StepDeclaration(
            u"Show Step Visual", u"F5401FB0-54A9-405D-A8EB-A93F8326EC85", false, u"Shows the visual script of a step.",
            {CalculationParameter(), StepParameter()}, RunStepOperation<&SL::ShowStepVisual>);
        using FK = TFieldKind;
        d.Fields = {{u"Name", FK::fkString, {}, u"Name of the visual parameter."},
                    {u"Value", FK::fkString, {}, u"Value of the visual parameter."}};
        return d;
    }();
    return declaration;
}

}  // namespace molvex

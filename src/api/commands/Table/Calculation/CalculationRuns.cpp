#include "api/commands/ListingDeclarations.h"
#include "api/commands/Table/Calculation/CalculationCommands.h"
#include "api/registry/InternalStepCommandRunner.h"
#include "database/Database.h"
#include "model/calculations/CalculationList.h"

namespace molvex {

namespace {

using N = THttpCommandNeeded;
using PP = THttpCommandParameterProperty;
using K = THttpCommandParameterKind;
using L = TCalculationList;

constexpr char16_t kCalculationGroup[] = u"Table/Calculation";

// The steps run their record commands as internal calls of this request.
void RunCalculation(TDatabase& database, TDataCommand& command) {
    TInternalStepCommandRunner runner;
    database.Calculations().RunCalculation(command, runner);
}

TCommandDeclaration CalculationDeclaration(const char16_t* name, const char16_t* id, bool write, bool admin,
                                           const char16_t* description, std::vector<TParameterDeclaration> parameters,
                                           void (*run)(TDatabase&, TDataCommand&)) {
    TCommandDeclaration declaration{.Name = name, .Group = kCalculationGroup, .Id = id};
    declaration.Lock = write ? TDatabaseLock::dlWrite : TDatabaseLock::dlRead;
    declaration.Kind = write ? THttpCommandKind::ckWrite : THttpCommandKind::ckRead;
    declaration.Needed = admin ? THttpCommandNeededSet{N::cnAdmin, N::cnDatabase, N::cnUid}
                               : THttpCommandNeededSet{N::cnDatabase, N::cnUid};
    declaration.Description = description;
    declaration.Parameters = std::move(parameters);
    declaration.RunDatabase = run;
    return declaration;
}

}  // namespace

const TCommandDeclaration& ShowCalculationDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = CalculationDeclaration(u"Show Calculation", u"D48EDC18-C262-48E1-83D2-8E53821A0169",
                                                       false, false, u"Shows a calculation.", {CalculationParameter()},
                                                       RunCalculationOperation<&L::ShowCalculation>);
        d.Fields = CalculationFields();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& ShowCalculationsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = CalculationDeclaration(
            u"Show Calculations", u"98FD8AEB-D774-44F7-9318-A1C2BAB8D143", false, false, u"Shows the calculations.",
            ListingParameters(u"Sorts the output by name or caption ([Field].[Caption1]). The field can be "
                              u"[Calculation]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], "
                              u"[Caption6], [Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending "
                              u"(Asc) or Descending (Desc), e.g. [Caption1].[Ascending]"),
            RunCalculationOperation<&L::ShowCalculations>);
        d.FieldsOf = &ShowCalculationDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& CreateCalculationDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = CalculationDeclaration(
            u"Create Calculation", u"CB50700D-75FB-42EF-80C6-AD756438C0C2", true, true, u"Creates a calculation.",
            WithCaptionParameters({TableStringParameter(u"Calculation", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                                        kCalculationParameterCalculation)}),
            RunCalculationOperation<&L::CreateCalculation>);
        d.FieldsOf = &ShowCalculationDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& CopyCalculationDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = CalculationDeclaration(
            u"Copy Calculation", u"2BF06B88-DB20-43F3-A41B-85A9954937C6", true, true, u"Copies a calculation.",
            {CalculationParameter(), TableStringParameter(u"Copy", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                                          u"Name of the copy ([Copy]).")},
            RunCalculationOperation<&L::CopyCalculation>);
        d.FieldsOf = &ShowCalculationDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& EditCalculationDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = CalculationDeclaration(
            u"Edit Calculation", u"48805899-DFEC-4178-ADE3-D24D08922C8F", true, true, u"Edits a calculation.",
            WithCaptionParameters(
                {CalculationParameter(), TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique},
                                                              u"New name of the calculation ([Name]).")}),
            RunCalculationOperation<&L::EditCalculation>);
        d.FieldsOf = &ShowCalculationDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& DeleteCalculationDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = CalculationDeclaration(
            u"Delete Calculation", u"6880B3E4-0A8F-4572-B50D-1BB4AD8C4CC0", true, true,
            u"Deletes one or multiple calculations.",
            {TableStringParameter(u"Calculation", {PP::ppNeeded, PP::ppUpper}, kCalculationParameterCalculation)},
            RunCalculationOperation<&L::DeleteCalculation>);
        d.Properties = {THttpCommandProperty::cpNoFields};
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& RunCalculationDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = CalculationDeclaration(
            u"Run Calculation", u"AE48AD22-569E-4BD3-ABAA-BAC323C2C1DC", true, false, u"Runs a calculation.",
            {CalculationParameter(),
             TableStringParameter(u"Filter", {PP::ppUpper},
                                  u"Filters by dimension item ([Dimension].[Item]) or tree sum "
                                  u"([Dimension].[Tree].[Sum]). The tree sum format is equal to 'FilterTree'.")},
            RunCalculation);
        d.Properties = {THttpCommandProperty::cpNoFields};
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& SetCalculationDimensionsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = CalculationDeclaration(
            u"Set Calculation Dimensions", u"7CB75232-8AB6-44FF-8F7F-7B74959A6434", true, true,
            u"Sets the dimension filters of a calculation.",
            {CalculationParameter(),
             TableStringParameter(u"Dimension", {PP::ppUpper},
                                  u"Dimension used for the calculation filter ([Dimension].[Needed].[Unique]). If "
                                  u"'Needed' is 'True' the calculation must have a filter with this dimension. If "
                                  u"'Unique' is 'True' the filter can only have one item, e.g. "
                                  u"[Product].[True].[False]")},
            RunCalculationOperation<&L::SetCalculationDimensions>);
        d.Properties = {THttpCommandProperty::cpNoFields};
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& ShowCalculationDimensionsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d =
            CalculationDeclaration(u"Show Calculation Dimensions", u"41F6A835-5045-4BF2-A73D-599301101AF2", false,
                                   false, u"Shows dimensions to be filtered of a calculation.",
                                   {CalculationParameter()}, RunCalculationOperation<&L::ShowCalculationDimensions>);
        using FK = TFieldKind;
        d.Fields = {
            {u"Dimension", FK::fkString, {}, u"Name of the dimension."},
            {u"Needed", FK::fkBoolean, {}, u"'True' if the dimension must be filtered."},
            {u"Unique", FK::fkBoolean, {}, u"'True' if the dimension can only be filtered with one dimension item."}};
        return d;
    }();
    return declaration;
}

}  // namespace molvex

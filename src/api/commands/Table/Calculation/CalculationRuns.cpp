/*
 * Declares the commands on whole calculations and binds them to the database's calculation list.
 * Most go straight to a list operation through a template wrapper; running a calculation and
 * setting its dimensions have functions of their own, since they unpack the parameters first. The
 * commands that answer with a calculation's record point to the declaration of the show command,
 * so the fields are described in one place.
 */
#include "api/commands/ListingDeclarations.h"
#include "api/commands/Table/Calculation/CalculationCommands.h"
#include "api/registry/InternalStepCommandRunner.h"
#include "database/Database.h"
#include "model/calculations/CalculationList.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TCalculationList;

constexpr char16_t kCalculationGroup[] = u"Table/Calculation";
// A named array and not a literal at the place of use, because C++ does not accept a string
// literal as a template argument.
constexpr char16_t kCalculationKeyword[] = u"Calculation";

// The steps run their record commands as internal calls of this request.
void RunCalculation(TDatabase& database, TDataCommand& command) {
    // The runner is built on this request's command and lives on the stack, so it must not be kept
    // beyond the call below.
    TInternalStepCommandRunner runner(command);
    // Calculation is read as one text, Filter as a list, since a request may give several filters.
    // The user goes along as a raw pointer taken from what User() returns.
    database.Calculations().RunCalculation({command.Text(u"Calculation"), command.Texts(u"Filter")},
                                           command.User().get(), command.Output(), runner);
}

// Unlike the run above, this resolves the calculation itself, then hands it all the Dimension
// texts in one call.
void RunSetCalculationDimensions(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"E7D2A6F9-3C4B-4E18-9B5A-1D8F0C6E2A73", [&] {
        // A null result ends the run without touching any dimensions.
        if (TCalculation* calculation = database.Calculations().FindObject(command))
            calculation->SetCalculationDimensions(command.Texts(u"Dimension"), command.Output());
    });
}

}  // namespace

const TCommandDeclaration& ShowCalculationDeclaration() {
    // A local static is built on the first call, and C++ makes other threads wait until that is
    // done. Later calls return the same object, so its address can be kept by other declarations.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Calculation", kCalculationGroup, u"D48EDC18-C262-48E1-83D2-8E53821A0169", u"Shows a calculation.",
        {CalculationParameter()}, CalculationFields(), RunCalculationOperation<&L::ShowOne>);
    return declaration;
}

const TCommandDeclaration& ShowCalculationsDeclaration() {
    // Asking for the single show declaration here builds it first if needed, whatever the order in
    // which the accessors are called. That one must therefore not refer back to this one.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Calculations", kCalculationGroup, u"98FD8AEB-D774-44F7-9318-A1C2BAB8D143",
                        u"Shows the calculations.", ListingParameters(ObjectSortDescription<kCalculationKeyword>()),
                        &ShowCalculationDeclaration(), RunCalculationOperation<&L::ShowAll>);
    return declaration;
}

const TCommandDeclaration& CreateCalculationDeclaration() {
    // The new name carries ppBrackets, ppNeeded and ppUnique. The captions are inserted after it,
    // because "Calculation" sorts before "Caption".
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Calculation", kCalculationGroup, u"CB50700D-75FB-42EF-80C6-AD756438C0C2", u"Creates a calculation.",
        WithCaptionParameters({TableStringParameter(u"Calculation", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                                    kCalculationParameterCalculation)}),
        &ShowCalculationDeclaration(), RunCalculationOperation<&L::CreateObject>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& CopyCalculationDeclaration() {
    // Calculation names the source and Copy the new object. No caption parameters are offered
    // here, unlike for creating and editing.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Copy Calculation", kCalculationGroup, u"2BF06B88-DB20-43F3-A41B-85A9954937C6", u"Copies a calculation.",
        {CalculationParameter(),
         TableStringParameter(u"Copy", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, u"Name of the copy ([Copy]).")},
        &ShowCalculationDeclaration(), RunCalculationOperation<&L::CopyObject>, kAdminCommandNeeded);
    return declaration;
}

// Name's text closes its bracket once; its first wording doubled the closing bracket by a slip.
const TCommandDeclaration& EditCalculationDeclaration() {
    // Calculation finds the object and Name renames it. Name lacks ppNeeded, so an edit may change
    // the captions alone. The captions land between the two: Calculation, Caption..., Name.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Calculation", kCalculationGroup, u"48805899-DFEC-4178-ADE3-D24D08922C8F", u"Edits a calculation.",
        WithCaptionParameters({CalculationParameter(), TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique},
                                                                            u"New name of the calculation ([Name]).")}),
        &ShowCalculationDeclaration(), RunCalculationOperation<&L::EditObject>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& DeleteCalculationDeclaration() {
    // Calculation is declared here without ppUnique, in place of the shared
    // CalculationParameter(), because one request may delete several. No record declaration is
    // passed, as there is no calculation left to show.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Calculation", kCalculationGroup, u"6880B3E4-0A8F-4572-B50D-1BB4AD8C4CC0",
        u"Deletes one or multiple calculations.",
        {TableStringParameter(u"Calculation", {PP::ppNeeded, PP::ppUpper}, kCalculationParameterCalculation)},
        RunCalculationOperation<&L::DeleteObjects>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& RunCalculationDeclaration() {
    // No kAdminCommandNeeded here, in contrast to the commands that change a calculation's
    // definition.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Run Calculation", kCalculationGroup, u"AE48AD22-569E-4BD3-ABAA-BAC323C2C1DC", u"Runs a calculation.",
        {CalculationParameter(),
         TableStringParameter(u"Filter", {PP::ppUpper},
                              u"Filters by dimension item ([Dimension].[Item]) or tree sum "
                              u"([Dimension].[Tree].[Sum]). The tree sum format is equal to 'FilterTree'.")},
        RunCalculation);
    return declaration;
}

const TCommandDeclaration& SetCalculationDimensionsDeclaration() {
    // A value has three parts. [Product].[True].[False] means that a run must filter by Product
    // and may name more than one of its items.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Calculation Dimensions", kCalculationGroup, u"7CB75232-8AB6-44FF-8F7F-7B74959A6434",
        u"Sets the dimension filters of a calculation.",
        {CalculationParameter(),
         TableStringParameter(u"Dimension", {PP::ppUpper},
                              u"Dimension used for the calculation filter ([Dimension].[Needed].[Unique]). If "
                              u"'Needed' is 'True' the calculation must have a filter with this dimension. If "
                              u"'Unique' is 'True' the filter can only have one item, e.g. "
                              u"[Product].[True].[False]")},
        RunSetCalculationDimensions, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& ShowCalculationDimensionsDeclaration() {
    using FK = TFieldKind;
    // The fields are listed here in place, since they describe a dimension and not the calculation
    // record. They mirror the three parts that the set command takes.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Calculation Dimensions", kCalculationGroup, u"41F6A835-5045-4BF2-A73D-599301101AF2",
        u"Shows dimensions to be filtered of a calculation.", {CalculationParameter()},
        {{u"Dimension", FK::fkString, {}, u"Name of the dimension."},
         {u"Needed", FK::fkBoolean, {}, u"'True' if the dimension must be filtered."},
         {u"Unique", FK::fkBoolean, {}, u"'True' if the dimension can only be filtered with one dimension item."}},
        RunCalculationOperation<&L::ShowCalculationDimensions>);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the commands on the steps of a calculation and the functions that run them. A step is
 * reached in two stages: the request's calculation is looked up first, then the step in that
 * calculation's step list, and a null from either lookup ends the run. Commands that need no
 * unpacking use the template wrappers, which do the same lookups and pass the command on. The
 * others gather their parameters into an options struct before they call the model. Create and
 * edit share one such reader, which differs only in how it treats parameters that were not given.
 */
#include "api/commands/Table/Calculation/CalculationCommands.h"
#include "database/Database.h"
#include "model/calculations/CalculationList.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using K = THttpCommandParameterKind;
using SL = TStepList;

constexpr char16_t kStepGroup[] = u"Table/Calculation/Step";

// The filters' lines are read in the order of the request: a later line may repeat an earlier one.
void RunSetStepFilters(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"5B9E3D7A-C1F4-4A86-B2D8-7E0C4F6A1D35", [&] {
        // The step lookup is skipped when there is no calculation, so one null check covers both
        // cases.
        TCalculation* calculation = database.Calculations().FindObject(command);
        TStep* step = calculation ? calculation->Steps().FindStep(command) : nullptr;
        if (!step) return;
        TStepFiltersOptions options;
        static constexpr TStringView kNames[] = {u"Dimension", u"Filter"};
        // Both names are read in one pass, because two separate reads would lose how Dimension and
        // Filter lines are mixed. line.Name is an index into kNames, so 0 marks a Dimension line.
        // For example, Dimension=[Product] followed by Filter=[Region].[North] gives {true,
        // "[Product]"} and then {false, "[Region].[North]"}.
        for (const TDataCommand::TParameterLine& line : command.ParameterLines(kNames))
            options.Lines.push_back({line.Name == 0, TString(line.Value)});
        // Also called when the request has neither kind of line; the list of lines is then empty.
        step->SetStepFilters(options, command.User().get(), command.Output());
    });
}

// Create Step takes the table and the flag as given or by default; Edit Step only what is given.
TStepOptions StepOptions(TDataCommand& command, bool edit) {
    // Fields that are not assigned below keep the initial state of TStepOptions, which is how an
    // edit passes on that a value was not given.
    TStepOptions options;
    // For an edit the Given test matters most for CreateRecords: its declared default is 'False',
    // so reading it without the test would switch the flag off in an edit that only renames the
    // step. Upper-casing lets "true" and "True" both count as set; any other text, the empty one
    // included, gives false.
    if (!edit || command.Given(u"Table")) options.Table = command.Text(u"Table");
    if (!edit || command.Given(u"CreateRecords"))
        options.CreateRecords = StrUpper(command.Text(u"CreateRecords")) == u"TRUE";
    return options;
}

// Only the calculation is looked up here, as the step does not exist yet. The command goes along
// with the options, so CreateStep can read the remaining parameters itself.
void RunCreateStep(TDatabase& database, TDataCommand& command) {
    if (TCalculation* calculation = database.Calculations().FindObject(command))
        calculation->Steps().CreateStep(StepOptions(command, false), command);
}

// The step is not looked up here: EditStep gets the whole command, which holds both Step and the
// new Name.
void RunEditStep(TDatabase& database, TDataCommand& command) {
    if (TCalculation* calculation = database.Calculations().FindObject(command))
        calculation->Steps().EditStep(StepOptions(command, true), command);
}

// The calculation is looked up before the guarded part and the step inside it. Both must be found
// before the move is tried.
void RunMoveStep(TDatabase& database, TDataCommand& command) {
    TCalculation* calculation = database.Calculations().FindObject(command);
    if (!calculation) return;
    command.Guarded(u"D2A8C5F3-9B6E-4F17-8C4D-E1A7B3F05D92", [&] {
        TStepList& steps = calculation->Steps();
        TStep* step = steps.FindStep(command);
        if (!step) return;
        TMoveStepOptions options;
        // Without a given Direction the option keeps its initial value, and MoveStep has to deal
        // with that.
        if (command.Given(u"Direction")) options.Direction = command.Text(u"Direction");
        // The step is passed by reference and comes from this same list, so the list moves one of
        // its own entries.
        steps.MoveStep(*step, options, command.Output());
    });
}

// Shared by the create and edit declarations so that the default and the text stay equal. The
// default takes effect only on create, because StepOptions() ignores the parameter on an edit that
// does not give it.
TParameterDeclaration CreateRecordsParameter() {
    return {u"CreateRecords", K::pkBoolean, {PP::ppUnique}, u"False", nullptr, kCalculationParameterCreateRecords};
}

}  // namespace

const TCommandDeclaration& ShowStepDeclaration() {
    // Also serves as the record description for listing, creating, copying and editing steps, so a
    // change to StepFields() shows in all of them.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Step", kStepGroup, u"94D24CD3-DB17-4FB5-A1E9-AB1D315A74C1", u"Shows a step.",
                        {CalculationParameter(), StepParameter()}, StepFields(), RunStepOperation<&TStep::ShowStep>);
    return declaration;
}

const TCommandDeclaration& ShowStepsDeclaration() {
    // Takes no Step parameter, because the operation runs on the calculation's whole step list.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Steps", kStepGroup, u"A42B6291-3B72-4AA0-9894-B92C7CC587E4", u"Shows the steps.",
                        {CalculationParameter()}, &ShowStepDeclaration(), RunStepListOperation<&SL::ShowSteps>);
    return declaration;
}

const TCommandDeclaration& CreateStepDeclaration() {
    // The parameters must be passed sorted by name, since the captions go in before the first name
    // greater than "Caption". Here that is CreateRecords, which gives Calculation, the captions,
    // CreateRecords, Step, Table.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Step", kStepGroup, u"7FFA6C6E-D687-4E65-9195-8020B5E5EDE6", u"Creates a step.",
        WithCaptionParameters(
            {CalculationParameter(), CreateRecordsParameter(),
             TableStringParameter(u"Step", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, kCalculationParameterStep),
             TableNameParameter(u"Table", kCalculationParameterTable)}),
        &ShowStepDeclaration(), RunCreateStep, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& CopyStepDeclaration() {
    // Step names the source and Copy the new step. Both are read from the command by the list
    // operation, within the one calculation that was found.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Copy Step", kStepGroup, u"FC8B6515-AB7D-4632-9B1F-857D8ED94338", u"Copies a step.",
        {CalculationParameter(),
         TableStringParameter(u"Copy", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, u"Name of the copy ([Copy])."),
         StepParameter()},
        &ShowStepDeclaration(), RunStepListOperation<&SL::CopyStep>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& EditStepDeclaration() {
    // Step selects the step and Name is its new name. Name and Table are declared without
    // ppNeeded, which fits StepOptions(): what is left out is not put into the options.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Step", kStepGroup, u"6E28E77F-A71E-4996-ABC0-D17BEAE88568", u"Edits a step.",
        WithCaptionParameters(
            {CalculationParameter(), CreateRecordsParameter(),
             TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique}, u"New name of the step ([Name])."),
             StepParameter(),
             TableStringParameter(u"Table", {PP::ppBrackets, PP::ppUnique, PP::ppUpper}, kCalculationParameterTable)}),
        &ShowStepDeclaration(), RunEditStep, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& DeleteStepDeclaration() {
    // Step is written out here without ppUnique, in place of StepParameter(), so that one request
    // can name several steps.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Step", kStepGroup, u"11287CFA-7259-4377-AF46-B88B6CA19B74", u"Deletes one or multiple steps.",
        {CalculationParameter(), TableStringParameter(u"Step", {PP::ppNeeded, PP::ppUpper}, kCalculationParameterStep)},
        RunStepListOperation<&SL::DeleteStep>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& MoveStepDeclaration() {
    // Direction is declared with ppUpper and ppNeeded, and RunMoveStep passes its text on without
    // checking it for Up or Down.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Move Step", kStepGroup, u"4EDC51B9-8D61-43B9-8514-2018043DDE29",
                         u"Moves a step of a tablecalculation up or down.",
                         {CalculationParameter(),
                          TableStringParameter(u"Direction", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                               u"Move direction: [Up] or [Down]."),
                          StepParameter()},
                         RunMoveStep, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& SetStepFiltersDeclaration() {
    // Dimension and Filter are two parameters that feed one list of filter lines. Neither has
    // ppUnique, so both may be repeated, and neither has ppNeeded, so a request may leave them
    // out.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Set Step Filters", kStepGroup, u"AA6965F5-8911-457D-BD05-C3863CD44D6A", u"Sets the filters for a step.",
        {CalculationParameter(),
         TableStringParameter(u"Dimension", {PP::ppUpper},
                              u"Uses the dimension filter from the calculation ([Dimension])."),
         TableStringParameter(
             u"Filter", {PP::ppUpper},
             u"Filters by dimension item ([Dimension].[Item]) or tree sum ([Dimension].[Tree].[Sum])."),
         StepParameter()},
        RunSetStepFilters, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& ShowStepFiltersDeclaration() {
    using FK = TFieldKind;
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Step Filters", kStepGroup, u"12369629-93F8-4C2E-AAD0-3AA8E5A2AC5A", u"Shows the step filters.",
        {CalculationParameter(), StepParameter()},
        {{u"Kind",
          FK::fkString,
          {},
          u"Kind of the step filter: Dimension (dimension filter from calculation), Item or Tree."},
         {u"Param1", FK::fkString, {}, u"Name of the filter dimension."},
         {u"Param2",
          FK::fkString,
          {},
          u"If 'Kind' is 'Sum', the value is tree name. If 'Kind' is 'Item', the value is the dimension item."},
         {u"Param3", FK::fkString, {}, u"If 'Kind' is 'Sum', the value is tree sum item."},
         {u"Caption",
          FK::fkString,
          {},
          u"If 'Kind' is 'Sum', the value is the Caption1 of the tree sum. If 'Kind' is 'Item', the value is the "
          u"Caption1 of the dimension item."}},
        RunStepOperation<&TStep::ShowStepFilters>);
    return declaration;
}

// Uses the general CommandDeclaration() with an access record of its own, because this command
// needs a command property on top of the write lock, the write kind and the admin requirement.
const TCommandDeclaration& SetStepVisualDeclaration() {
    // The visual parameters of the database may be given too.
    static constexpr TCommandAccess kAccess{TDatabaseLock::dlWrite,
                                            THttpCommandKind::ckWrite,
                                            kAdminCommandNeeded,
                                            {THttpCommandProperty::cpVisualDatabaseParameters}};
    static const TCommandDeclaration declaration = CommandDeclaration(
        kAccess, u"Set Step Visual", kStepGroup, u"01109099-7347-4C18-93E4-35731B3B930E",
        u"Sets the visual script of a step.",
        [] {
            // The list is put together in a lambda because the visual parameters come as a ready
            // vector, which a braced list cannot take in. It runs once, as part of initialising
            // the static declaration.
            std::vector<TParameterDeclaration> parameters{CalculationParameter()};
            for (TParameterDeclaration& parameter : VisualScriptParameters(kTableParameterGroupText))
                parameters.push_back(std::move(parameter));
            // Step is appended last, after the visual parameters, and not next to Calculation.
            parameters.push_back(StepParameter());
            return parameters;
        }(),
        RunStepOperation<&TStep::SetStepVisual>);
    return declaration;
}

const TCommandDeclaration& ShowStepVisualDeclaration() {
    using FK = TFieldKind;
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Step Visual", kStepGroup, u"F5401FB0-54A9-405D-A8EB-A93F8326EC85",
                        u"Shows the visual script of a step.", {CalculationParameter(), StepParameter()},
                        {{u"Name", FK::fkString, {}, u"Name of the visual script item, e.g. Group, Item, Input..."},
                         {u"Value", FK::fkString, {}, u"Value of the visual script item."}},
                        RunStepOperation<&TStep::ShowStepVisual>);
    return declaration;
}

}  // namespace molvex

#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

// The run of a command on one dimension: the dimension list finds the dimension the command names
// and checks the access the command needs of it (writing the refusal), and only then does the
// operation run: .RunDatabase = OnDimension<TDimensionAccess::daChange, CreateItems>.
template <TDimensionAccess Access, void (*Operation)(TDimension& dimension, TDataCommand& command)>
void OnDimension(TDatabase& database, TDataCommand& command) {
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, Access)) Operation(*dimension, command);
}

// The same for a command that only hands itself to one operation of one of the dimension's lists:
// .RunDatabase = ForwardDimension<TDimensionAccess::daRead, &TDimension::Items, &TItemList::ShowItem>.
template <TDimensionAccess Access, auto List, auto Operation>
void ForwardDimension(TDatabase& database, TDataCommand& command) {
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, Access))
        ((dimension->*List)().*Operation)(command);
}

// The object of one of the dimension's lists that a command names (the first line of the list's
// key word, "<Default>" where the kind has a default), once the dimension and the access the
// command needs of it are checked; nullptr when either refuses, the refusal written. fixed: a fixed
// object is refused too.
template <TDimensionAccess Access, auto List>
auto* CommandObject(TDatabase& database, TDataCommand& command, bool fixed = false) {
    using TList = std::remove_cvref_t<decltype((std::declval<TDimension&>().*List)())>;
    typename TList::TObject* object = nullptr;
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, Access))
        if (!(dimension->*List)().ParseObject(command, fixed, object)) object = nullptr;
    return object;
}

// The run of a command on that object: its operation (a member of the object or a function that
// takes it) runs only when the object is found:
// .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::CreateTreeSum>.
template <TDimensionAccess Access, auto List, auto Operation>
void OnDimensionObject(TDatabase& database, TDataCommand& command) {
    if (auto* object = CommandObject<Access, List>(database, command)) std::invoke(Operation, *object, command);
}

namespace detail {

template <typename>
struct TShowClass;
template <typename T>
struct TShowClass<void (T::*)(TDataCommand&, TStringView) const> {
    using Type = T;
};
template <typename T>
struct TShowClass<void (T::*)(TCommandAnswer&, TStringView) const> {
    using Type = T;
};

template <typename>
struct TDeleteClass;
template <typename T>
struct TDeleteClass<std::optional<int32_t> (T::*)(const TStringList&, THttpCommandStrings&)> {
    using Type = T;
};

}  // namespace detail

// The parameters whose last line names the entry that a listing of one object shows.
inline constexpr char16_t kItemParameterName[] = u"Item";
inline constexpr char16_t kSumParameterName[] = u"Sum";

// The listing of the one entry of an object that the last line of a parameter names (earlier lines
// are passed over): .RunDatabase = OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees,
// ShowNamed<&TTree::ShowTreeItem, kItemParameterName>>.
template <auto Show, const char16_t* Parameter>
void ShowNamed(const typename detail::TShowClass<decltype(Show)>::Type& object, TDataCommand& command) {
    TString name;
    LastGiven(command, Parameter, name);
    (object.*Show)(command, name);
}

// The answer of an operation that changed objects: their count as the statistic's Records, and OK;
// after a refusal the operation's error stands alone.
template <typename TCount>
void AnswerRecords(TDataCommand& command, const std::optional<TCount>& count) {
    if (!count) return;
    command.Statistic().Value(u"Records", *count);
    command.Output().Ok();
}

// The deletion of the entries of an object that the values of a parameter name, each a list of
// names: .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas,
// DeleteNamed<&TFormula::DeleteFormulaItems, kItemParameterName>>.
template <auto Delete, const char16_t* Parameter>
void DeleteNamed(typename detail::TDeleteClass<decltype(Delete)>::Type& object, TDataCommand& command) {
    AnswerRecords(command, (object.*Delete)(command.Texts(Parameter), command.Output()));
}

// Table, Brackets and Nulls as "Show Dimension Tables" and "Show Item Tables" read them.
inline TTablesOptions TablesOptions(const TDataCommand& command) {
    return {.Tables = command.Texts(u"Table"), .Brackets = command.Bool(u"Brackets"), .Nulls = command.Bool(u"Nulls")};
}

// Invisibles as the listings of a tree's items, of its hierarchy and of a formula's items declare it
// (each with its own text) and read it: shown unless it is given false, whatever the declared
// default.
inline TParameterDeclaration InvisiblesParameter(const char16_t* description) {
    return {u"Invisibles",
            THttpCommandParameterKind::pkBoolean,
            {THttpCommandParameterProperty::ppUnique},
            u"True",
            nullptr,
            description};
}

inline bool InvisiblesShown(const TDataCommand& command) {
    return !command.Given(u"Invisibles") || command.Bool(u"Invisibles");
}

// "Create Dimension" and "Edit Dimension": the administrator's change of a dimension's settings,
// answering the dimension's record; each states its name, id, text, whether it edits an existing
// dimension and the list's operation. Each operation is one command's, so the declaration is made
// once per operation, on the first call.
template <auto Operation>
const TCommandDeclaration& DimensionSettingsDeclaration(const char16_t* name, const char16_t* id,
                                                        const char16_t* description, bool edit) {
    static const TCommandDeclaration declaration =
        WriteDeclaration(name, u"Dimension", id, description, DimensionParameters(edit), &ShowDimensionDeclaration(),
                         Forward<&TDatabase::Dimensions, Operation>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

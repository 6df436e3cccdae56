#pragma once

#include <memory>

#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"
#include "model/visual/VisualItem.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kVisualCommandName[] = u"Name of the visual command.";
inline constexpr char16_t kVisualCommandCaption[] = u"Caption (long name) of the visual command.";
inline constexpr char16_t kVisualCommandItemInputs[] =
    u"Kind of the input parameter. 'Item' is a link to another item which uses the 'ItemId'. 'Static' is a text or "
    u"number value.";
inline constexpr char16_t kVisualCommandTarget[] =
    u"Targets in which the visual command can be used: All, Select, Step, Table or Tablecalculation.";
inline constexpr char16_t kVisualCommandDescription[] = u"Description of the visual command.";
inline constexpr char16_t kVisualCommandVersionInfo[] =
    u"Shows the server version number, indicating when the visual command was added or deprecated.";
inline constexpr char16_t kVisualCommandCount[] = u"Deprecated use 'ItemInputs'.";

// The Command parameter of "Show Visual Command" and "Show Visual Command Inputs".
inline TParameterDeclaration VisualCommandParameter() {
    return ObjectParameter(u"Command", u"Name of the visual command ([Command]).");
}

// The fields that describe one function, from Name to Count; Show Visual Commands puts Group first.
std::vector<TFieldDeclaration> VisualCommandFields();

// A new item of the function that the Command parameter names (blanks removed, alias allowed),
// created only to be described. Null after the error is written when the name is empty or names
// no function.
std::unique_ptr<TVisualItem> CreateDescribedVisualItem(TDataCommand& command);

// Name, Caption, ItemInputs, Target, Description, VersionInfo and Count of the item, as values of
// the current record.
void WriteVisualItemDescription(TDataCommand& command, const TVisualItem& item);

}  // namespace molvex

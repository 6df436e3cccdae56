#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"

namespace molvex {

// Version notes of declarations.
inline constexpr char16_t kAddedV510[] = u"Added v5.1.0";
inline constexpr char16_t kAddedV512[] = u"Added v5.1.2";

// Texts that several commands of the group declare; each is stored once and referenced.
inline constexpr char16_t kCommandKindDescription[] =
    u"Kind of the command: Connect (e.g. 'Connect'), File (e.g. 'Delete File', Read (e.g. 'Consolidate Records'), "
    u"System (e.g. 'Create Database') or Write (e.g. 'Update Records').";
inline constexpr char16_t kCommandNeededDescription[] =
    u"Permission needed to run the command: Admin, Database, Designer, Import, Sys, SysTech or Uid.";
inline constexpr char16_t kCommandPropertiesDescription[] =
    u"Properties of the command: CloseConnection, DynamicFields, NoFields, NoParameters, VisualDatabaseParameters "
    u"or VisualQueryParameters";
inline constexpr char16_t kCommandDescriptionDescription[] = u"Description of the command.";
inline constexpr char16_t kCommandDocumentationUrlDescription[] = u"Shows the dcumentation url of the command.";
inline constexpr char16_t kCommandVersionInfoDescription[] =
    u"Shows the server version number, indicating when the command was added or deprecated.";

// The parameter that names the described command; only "Show Database Command" takes it once.
inline TParameterDeclaration DescribedCommandParameter(bool unique) {
    using PP = THttpCommandParameterProperty;
    THttpCommandParameterPropertySet properties{PP::ppBrackets, PP::ppNeeded, PP::ppUpper};
    if (unique) properties.Include(PP::ppUnique);
    return StringParameterWith(u"Command", properties, kParameterCommand);
}

// A declared text that may be absent.
inline TStringView DeclaredText(const char16_t* text) { return text ? TStringView(text) : TStringView(); }

// The command that the Command parameter names, created as a JSON-RPC request would create it,
// only to be inspected. Null after the error is written when the name is empty or names no
// command.
std::unique_ptr<TDataCommand> CreateDescribedCommand(TDataCommand& command);

// The answer of Show Database Command and its listings of fields and parameters: the described
// command's records, written by write, which counts them, between the fields part and the count.
void ShowDescribedCommand(TDataCommand& command, TStringView guard,
                          const std::function<int32_t(TDataCommand& described)>& write);

// Writes kind, needed rights, properties, description, documentation address and version note
// of the described command as string values of the current record.
void WriteCommandDescription(TDataCommand& command, const TDataCommand& described);

}  // namespace molvex

#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"
#include "model/commands/Command.h"

namespace molvex {

inline constexpr const auto& kCommandParameterCommand = kParameterCommand;
inline constexpr char16_t kCommandParameterCommandGroup[] = u"Name of the command group ([CommandGroup]).";
inline constexpr const auto& kCommandParameterIgnoreErrors = kParameterIgnoreErrors;

// What the commands of the two groups declare alike: a session on the database; the lock and kind
// read or write; the administrator right where asked; no fields where asked.
inline TCommandDeclaration StoredCommandDeclaration(const char16_t* name, const char16_t* group, const char16_t* id,
                                                    bool write, bool admin, bool noFields, const char16_t* description,
                                                    std::vector<TParameterDeclaration> parameters,
                                                    void (*run)(TDatabase&, TDataCommand&)) {
    using N = THttpCommandNeeded;
    TCommandDeclaration declaration{.Name = name, .Group = group, .Id = id};
    declaration.Lock = write ? TDatabaseLock::dlWrite : TDatabaseLock::dlRead;
    declaration.Kind = write ? THttpCommandKind::ckWrite : THttpCommandKind::ckRead;
    declaration.Needed = admin ? THttpCommandNeededSet{N::cnAdmin, N::cnDatabase, N::cnUid}
                               : THttpCommandNeededSet{N::cnDatabase, N::cnUid};
    if (noFields) declaration.Properties = {THttpCommandProperty::cpNoFields};
    declaration.Description = description;
    declaration.Parameters = std::move(parameters);
    declaration.RunDatabase = run;
    return declaration;
}

inline TParameterDeclaration StoredStringParameter(const char16_t* name, THttpCommandParameterPropertySet properties,
                                                   const char16_t* description) {
    return StringParameterWith(name, properties, description);
}

// A parameter that names one existing object.
inline TParameterDeclaration StoredNameParameter(const char16_t* name, const char16_t* description) {
    return ObjectParameter(name, description);
}

// What Run Command and Run Command Group give; key is the key word of the command or the group.
inline TRunCommandOptions RunOptions(TDataCommand& command, TStringView key) {
    return {.Name = command.Text(key),
            .Replaces = command.Texts(u"Replace"),
            .IgnoreErrors = command.Bool(u"IgnoreErrors"),
            .Uid = command.Uid()};
}

inline TParameterDeclaration IgnoreErrorsParameter() {
    return SwitchParameter(u"IgnoreErrors", u"False", kCommandParameterIgnoreErrors);
}

// The ten captions first, then the command's own parameters.
inline std::vector<TParameterDeclaration> CaptionsAnd(std::vector<TParameterDeclaration> parameters) {
    return WithCaptions(std::move(parameters));
}

const TCommandDeclaration& ShowCommandDeclaration();
const TCommandDeclaration& ShowCommandGroupDeclaration();
const TCommandDeclaration& ShowCommandGroupCommandsDeclaration();

}  // namespace molvex

#pragma once

#include <utility>
#include <vector>

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The declaration of every built command, each defined in the command's own file.
#define MOLVEX_COMMAND(name) const TCommandDeclaration& name##Declaration();
#include "api/commands/CommandNames.inc"
#undef MOLVEX_COMMAND

// What a group states alike for many of its commands: the lock a command takes, its kind, what it
// needs and the properties it has beyond answering no record.
struct TCommandAccess {
    TDatabaseLock Lock;
    THttpCommandKind Kind;
    THttpCommandNeededSet Needed;
    THttpCommandPropertySet Properties = {};
};

inline constexpr THttpCommandNeededSet kDatabaseCommandNeeded{THttpCommandNeeded::cnDatabase,
                                                              THttpCommandNeeded::cnUid};
inline constexpr THttpCommandNeededSet kAdminCommandNeeded{THttpCommandNeeded::cnAdmin, THttpCommandNeeded::cnDatabase,
                                                           THttpCommandNeeded::cnUid};
inline constexpr THttpCommandNeededSet kImportCommandNeeded{THttpCommandNeeded::cnDatabase,
                                                            THttpCommandNeeded::cnImport, THttpCommandNeeded::cnUid};

// The one operation a command's run calls: on its session's database, or with the command alone.
struct TCommandRun {
    TCommandRun(void (*run)(TDataCommand& command)) : Run(run) {}
    TCommandRun(void (*run)(TDatabase& database, TDataCommand& command)) : RunDatabase(run) {}

    void (*Run)(TDataCommand& command) = nullptr;
    void (*RunDatabase)(TDatabase& database, TDataCommand& command) = nullptr;
};

// A command's declaration from its access and what tells it from the others: its name, group, id,
// description, parameters, what it answers (its own fields, another command's record or no record)
// and its run. A command that answers no record says so.
inline TCommandDeclaration CommandDeclaration(TCommandAccess access, const char16_t* name, const char16_t* group,
                                              const char16_t* id, const char16_t* description,
                                              std::vector<TParameterDeclaration> parameters, TCommandRun run) {
    TCommandDeclaration declaration{.Name = name,
                                    .Group = group,
                                    .Id = id,
                                    .Lock = access.Lock,
                                    .Kind = access.Kind,
                                    .Needed = access.Needed,
                                    .Properties = access.Properties,
                                    .Description = description,
                                    .Parameters = std::move(parameters),
                                    .Run = run.Run,
                                    .RunDatabase = run.RunDatabase};
    declaration.Properties.Include(THttpCommandProperty::cpNoFields);
    return declaration;
}

inline TCommandDeclaration CommandDeclaration(TCommandAccess access, const char16_t* name, const char16_t* group,
                                              const char16_t* id, const char16_t* description,
                                              std::vector<TParameterDeclaration> parameters,
                                              std::vector<TFieldDeclaration> fields, TCommandRun run) {
    TCommandDeclaration declaration =
        CommandDeclaration(access, name, group, id, description, std::move(parameters), run);
    declaration.Properties = access.Properties;
    declaration.Fields = std::move(fields);
    return declaration;
}

inline TCommandDeclaration CommandDeclaration(TCommandAccess access, const char16_t* name, const char16_t* group,
                                              const char16_t* id, const char16_t* description,
                                              std::vector<TParameterDeclaration> parameters,
                                              const TCommandDeclaration* fieldsOf, TCommandRun run) {
    TCommandDeclaration declaration = CommandDeclaration(access, name, group, id, description, std::move(parameters),
                                                         std::vector<TFieldDeclaration>{}, run);
    declaration.FieldsOf = fieldsOf;
    return declaration;
}

// A command that reads or changes its session's database, for a user unless it says what more it
// needs (the admin right, the import right).
inline constexpr TCommandAccess ReadAccess(THttpCommandNeededSet needed = kDatabaseCommandNeeded,
                                           THttpCommandPropertySet properties = {}) {
    return {TDatabaseLock::dlRead, THttpCommandKind::ckRead, needed, properties};
}

inline constexpr TCommandAccess WriteAccess(THttpCommandNeededSet needed = kDatabaseCommandNeeded,
                                            THttpCommandPropertySet properties = {}) {
    return {TDatabaseLock::dlWrite, THttpCommandKind::ckWrite, needed, properties};
}

// A command that changes the accounts or settings of its session's database, an admin's unless it
// says otherwise.
inline constexpr TCommandAccess SystemWriteAccess(THttpCommandNeededSet needed = kAdminCommandNeeded) {
    return {TDatabaseLock::dlWrite, THttpCommandKind::ckSystem, needed};
}

// A command of the server or its connection: it takes no database lock, whatever it works on.
inline constexpr TCommandAccess ServerAccess(THttpCommandKind kind, THttpCommandNeededSet needed,
                                             THttpCommandPropertySet properties = {}) {
    return {TDatabaseLock::dlNone, kind, needed, properties};
}

// A reading command: with its own fields, with the record of another command, or with no record.
inline TCommandDeclaration ReadDeclaration(const char16_t* name, const char16_t* group, const char16_t* id,
                                           const char16_t* description, std::vector<TParameterDeclaration> parameters,
                                           std::vector<TFieldDeclaration> fields, TCommandRun run,
                                           THttpCommandNeededSet needed = kDatabaseCommandNeeded) {
    return CommandDeclaration(ReadAccess(needed), name, group, id, description, std::move(parameters),
                              std::move(fields), run);
}

inline TCommandDeclaration ReadDeclaration(const char16_t* name, const char16_t* group, const char16_t* id,
                                           const char16_t* description, std::vector<TParameterDeclaration> parameters,
                                           const TCommandDeclaration* fieldsOf, TCommandRun run,
                                           THttpCommandNeededSet needed = kDatabaseCommandNeeded) {
    return CommandDeclaration(ReadAccess(needed), name, group, id, description, std::move(parameters), fieldsOf, run);
}

inline TCommandDeclaration ReadDeclaration(const char16_t* name, const char16_t* group, const char16_t* id,
                                           const char16_t* description, std::vector<TParameterDeclaration> parameters,
                                           TCommandRun run, THttpCommandNeededSet needed = kDatabaseCommandNeeded) {
    return CommandDeclaration(ReadAccess(needed), name, group, id, description, std::move(parameters), run);
}

// A changing command: answering the record of another command, or no record.
inline TCommandDeclaration WriteDeclaration(const char16_t* name, const char16_t* group, const char16_t* id,
                                            const char16_t* description, std::vector<TParameterDeclaration> parameters,
                                            const TCommandDeclaration* fieldsOf, TCommandRun run,
                                            THttpCommandNeededSet needed = kDatabaseCommandNeeded) {
    return CommandDeclaration(WriteAccess(needed), name, group, id, description, std::move(parameters), fieldsOf, run);
}

inline TCommandDeclaration WriteDeclaration(const char16_t* name, const char16_t* group, const char16_t* id,
                                            const char16_t* description, std::vector<TParameterDeclaration> parameters,
                                            TCommandRun run, THttpCommandNeededSet needed = kDatabaseCommandNeeded) {
    return CommandDeclaration(WriteAccess(needed), name, group, id, description, std::move(parameters), run);
}

}  // namespace molvex

#pragma once

#include "command/IdentifierList.h"
#include "model/commands/Command.h"

namespace molvex {

class TCommandGroupList;
class TDataCommand;
class TModelDatabase;
class TStoredCommandRunner;

// The stored commands of one database, in number order, names unique ignoring case. Its key word
// is "Command". Deleting commands takes them out of every command group first, so no group ever
// refers to a command that is gone.
class TCommandList : public TTypedIdentifierList<TCommand> {
public:
    TCommandList(TIdentifier* parent, TModelDatabase& database);

    TCommand& Command(size_t index) const { return At(index); }
    // The groups that deletes and "Show Command Command Groups" look into; set once by the database.
    void SetCommandGroups(TCommandGroupList* groups) { FGroups = groups; }

    void CreateCommand(TDataCommand& command);
    void CopyCommand(TDataCommand& command);
    void EditCommand(TDataCommand& command);
    void DeleteCommand(TDataCommand& command);
    void ShowCommand(TDataCommand& command) const;
    void ShowCommands(TDataCommand& command) const;
    void ShowCommandCommandGroups(TDataCommand& command) const;
    void GetCommand(TDataCommand& command) const;
    void SetCommand(TDataCommand& command);
    // The calls go through runner, in the caller's session, under the caller's lock.
    void RunCommand(TDataCommand& command, TStoredCommandRunner& runner) const;

    // Commands/List.tdat, then each command's file, in parallel when the server says so.
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command) const;

private:
    // The command COMMAND names, or nullptr with "Not found." and Command=<value>.
    TCommand* FindCommand(TDataCommand& command) const;

    TModelDatabase& FDatabase;
    TCommandGroupList* FGroups = nullptr;
};

}  // namespace molvex

#pragma once

#include "model/commands/Command.h"
#include "model/objects/NamedObjectList.h"

namespace molvex {

class TCommandGroupList;
class TDataCommand;
class TModelDatabase;
class TStoredCommandRunner;

// The stored commands of one database, in number order, names unique ignoring case. Its key word
// is "Command". Deleting commands takes them out of every command group first, so no group ever
// refers to a command that is gone.
class TCommandList : public TNamedObjectList<TCommand, &TCommand::WriteRecord> {
public:
    TCommandList(TIdentifier* parent, TModelDatabase& database);

    TCommand& Command(size_t index) const { return At(index); }
    // The groups that deletes and "Show Command Command Groups" look into; set once by the database.
    void SetCommandGroups(TCommandGroupList* groups) { FGroups = groups; }

    void ShowCommandCommandGroups(TDataCommand& command) const;
    void GetCommand(TDataCommand& command) const;
    void SetCommand(TDataCommand& command);
    // The calls go through runner, in the caller's session, under the caller's lock.
    void RunCommand(TDataCommand& command, TStoredCommandRunner& runner) const;

private:
    std::unique_ptr<TCommand> NewObject() const override;
    // Out of every group first; a replay in this request may be running one of them, so they stay
    // allocated until the list goes.
    int32_t RemoveObjects(const TIdentifierArray& commands) override;

    TCommandGroupList* FGroups = nullptr;
};

}  // namespace molvex

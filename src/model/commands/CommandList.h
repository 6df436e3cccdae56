#pragma once

#include "model/commands/Command.h"
#include "model/objects/NamedObjectList.h"

namespace molvex {

class TCommandAnswer;
class TCommandGroupList;
class TModelDatabase;
class TStoredCommandRunner;

// What Show Command Command Groups gives: the COMMAND and COMMANDGROUP values (each a comma list;
// none means all), BRACKETS, and whether commands in none of the groups are listed.
struct TShowCommandCommandGroupsOptions {
    TStringList Commands;
    TStringList Groups;
    bool Brackets = false;
    bool Nulls = true;
};

// The stored commands of one database, in number order, names unique ignoring case. Its key word
// is "Command". Deleting commands takes them out of every command group first, so no group ever
// refers to a command that is gone.
class TCommandList : public TNamedObjectList<TCommand, &TCommand::WriteRecord> {
public:
    TCommandList(TIdentifier* parent, TModelDatabase& database);

    TCommand& Command(size_t index) const { return At(index); }
    // The groups that deletes and "Show Command Command Groups" look into; set once by the database.
    void SetCommandGroups(TCommandGroupList* groups) { FGroups = groups; }

    void ShowCommandCommandGroups(const TShowCommandCommandGroupsOptions& options, TCommandAnswer& answer) const;
    void GetCommand(TStringView name, TCommandAnswer& answer) const;
    void SetCommand(const TSetCommandOptions& options, TCommandAnswer& answer);
    // The calls go through runner, in the caller's session, under the caller's lock.
    void RunCommand(const TRunCommandOptions& options, TCommandAnswer& answer, TStoredCommandRunner& runner) const;

private:
    std::unique_ptr<TCommand> NewObject() const override;
    // Out of every group first; a replay in this request may be running one of them, so they stay
    // allocated until the list goes.
    int32_t RemoveObjects(const TIdentifierArray& commands) override;

    TCommandGroupList* FGroups = nullptr;
};

}  // namespace molvex

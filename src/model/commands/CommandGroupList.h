#pragma once

#include "model/commands/CommandGroup.h"
#include "model/objects/NamedObjectList.h"

namespace molvex {

class TCommandAnswer;
class TCommandList;
class TModelDatabase;
class TStoredCommandRunner;

// The command groups of one database, in number order, names unique ignoring case. Its key word
// is "CommandGroup". Its files are read after the command list's, as a group refers to commands
// by number.
class TCommandGroupList : public TNamedObjectList<TCommandGroup, &TCommandGroup::WriteRecord> {
public:
    TCommandGroupList(TIdentifier* parent, TModelDatabase& database, const TCommandList& commands);

    TCommandGroup& CommandGroup(size_t index) const { return At(index); }
    // Takes the commands out of every group before they are deleted.
    void DeleteCommands(const TCommandArray& commands);

    void AddCommandGroupCommand(const TCommandGroupCommandsOptions& options, TCommandAnswer& answer);
    void ClearCommandGroupCommands(TStringView group, TCommandAnswer& answer);
    void DeleteCommandGroupCommand(const TCommandGroupCommandsOptions& options, TCommandAnswer& answer);
    void MoveCommandGroupCommand(const TMoveCommandGroupCommandOptions& options, TCommandAnswer& answer);
    void SetCommandGroupCommands(const TCommandGroupCommandsOptions& options, TCommandAnswer& answer);
    void ShowCommandGroupCommands(TStringView group, TCommandAnswer& answer) const;
    // options.Name names the group; the calls go through runner, in the caller's session.
    void RunCommandGroup(const TRunCommandOptions& options, TCommandAnswer& answer, TStoredCommandRunner& runner) const;

private:
    std::unique_ptr<TCommandGroup> NewObject() const override;
    // A replay in this request may be running one of them: they stay allocated until the list goes.
    int32_t RemoveObjects(const TIdentifierArray& groups) override { return RetireIdentifiers(groups); }

    const TCommandList& FCommands;
};

}  // namespace molvex

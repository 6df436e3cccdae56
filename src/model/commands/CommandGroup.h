#pragma once

#include <vector>

#include "command/Identifier.h"
#include "foundation/HttpCommandStrings.h"

namespace molvex {

class TCommand;
class TCommandList;
class TCommandAnswer;
class TDataCommand;
class TModelDatabase;
class TStoredCommandRunner;

using TCommandArray = std::vector<TCommand*>;

// A named, ordered list of a database's stored commands, run as one unit. It refers to the
// commands and owns none of them.
class TCommandGroup : public TIdentifier {
public:
    TCommandGroup(TModelDatabase& database, const TCommandList& commands) : FDatabase(database), FCommands(commands) {}

    TModelDatabase& Database() const { return FDatabase; }
    size_t Count() const { return FList.size(); }
    const TCommandArray& List() const { return FList; }
    void SetList(TCommandArray list) { FList = std::move(list); }

    // The captions and the command list; not the name or the number.
    void Assign(const TCommandGroup& group);
    // The command's position counted from 0, or -1.
    int FindCommand(const TCommand* command) const;
    // Takes every entry of these commands out; nothing is written.
    void DeleteCommands(const TCommandArray& commands);

    void WriteRecord(TCommandAnswer& command) const;
    void ShowCommandGroupCommands(TDataCommand& command) const;
    void AddCommandGroupCommand(TDataCommand& command);
    void ClearCommandGroupCommands(TDataCommand& command);
    void DeleteCommandGroupCommand(TDataCommand& command);
    void MoveCommandGroupCommand(TDataCommand& command);
    void SetCommandGroupCommands(TDataCommand& command);
    void RunCommandGroup(TDataCommand& command, TStoredCommandRunner& runner) const;

    // CommandGroups/<number>.temp and CommandGroups/<number>.tdat. A number the command list
    // does not hold is left out while loading: a group never refers to a command that is gone.
    bool SaveFile(THttpCommandStrings& output) const;
    bool LoadFile(THttpCommandStrings& output);

private:
    // The commands all COMMAND lines name, each once, in number order; false with "Not found.".
    bool ParseCommands(TDataCommand& command, TCommandArray& commands) const;

    TModelDatabase& FDatabase;
    const TCommandList& FCommands;
    TCommandArray FList;
};

}  // namespace molvex

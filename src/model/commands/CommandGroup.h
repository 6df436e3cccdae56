#pragma once

#include <optional>
#include <vector>

#include "command/Identifier.h"
#include "foundation/HttpCommandStrings.h"

namespace molvex {

class TCommand;
class TCommandAnswer;
class TCommandList;
class TModelDatabase;
class TReplace;
class TStoredCommandRunner;
struct TRunCommandOptions;

using TCommandArray = std::vector<TCommand*>;

// What the commands that change a group's list give: the group, and the COMMAND values, each a
// comma list of stored commands.
struct TCommandGroupCommandsOptions {
    TString CommandGroup;
    TStringList Commands;
};

// What Move Command Group Command gives: the group, the command, and DIRECTION when given.
struct TMoveCommandGroupCommandOptions {
    TString CommandGroup;
    TString Command;
    std::optional<TString> Direction;
};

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
    void ShowCommandGroupCommands(TCommandAnswer& answer) const;
    // commands: the COMMAND values.
    void AddCommandGroupCommand(const TStringList& commands, TCommandAnswer& answer);
    void ClearCommandGroupCommands(TCommandAnswer& answer);
    void DeleteCommandGroupCommand(const TStringList& commands, TCommandAnswer& answer);
    void MoveCommandGroupCommand(const TMoveCommandGroupCommandOptions& options, TCommandAnswer& answer);
    void SetCommandGroupCommands(const TStringList& commands, TCommandAnswer& answer);
    bool RunCommandGroup(const TReplace& replace, const TRunCommandOptions& options, TStoredCommandRunner& runner,
                         THttpCommandStrings& output) const;

    // CommandGroups/<number>.temp and CommandGroups/<number>.tdat. A number the command list
    // does not hold is left out while loading: a group never refers to a command that is gone.
    bool SaveFile(THttpCommandStrings& output) const;
    bool LoadFile(THttpCommandStrings& output);

private:
    // The commands all the values name, each once, in number order; false with "Not found.".
    bool ParseCommands(const TStringList& values, THttpCommandStrings& output, TCommandArray& commands) const;

    TModelDatabase& FDatabase;
    const TCommandList& FCommands;
    TCommandArray FList;
};

}  // namespace molvex

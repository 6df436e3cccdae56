#pragma once

#include <memory>
#include <vector>

#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"

namespace molvex {

struct TDataCommandInfo {
    TString Name;
    TString Group;
};
using TDataCommandInfoArray = std::vector<TDataCommandInfo>;

// The registered commands with their groups, in the order of the command list; "Test" is not
// listed.
void GetDataCommandInfos(TDataCommandInfoArray& list);
// The registered declarations in list order.
const std::vector<const TCommandDeclaration*>& RegisteredCommands();
// The declaration a request name creates (by its letters and digits, older names and "Test"
// included); nullptr when none.
const TCommandDeclaration* FindCommandDeclaration(TStringView name);
// The command object for a request name, the unknown-command answer when nothing matches or the
// name is blank or reads as a comment line. The caller owns it.
std::unique_ptr<TDataCommand> CreateDataCommand(THttpServerContext* context, TStringView name,
                                                THttpCommandEndpoint endpoint);
// The command a request names, for an endpoint, with the run category applied. A name that is
// blank or reads as a comment line names no command: the empty-command answer.
std::unique_ptr<TDataCommand> CreateRequestCommand(THttpServerContext* context, TStringView name,
                                                   THttpCommandEndpoint endpoint, THttpCommandCategory category);
// Builds the registry and checks the declarations: a name or parameter declared twice, or a
// command outside the command list, stops the start-up with an exception.
void CheckCommandDeclarations();
// The same checks for a given set of declarations.
void CheckCommandDeclarations(const std::vector<const TCommandDeclaration*>& declarations);

// The commands that are built, each with its declaration; kept in the command folders.
std::vector<const TCommandDeclaration*> BuiltCommandDeclarations();
const TCommandDeclaration& TestCommandDeclaration();

}  // namespace molvex

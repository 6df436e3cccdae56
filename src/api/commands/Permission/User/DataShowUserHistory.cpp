#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

const TCommandDeclaration& ShowUserHistoryDeclaration() {
    using N = THttpCommandNeeded;
    using FK = TFieldKind;
    static const TCommandDeclaration declaration{
        .Name = u"Show User History",
        .Group = u"Permission/User",
        .Id = u"2695B987-A81B-4C4D-B015-ADB00D1CDD8F",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the user history, e.g. Datetime of creation, inactive, active...",
        .Parameters = {UserParameter()},
        // The actions named are those the user list writes.
        .Fields = {{u"Date", FK::fkString, {}, u"Datetime of the action."},
                   {u"Action",
                    FK::fkString,
                    {},
                    u"Name of the action, e.g. Created, Deactivate, Activate, Admin added or Password changed."}},
        .RunDatabase = RunShowUserHistory,
    };
    return declaration;
}

}  // namespace molvex

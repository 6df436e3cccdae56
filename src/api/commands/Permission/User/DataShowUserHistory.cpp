/*
 * Declares one read command, which takes a single existing user, answers with a date and an action
 * in each record, and leaves the work to RunShowUserHistory.
 */
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

const TCommandDeclaration& ShowUserHistoryDeclaration() {
    using FK = TFieldKind;
    // Built on the first call and kept until the process ends, so callers may hold on to the
    // returned reference.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show User History", u"Permission/User", u"2695B987-A81B-4C4D-B015-ADB00D1CDD8F",
                        u"Shows the user history, e.g. Datetime of creation, inactive, active...", {UserParameter()},
                        // The actions named are those the user list writes.
                        {{u"Date", FK::fkString, {}, u"Datetime of the action."},
                         {u"Action",
                          FK::fkString,
                          {},
                          u"Name of the action, e.g. Created, Deactivate, Activate, Admin added or Password changed."}},
                        RunShowUserHistory, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

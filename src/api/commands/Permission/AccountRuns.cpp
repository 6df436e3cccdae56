/*
 * Carries out the role and user commands: a run takes the texts and flags out of the command,
 * hands them to the role or user list of the database, and turns what comes back into the answer.
 * Creates, copies and edits return a pointer that becomes a one-record answer, deletes answer with
 * a count, and the show commands let the list find the accounts and call back for the output.
 * Flags and texts that were not given travel as empty optionals, so the lists can tell them from
 * given ones. The text handed to Guarded marks the place an unexpected error is reported at, so
 * each run has its own.
 */
#include "api/commands/Permission/AccountRuns.h"

#include <cstdint>
#include <optional>

#include "command/DataCommand.h"
#include "database/Database.h"
#include "security/RoleList.h"
#include "security/UserList.h"

namespace molvex {

namespace {

// Without an Admin line the result is nullopt, with Admin False it is an engaged false. Reading
// Bool alone would merge the two, and an edit could no longer tell a flag to clear from one not
// mentioned.
std::optional<bool> GivenFlag(const TDataCommand& command, TStringView name) {
    return command.Given(name) ? std::optional<bool>(command.Bool(name)) : std::nullopt;
}

std::optional<TString> GivenText(const TDataCommand& command, TStringView name) {
    return command.Given(name) ? std::optional<TString>(command.Text(name)) : std::nullopt;
}

// An answer of records: the fields part, the records write writes, and their count.
template <typename F>
void AnswerRecords(TDataCommand& command, TStringView guard, int32_t records, F&& write) {
    // The count is taken from the caller and not checked against the output, so write must produce
    // exactly that many records, each with its values in the order of the command's fields.
    command.Guarded(guard, [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        write();
        command.EndRecords(records);
    });
}

// The record of the account an operation made or changed; nothing when it refused.
template <typename TAccount>
void AnswerAccount(TDataCommand& command, const TAccount* account) {
    // The type of the account picks the ShowAccount overload at compile time. On null nothing is
    // written here; the lists were given the command's output themselves.
    if (account) ShowAccount(command, *account);
}

// The accounts a delete drops are counted in the answer.
void AnswerDeleted(TDataCommand& command, int32_t deleted) {
    // The number goes out as a statistic value, not as a record: three deleted roles give Records
    // 3 and an Ok, and a count of 0 is answered the same way.
    command.Statistic().Value(u"Records", deleted);
    command.Output().Ok();
}

// Show Role and Show User, Show Roles and Show Users: the record of the account the lines name, and
// the listing of every account's record.
template <typename TAccount>
void ShowNamedAccount(TDataCommand& command, const TAccountList& list, TStringView guard) {
    // The cast is unchecked, so TAccount must be the type the list holds. It cannot be deduced
    // from the arguments, which is why callers name it: TRole with Roles(), TUser with Users().
    list.ShowObject(command, guard,
                    [&](TIdentifier& account) { ShowAccount(command, static_cast<const TAccount&>(account)); });
}

template <typename TAccount>
void ShowAccounts(TDataCommand& command, const TAccountList& list, TStringView guard) {
    // The callback writes only the values of one record, whereas the one for a single account
    // writes a whole answer with its own fields part. The two are not interchangeable.
    list.ShowObjects(command, guard,
                     [&](TIdentifier& account) { WriteAccountRecord(command, static_cast<const TAccount&>(account)); });
}

}  // namespace

// Values are matched to fields by position alone, so a change of order here needs the same change
// in the fields of every command that shows a role.
void WriteAccountRecord(TDataCommand& command, const TRole& role) {
    command.WriteString(role.Name());
    command.WriteBoolean(role.IsAdmin());
    command.WriteBoolean(role.IsDesigner());
    command.WriteBoolean(role.IsImport());
    command.WriteString(role.Worksheet());
}

void WriteAccountRecord(TDataCommand& command, const TUser& user) {
    using IO = TIdentifierOption;
    command.WriteString(user.Name());
    command.WriteBoolean(user.IsActive());
    // These three flags come from the user's own options: a user who has an administrator role but
    // not the option itself shows False.
    command.WriteBoolean(user.Options().Contains(IO::ioAdmin));
    command.WriteBoolean(user.Options().Contains(IO::ioDesigner));
    command.WriteBoolean(user.Options().Contains(IO::ioImport));
    command.WriteBoolean(user.IsFixed());
    command.WriteString(user.Domain());
    // A user without a role still writes an empty value; leaving it out would shift IndividualLog
    // and Worksheet one field to the left.
    command.WriteString(user.Role() ? user.Role()->Name() : TString());
    command.WriteBoolean(user.IsIndividualLog());
    command.WriteString(user.Worksheet());
}

TAccountSettings ReadAccountSettings(const TDataCommand& command) {
    // The initializers fill the struct by position, and the three flags share one type, so
    // swapping two of them would still compile and set the wrong right.
    return {GivenFlag(command, u"Admin"), GivenFlag(command, u"Designer"), GivenFlag(command, u"Import"),
            GivenText(command, u"Worksheet")};
}

TUserSettings ReadUserSettings(const TDataCommand& command) {
    return {ReadAccountSettings(command), GivenFlag(command, u"Active"), GivenFlag(command, u"IndividualLog"),
            GivenText(command, u"Domain"), GivenText(command, u"Role")};
}

void ShowAccount(TDataCommand& command, const TRole& role) {
    AnswerRecords(command, u"920F6C4E-D968-402E-833B-93065260CCAE", 1, [&] { WriteAccountRecord(command, role); });
}

void ShowAccount(TDataCommand& command, const TUser& user) {
    AnswerRecords(command, u"A710EC62-F8D7-45B8-B910-02E92F7F9FAD", 1, [&] { WriteAccountRecord(command, user); });
}

void ShowHistory(TDataCommand& command, const TUser& user) {
    // The count is announced separately from the loop, so HistoryCount must agree with the entries
    // of History. A user without history gets the fields part and zero records.
    AnswerRecords(command, u"3C41469F-7525-406C-82D4-D8521DB70ED6", static_cast<int32_t>(user.HistoryCount()), [&] {
        for (const THistory& h : user.History()) {
            command.WriteString(h.Date);
            command.WriteString(h.Action);
        }
    });
}

void RunCreateRole(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"4373BC61-E8EA-4318-84F5-765E0C52544B", [&] {
        // The record is written inside this guard through ShowAccount, which opens a further guard
        // with its own place.
        AnswerAccount(command, database.Roles().CreateRole(command.Output(), command.Text(u"Role"),
                                                           ReadAccountSettings(command)));
    });
}

void RunCopyRole(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"64B33F3C-18E1-485D-8446-616A3E9D08CB", [&] {
        AnswerAccount(command,
                      database.Roles().CopyRole(command.Output(), command.Text(u"Role"), command.Text(u"Copy")));
    });
}

void RunEditRole(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"DB47C96C-A8B7-4D66-9A18-60E353DD8C37", [&] {
        AnswerAccount(command,
                      database.Roles().EditRole(command.Output(), command.Text(u"Role"), ReadAccountSettings(command)));
    });
}

void RunDeleteRole(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"F513DE53-E742-4046-89C5-C86EEC0479FD", [&] {
        TIdentifierArray roles;
        // When the lines cannot be resolved to roles the run ends without touching the list.
        // DeleteRoles returns a plain count, so unlike the delete of users it has no way to report
        // a refusal here.
        if (database.Roles().ParseIdentifiers(command, true, roles))
            AnswerDeleted(command, database.Roles().DeleteRoles(roles));
    });
}

void RunShowRole(TDatabase& database, TDataCommand& command) {
    ShowNamedAccount<TRole>(command, database.Roles(), u"6E929D01-D8CD-40AE-9AB6-FC6960A7B89B");
}

void RunShowRoles(TDatabase& database, TDataCommand& command) {
    ShowAccounts<TRole>(command, database.Roles(), u"CFA81014-08B4-45CE-97F9-5C7384BD575C");
}

void RunCreateUser(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"8460C305-7851-4C4F-B3C9-97451368E58A", [&] {
        AnswerAccount(command, database.Users().CreateUser(command.Output(), command.Text(u"User"),
                                                           command.Text(u"Password"), ReadUserSettings(command)));
    });
}

void RunCopyUser(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"79BE5758-1014-4FD1-BB70-0B7D01C15D62", [&] {
        AnswerAccount(command, database.Users().CopyUser(command.Output(), command.Text(u"User"), command.Text(u"Copy"),
                                                         command.Text(u"Password")));
    });
}

void RunEditUser(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"5447986F-F6A2-4F98-9545-D37C9B473867", [&] {
        // The settings carry no password; that is changed only by the run below.
        AnswerAccount(command,
                      database.Users().EditUser(command.Output(), command.Text(u"User"), ReadUserSettings(command)));
    });
}

void RunEditUserPassword(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"2016786F-60CA-40E3-BACF-36BBF87DEB3C", [&] {
        // The result is not turned into an answer here, so whatever the client gets comes from the
        // list through the output it is handed.
        database.Users().EditUserPassword(command.Output(), command.Text(u"User"), command.Text(u"Password"));
    });
}

void RunDeleteUser(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"3A9EF7ED-798E-4B96-B24F-C3AFAEF08E2E", [&] {
        TIdentifierArray users;
        if (!database.Users().ParseIdentifiers(command, true, users)) return;
        // The test asks whether there is a count, not whether it is above zero: nullopt ends the
        // run without an answer from here, while 0 is still answered. The list also receives the
        // user who runs the command.
        if (const std::optional<int32_t> deleted =
                database.Users().DeleteUsers(command.Output(), users, command.User().get()))
            AnswerDeleted(command, *deleted);
    });
}

void RunShowUser(TDatabase& database, TDataCommand& command) {
    ShowNamedAccount<TUser>(command, database.Users(), u"78C72231-E010-471C-9EBF-4EFFDEBD73FA");
}

void RunShowUserHistory(TDatabase& database, TDataCommand& command) {
    // Finds the user as Show User does, but answers with the history lines in place of the
    // account's record.
    database.Users().ShowObject(command, u"BC6C23A5-73C6-402B-A103-3F95BD2E938A",
                                [&](TIdentifier& user) { ShowHistory(command, static_cast<const TUser&>(user)); });
}

void RunShowUsers(TDatabase& database, TDataCommand& command) {
    ShowAccounts<TUser>(command, database.Users(), u"8E1695B5-9408-4AB4-B06A-ADABB94C13E0");
}

}  // namespace molvex

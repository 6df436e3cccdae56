/*
 * Declares the login command and turns its parameters into TConnectOptions. The run only gathers
 * the options; ConnectionList().Connect gets them together with the command and does the
 * connecting. ConnectFields describes the answer's record, built from fields of its own and the
 * groups shared with the session commands, and is called once, while the static declaration is
 * initialized.
 */
#include "api/commands/Database/Command/UtilDatabaseCommand.h"
#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/DataCommand.h"
#include "session/ConnectionList.h"

namespace molvex {

namespace {

void RunConnect(TDataCommand& command) {
    TConnectOptions options;
    // Set only when given; otherwise the option keeps the initial value that TConnectOptions gives
    // it.
    if (command.Given(u"Database")) options.Database = command.Text(u"Database");
    options.User = command.Text(u"User");
    options.Password = command.Text(u"Password");
    options.Check = command.Bool(u"Check");
    options.SetCookie = command.Bool(u"SetCookie");
    // The command goes along with the options, as no answer is written here.
    ConnectionList().Connect(options, command);
}

// The session record of a connect: the user and its session, the client, the CSRF headers of a
// cookie session, the user's flags and the database's limits.
std::vector<TFieldDeclaration> ConnectFields() {
    using namespace connection_fields;
    using FK = TFieldKind;
    // Twenty fields in all: these 5, 4 for the client, 2 for CSRF, 6 user flags and 3 limits.
    // Domain and Worksheet sit among the shared fields, which is why SessionFields(false) cannot
    // serve as the start.
    std::vector<TFieldDeclaration> fields{{u"User", FK::fkString, {}, kUser},
                                          {u"Uid", FK::fkString, {}, kUid},
                                          {u"Domain", FK::fkString, {}, u"Domain of the connected user."},
                                          {u"Database", FK::fkString, {}, kDatabase},
                                          {u"Worksheet", FK::fkString, {}, u"Start worksheet of the connected user."}};
    // Appends at the end, so the client's fields take places 6 to 9; moving this call moves them
    // in the answer.
    AddClientFields(fields);
    fields.insert(fields.end(),
                  {{u"CsrfServerHeader",
                    FK::fkString,
                    {},
                    u"CSRF header name, which is sent by the server. It is used when the uid is returned in a cookie. "
                    u"For this, the 'SetCookie' parameter must be 'True'.",
                    kAddedV510},
                   {u"CsrfClientHeader",
                    FK::fkString,
                    {},
                    u"CSRF header name, which must be returned by the client. It is used when the uid is returned in "
                    u"a cookie. For this, the 'SetCookie' parameter must be 'True'.",
                    kAddedV510}});
    // The flags take places 12 to 17, after the two CSRF headers at 10 and 11.
    AddUserFlagFields(fields);
    // The limits close the record at places 18 to 20 and describe the database, not the user.
    fields.insert(fields.end(),
                  {{u"MinYear", FK::fkInteger, {}, u"First year of fixed date dimensions of the database."},
                   {u"MaxYear", FK::fkInteger, {}, u"Last year of fixed date dimensions of the database."},
                   {u"DefaultMaxRecords",
                    FK::fkInteger,
                    {},
                    u"Default maximum number of records to be returned. It is used when 'MaxRecords' is not set in "
                    u"the query."}});
    return fields;
}

}  // namespace

const TCommandDeclaration& ConnectDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // No right is declared as needed, where Show Connection asks for cnUid: the caller has no
    // session yet and receives its Uid from this answer. Check and SetCookie declare False, so a
    // request has to ask for a mere check or for a cookie.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckConnect, {}), u"Connect", u"Database/Connection",
        u"B93E0A57-6C21-4D8F-A4E3-2F7B1D9C5E60",
        u"Connects to the database. The result record contains the connection 'Uid' which is used for "
        u"subsequent commands.",
        {
            {u"Check",
             PK::pkBoolean,
             {PP::ppUnique},
             u"False",
             nullptr,
             u"If 'True' the connection data is verified without logging in. The Uid becomes empty. The default "
             u"value is 'False'."},
            {u"Database",
             PK::pkString,
             {PP::ppNeeded, PP::ppUnique, PP::ppUpper},
             nullptr,
             nullptr,
             u"Name of the database ([Database])."},
            {u"Password", PK::pkString, {PP::ppNeeded, PP::ppUnique}, nullptr, nullptr, u"The password of the user."},
            {u"SetCookie",
             PK::pkBoolean,
             {PP::ppUnique},
             u"False",
             nullptr,
             u"If 'True', the uid is returned in a cookie. The default value is 'False'.",
             kAddedV510},
            {u"User",
             PK::pkString,
             {PP::ppNeeded, PP::ppUnique, PP::ppUpper},
             nullptr,
             nullptr,
             u"Name of the user ([User])."},
        },
        ConnectFields(), RunConnect);
    return declaration;
}

}  // namespace molvex

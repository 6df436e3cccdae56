/*
 * Builds the field lists that describe a session record, so that Connect, Show Connection and Show
 * Connections share names and texts. SessionFields starts a list, and the two Add functions append
 * their group to the end of the list they are given, keeping what is there. The order of the calls
 * is therefore the order of the fields in the answer.
 */
#include "api/commands/Database/Connection/ConnectionCommands.h"

namespace molvex {

namespace connection_fields {

// The included header declares these extern; without that, const at namespace scope would keep
// them local to this file and Connect could not link to them.
const char16_t kDatabase[] = u"Name of the connected database.";
const char16_t kUid[] = u"Unique ID, to identify the connection which is used for subsequent commands.";
const char16_t kUser[] = u"Name of the connected user.";

}  // namespace connection_fields

void AddClientFields(std::vector<TFieldDeclaration>& fields) {
    using FK = TFieldKind;
    fields.insert(fields.end(), {{u"ClientUserAgentHash", FK::fkString, {}, u"Hash of the client user agent."},
                                 {u"ClientIpHash", FK::fkString, {}, u"Hash of the client IP address."},
                                 {u"ServerHost", FK::fkString, {}, u"Ip address of the server."},
                                 {u"ServerPort", FK::fkInteger, {}, u"Port of the server."}});
}

void AddUserFlagFields(std::vector<TFieldDeclaration>& fields) {
    using FK = TFieldKind;
    fields.insert(
        fields.end(),
        {{u"Sys", FK::fkBoolean, {}, u"'True' if user is 'Sys'."},
         {u"SysTech", FK::fkBoolean, {}, u"'True' if user is 'SysTech'."},
         {u"Admin", FK::fkBoolean, {}, u"If 'True' the connected user has admin permissions."},
         {u"Designer", FK::fkBoolean, {}, u"If 'True' the connected user has designer permissions."},
         {u"Import",
          FK::fkBoolean,
          {},
          u"If 'True' the connected user has the permission to import data ('Import Dimension', 'Import "
          u"Table'...), independent of database permissions."},
         {u"Fixed", FK::fkBoolean, {}, u"If 'True' the connected user cannot be changed ('Sys' or 'SysTech')."}});
}

std::vector<TFieldDeclaration> SessionFields(bool last) {
    using namespace connection_fields;
    std::vector<TFieldDeclaration> fields{{u"User", TFieldKind::fkString, {}, kUser},
                                          {u"Uid", TFieldKind::fkString, {}, kUid},
                                          {u"Database", TFieldKind::fkString, {}, kDatabase}};
    // Last comes fourth, between Database and the client's fields: 14 fields with it, 13 without
    // (3, then 4, then 6).
    if (last) fields.push_back({u"Last", TFieldKind::fkString, {}, u"Last contact with the connection."});
    AddClientFields(fields);
    AddUserFlagFields(fields);
    return fields;
}

}  // namespace molvex

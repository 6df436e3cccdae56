#pragma once

#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The fields of the session records. "Show Connection" answers the session's user, key and
// database, the client's fields and the user's flags; "Show Connections" adds the last contact after
// the database. "Connect" places the client's fields and the user's flags among fields of its own.
std::vector<TFieldDeclaration> SessionFields(bool last);
// ClientUserAgentHash, ClientIpHash, ServerHost and ServerPort.
void AddClientFields(std::vector<TFieldDeclaration>& fields);
// Sys, SysTech, Admin, Designer, Import and Fixed.
void AddUserFlagFields(std::vector<TFieldDeclaration>& fields);

// The descriptions of the fields that "Connect" shares with the session records.
namespace connection_fields {
extern const char16_t kDatabase[];
extern const char16_t kUid[];
extern const char16_t kUser[];
}  // namespace connection_fields

}  // namespace molvex

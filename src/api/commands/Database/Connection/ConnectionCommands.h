#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The commands that open, check, show and close sessions.
const TCommandDeclaration& AliveDeclaration();
const TCommandDeclaration& ConnectDeclaration();
const TCommandDeclaration& DisconnectDeclaration();
const TCommandDeclaration& PingDeclaration();
const TCommandDeclaration& ShowConnectionDeclaration();
const TCommandDeclaration& ShowConnectionsDeclaration();

// The field declarations the session records share.
namespace connection_fields {
extern const char16_t kAdmin[];
extern const char16_t kClientIpHash[];
extern const char16_t kClientUserAgentHash[];
extern const char16_t kDatabase[];
extern const char16_t kDesigner[];
extern const char16_t kFixed[];
extern const char16_t kImport[];
extern const char16_t kServerHost[];
extern const char16_t kServerPort[];
extern const char16_t kSys[];
extern const char16_t kSysTech[];
extern const char16_t kUid[];
extern const char16_t kUser[];
}  // namespace connection_fields

}  // namespace molvex

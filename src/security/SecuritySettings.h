#pragma once

#include <cstdint>
#include <memory>

#include "foundation/TypeString.h"

namespace molvex {

// The server settings the security lists read: the password hashes of the built-in users Sys and
// SysTech, which every new user list copies, the iterations of new password hashes and how many
// password computations run at once. The server's control file holds them; until the server sets
// its own, both hashes are those of the initial built-in password.
class TSecuritySettings {
public:
    virtual ~TSecuritySettings() = default;
    virtual TString SysPasswordHash() const;
    virtual TString SysTechPasswordHash() const;
    // The PBKDF2 iterations of new password hashes.
    virtual int32_t PasswordIterations() const { return 210000; }
    // The PBKDF2 computations that may run at once in the process (TPasswordPool).
    virtual int32_t PasswordThreads() const { return 2; }
};

const TSecuritySettings& SecuritySettings();
// For start-up and tests; nullptr restores the defaults.
void SetSecuritySettings(std::shared_ptr<const TSecuritySettings> settings);

}  // namespace molvex

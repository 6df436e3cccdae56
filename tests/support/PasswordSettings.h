#pragma once

#include <cstdint>
#include <memory>

#include "security/SecuritySettings.h"

namespace molvex::test {

// New password hashes in tests take this many PBKDF2 iterations: the server's default costs a
// tenth of a second per hash, which a suite of many logons and created users cannot pay.
inline constexpr int32_t kTestPasswordIterations = 1000;

class TTestSecuritySettings : public TSecuritySettings {
public:
    explicit TTestSecuritySettings(int32_t iterations = kTestPasswordIterations) : FIterations(iterations) {}
    int32_t PasswordIterations() const override { return FIterations; }

private:
    int32_t FIterations;
};

// Installs security settings with few iterations for its lifetime, then the defaults again.
class TPasswordSettingsScope {
public:
    explicit TPasswordSettingsScope(int32_t iterations = kTestPasswordIterations) {
        SetSecuritySettings(std::make_shared<TTestSecuritySettings>(iterations));
    }
    ~TPasswordSettingsScope() { SetSecuritySettings(nullptr); }
    TPasswordSettingsScope(const TPasswordSettingsScope&) = delete;
    TPasswordSettingsScope& operator=(const TPasswordSettingsScope&) = delete;
};

}  // namespace molvex::test

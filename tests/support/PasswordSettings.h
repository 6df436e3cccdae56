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
    explicit TTestSecuritySettings(int32_t iterations = kTestPasswordIterations, int32_t threads = 2)
        : FIterations(iterations), FThreads(threads) {}
    int32_t PasswordIterations() const override { return FIterations; }
    int32_t PasswordThreads() const override { return FThreads; }

private:
    int32_t FIterations;
    int32_t FThreads;
};

// Installs security settings with few iterations for its lifetime, then the defaults again.
class TPasswordSettingsScope {
public:
    explicit TPasswordSettingsScope(int32_t iterations = kTestPasswordIterations, int32_t threads = 2) {
        SetSecuritySettings(std::make_shared<TTestSecuritySettings>(iterations, threads));
    }
    ~TPasswordSettingsScope() { SetSecuritySettings(nullptr); }
    TPasswordSettingsScope(const TPasswordSettingsScope&) = delete;
    TPasswordSettingsScope& operator=(const TPasswordSettingsScope&) = delete;
};

}  // namespace molvex::test

/*
 * Holds the process's current security settings in one slot, which SetSecuritySettings replaces;
 * while it is empty, SecuritySettings answers with a static default object.
 */
#include "security/SecuritySettings.h"

#include "foundation/ProcessObject.h"
#include "security/UtilPassword.h"

namespace molvex {

namespace {

TProcessObject<const TSecuritySettings>& Slot() {
    static TProcessObject<const TSecuritySettings> slot;
    return slot;
}

}  // namespace

TString TSecuritySettings::SysPasswordHash() const {
    // Computed on the first call and kept, so later calls do no hashing; C++ makes this
    // initialization run once even with several threads.
    static const TString hash = Sha512BuiltInPasswordHash(false, kInitialBuiltInPassword);
    return hash;
}

TString TSecuritySettings::SysTechPasswordHash() const {
    static const TString hash = Sha512BuiltInPasswordHash(true, kInitialBuiltInPassword);
    return hash;
}

const TSecuritySettings& SecuritySettings() {
    static const TSecuritySettings defaults;
    const TSecuritySettings* settings = Slot().Get();
    return settings ? *settings : defaults;
}

void SetSecuritySettings(std::shared_ptr<const TSecuritySettings> settings) { Slot().Set(std::move(settings)); }

}  // namespace molvex

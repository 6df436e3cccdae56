/*
 * Answers which settings the log follows: the object in the process-wide slot, read without a
 * lock, or a static default object while the slot is empty or was reset with nullptr.
 */
#include "foundation/LogSettings.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "foundation/ProcessObject.h"

namespace molvex {

namespace {

TProcessObject<const TLogSettings>& Slot() {
    static TProcessObject<const TLogSettings> slot;
    return slot;
}

const TLogSettings& DefaultSettings() {
    static const TLogSettings settings;
    return settings;
}

}  // namespace

const TLogSettings& LogSettings() {
    const TLogSettings* settings = Slot().Get();
    return settings != nullptr ? *settings : DefaultSettings();
}

void SetLogSettings(std::shared_ptr<const TLogSettings> settings) { Slot().Set(std::move(settings)); }

}  // namespace molvex

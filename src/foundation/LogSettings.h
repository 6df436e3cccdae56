#pragma once

#include <memory>

#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// The server settings the log reads on every entry. The server implements it; until one is set
// the log directory is empty, so nothing is written to files.
class TLogSettings {
public:
    virtual ~TLogSettings() = default;
    // The directory of the daily log files; files are written only when it is not blank.
    virtual TString LogDirectory() const { return TString(); }
    // The kinds whose entries reach the log files.
    virtual THttpCommandKindSet LogKinds() const { return {}; }
    // The request header that carries the CSRF token; its value never reaches a log.
    virtual TString CsrfHeaderName() const { return u"X-CSRF-Token"; }
};

// The process's log settings. Safe to call from any thread.
const TLogSettings& LogSettings();
// For start-up and tests; nullptr restores the settings without a log directory. Replaced
// settings are kept alive until the process ends, so a reference handed out earlier never
// dangles.
void SetLogSettings(std::shared_ptr<const TLogSettings> settings);

}  // namespace molvex

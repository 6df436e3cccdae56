#pragma once

#include "foundation/TypeString.h"

namespace molvex {

class TServerSettings;

// CHECKTLS: the built-in server's TLS files checked as a start checks them, then the certificate
// and its key loaded together, so a wrong key or key password shows before a start fails on it.
// shown gets what the certificate says (subject and expiry); false with the first error.
bool CheckTls(const TServerSettings& settings, TStringList& shown, TString& error);
// Prints what CheckTls found, or its error; the process's exit code.
int RunCheckTls(const TServerSettings& settings);

}  // namespace molvex

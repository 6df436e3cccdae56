/*
 * Answers which rights a user has and keeps its password hash and change history. Rights are
 * worked out at each call from the user's own option flags and, where a role is set, from the
 * role, so a change of either shows at once. The hash is read and written under its own mutex; the
 * other members here take no lock.
 */
#include "security/User.h"

#include "command/DataCommand.h"
#include "foundation/Clock.h"
#include "foundation/FormatSettings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"

namespace molvex {

using IO = TIdentifierOption;

const TUser* CommandUser(const THttpCommand& command) { return dynamic_cast<const TUser*>(command.User().get()); }

bool TUser::IsAdmin() const { return Has(IO::ioAdmin) || (FRole && FRole->IsAdmin()); }

// An admin counts as designer even without the designer flag, and IsImport follows the same rule.
bool TUser::IsDesigner() const { return IsAdmin() || Has(IO::ioDesigner) || (FRole && FRole->IsDesigner()); }

bool TUser::IsImport() const { return IsAdmin() || Has(IO::ioImport) || (FRole && FRole->IsImport()); }

TString TUser::PasswordHash() const {
    std::lock_guard<std::mutex> lock(FPasswordMutex);
    return FPasswordHash;
}

void TUser::SetPasswordHash(TString hash) {
    std::lock_guard<std::mutex> lock(FPasswordMutex);
    FPasswordHash = std::move(hash);
}

bool TUser::ReplacePasswordHash(const TString& expected, TString hash) {
    std::lock_guard<std::mutex> lock(FPasswordMutex);
    // Compare and assignment share one lock, so a hash set after the caller read the expected one
    // makes this fail and is kept.
    if (FPasswordHash != expected) return false;
    FPasswordHash = std::move(hash);
    return true;
}

TString TUser::CheckWorksheet() const {
    if (!FWorksheet.empty()) return FWorksheet;
    return FRole ? FRole->Worksheet() : TString();
}

TString TUser::HistoryInfo() const {
    TStringList parts;
    if (Has(IO::ioAdmin)) parts.push_back(u"Admin");
    if (Has(IO::ioDesigner)) parts.push_back(u"Designer");
    if (!FDomain.empty()) parts.push_back(u"Domain=" + FDomain);
    if (Has(IO::ioImport)) parts.push_back(u"Import");
    if (Has(IO::ioInactive)) parts.push_back(u"Inactive");
    if (Has(IO::ioIndividualLog)) parts.push_back(u"IndividualLog");
    if (FRole) parts.push_back(u"Role=" + FRole->Name());
    if (!FWorksheet.empty()) parts.push_back(u"Worksheet=" + FWorksheet);
    if (parts.empty()) return TString();
    // An admin with role Sales gives " (Admin,Role=Sales)"; the leading blank lets callers append
    // it directly to their text.
    return u" (" + StrJoin(parts, u",", false, false, false) + u")";
}

void TUser::AddHistory(TStringView action) {
    int y, m, d, h, n, s, ms;
    const double now = Clock().Now();
    DecodeDate(now, y, m, d);
    DecodeTime(now, h, n, s, ms);
    const TString sep(1, HostFormatSettings().TimeSeparator);
    auto two = [](int v) { return StrAlignRight(IntToStr(v), 2, u'0'); };
    // Padding keeps the width fixed, so hour 9 is written as 09.
    TString date = StrAlignRight(IntToStr(y), 4, u'0') + u"-" + two(m) + u"-" + two(d) + u" " + two(h) + sep + two(n) +
                   sep + two(s);
    FHistory.push_back({std::move(date), TString(action)});
}

}  // namespace molvex

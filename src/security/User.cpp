#include "security/User.h"

#include <exception>

#include "command/DataCommand.h"
#include "foundation/Clock.h"
#include "foundation/FormatSettings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"

namespace molvex {

using IO = TIdentifierOption;

bool TUser::IsAdmin() const { return Has(IO::ioAdmin) || (FRole && FRole->IsAdmin()); }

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
    return u" (" + StrJoin(parts, u",", false, false, false) + u")";
}

void TUser::AddHistory(TStringView action) {
    int y, m, d, h, n, s, ms;
    const double now = Clock().Now();
    DecodeDate(now, y, m, d);
    DecodeTime(now, h, n, s, ms);
    const TString sep(1, HostFormatSettings().TimeSeparator);
    auto two = [](int v) { return StrAlignRight(IntToStr(v), 2, u'0'); };
    TString date = StrAlignRight(IntToStr(y), 4, u'0') + u"-" + two(m) + u"-" + two(d) + u" " + two(h) + sep + two(n) +
                   sep + two(s);
    FHistory.push_back({std::move(date), TString(action)});
}

void TUser::ShowUser(TDataCommand& command) const {
    command.Guarded(u"A710EC62-F8D7-45B8-B910-02E92F7F9FAD", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        WriteRecord(command);
        command.EndRecords(1);
    });
}

void TUser::WriteRecord(TDataCommand& command) const {
    command.WriteString(Name());
    command.WriteBoolean(IsActive());
    command.WriteBoolean(Has(IO::ioAdmin));
    command.WriteBoolean(Has(IO::ioDesigner));
    command.WriteBoolean(Has(IO::ioImport));
    command.WriteBoolean(IsFixed());
    command.WriteString(FDomain);
    command.WriteString(FRole ? FRole->Name() : TString());
    command.WriteBoolean(IsIndividualLog());
    command.WriteString(FWorksheet);
}

void TUser::ShowUserHistory(TDataCommand& command) const {
    command.Guarded(u"3C41469F-7525-406C-82D4-D8521DB70ED6", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        for (const THistory& h : FHistory) {
            command.WriteString(h.Date);
            command.WriteString(h.Action);
        }
        const int32_t records = static_cast<int32_t>(FHistory.size());
        command.EndRecords(records);
    });
}

}  // namespace molvex

#include <optional>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Global/Log/LogCommands.h"
#include "command/DataCommand.h"
#include "database/DatabaseList.h"
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using PK = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;

constexpr char16_t kEarliestText[] = u"1990-01-01";
constexpr THttpCommandNeededSet kLogDeleteNeeded{THttpCommandNeeded::cnAdmin, THttpCommandNeeded::cnUid};

TParameterDeclaration DateParameter() {
    return {u"Date",
            PK::pkString,
            {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
            nullptr,
            nullptr,
            u"Date (YYYY-MM-DD) until which log files should be deleted. If 'Date' and 'Days' are not set, all log "
            u"files will be deleted."};
}

TParameterDeclaration DaysParameter() {
    return {u"Days",
            PK::pkInteger,
            {PP::ppUnique},
            nullptr,
            nullptr,
            u"Number of days back before the log files should be deleted. If 'Date' and 'Days' are not set, all log "
            u"files will be deleted. If 'Date' is set, 'Days' is not used."};
}

double EarliestDate() { return EncodeDate(1990, 1, 1); }

// YYYY-MM-DD, the month and the day with one or two digits; false for any other text and for a
// day that does not exist.
bool ParseDateText(TStringView text, double& date) {
    const TString trimmed = StrTrim(text);
    int parts[3] = {0, 0, 0};
    int part = 0, digits = 0;
    for (const char16_t c : trimmed) {
        if (c == u'-') {
            if (digits == 0 || ++part > 2) return false;
            digits = 0;
        } else if (c >= u'0' && c <= u'9') {
            parts[part] = parts[part] * 10 + (c - u'0');
            if (++digits > (part == 0 ? 4 : 2)) return false;
        } else {
            return false;
        }
    }
    if (part != 2 || digits == 0) return false;
    return TryEncodeDate(parts[0], parts[1], parts[2], date);
}

// The day up to which (that day included) files go, from Date, else from Days; none when neither
// is given. Days is not read when Date is given, so a bad Days beside a Date is no error.
bool ReadDateLimit(TDataCommand& command, std::optional<double>& limit) {
    THttpCommandStrings& output = command.Output();
    const double today = DateOf(Clock().Now());
    const double earliest = EarliestDate();
    limit.reset();
    const TString dateText = command.Text(u"Date");
    if (!StrTrim(dateText).empty()) {
        double date = 0;
        if (!ParseDateText(dateText, date)) {
            output.Error(u"Invalid date.");
            output.Value(u"Date", TStringView(dateText));
            return false;
        }
        if (date > today || date < earliest) {
            output.Error(TString(u"Invalid date. Days from '") + kEarliestText + u"' till today are allowed.");
            output.Value(u"Date", TStringView(dateText));
            return false;
        }
        limit = date;
        return true;
    }
    if (!command.Given(u"Days") || StrTrim(command.Text(u"Days")).empty()) return true;
    const int32_t days = command.Integer(u"Days");
    const auto allowed = static_cast<int32_t>(today - earliest);
    if (days < 0 || days > allowed) {
        output.Error(TString(u"Invalid days. Days from '") + kEarliestText + u"' (" + IntToStr(allowed) +
                     u") till today (0) are allowed.");
        output.Value(u"Days", TStringView(command.Text(u"Days")));
        return false;
    }
    limit = today - days - 1;
    return true;
}

// The frame of the three delete commands: the date limit, then the walk of the log directory under
// the log's lock, which is free again before the command's own entry is written.
void DeleteLogFiles(TDataCommand& command, TLogFileKind kind, const TStringList& databases = {}) {
    std::optional<double> limit;
    if (!ReadDateLimit(command, limit)) return;
    int32_t count = 0;
    const bool walked = Log().DeleteFiles(
        [&](TStringView name) {
            double date = 0;
            TString database;
            if (!LogFileNameDate(kind, name, date, &database)) return false;
            if (limit && date > *limit) return false;
            if (databases.empty()) return true;
            const TString key = StrUpper(database);
            for (const TString& wanted : databases)
                if (wanted == key) return true;
            return false;
        },
        count);
    if (!walked) {
        command.Output().Error(u"Invalid or empty log directory.");
        return;
    }
    command.Statistic().Value(u"Files", count);
    command.Output().Ok();
}

void RunDeleteSystemLog(TDataCommand& command) {
    command.Guarded(u"7E6DE05C-1A6B-40FA-975E-5B4135698078", [&] { DeleteLogFiles(command, TLogFileKind::lfSystem); });
}

void RunDeleteWebLog(TDataCommand& command) {
    command.Guarded(u"4D3B0894-F34A-4EEB-B6BB-EC79AE035E80", [&] { DeleteLogFiles(command, TLogFileKind::lfWeb); });
}

// The names are read under the database list's lock alone; files of databases that are not loaded
// go too when no Database line is given.
void RunDeleteDatabaseLog(TDataCommand& command) {
    command.Guarded(u"251FE246-A510-461F-8329-7E294FAA8C6A", [&] {
        TDatabaseList& list = DatabaseList();
        TStringList databases;
        {
            TLockScope lock(list.Lock(), false);
            if (!lock.Locked()) return;
            TIdentifierArray named;
            if (!list.ParseIdentifiers(command, false, named)) return;
            for (const TIdentifier* database : named) databases.push_back(StrUpperTrim(database->Name()));
        }
        DeleteLogFiles(command, TLogFileKind::lfDatabase, databases);
    });
}

}  // namespace

const TCommandDeclaration& DeleteSystemLogDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(kLogDeleteNeeded), u"Delete System Log", kLogGroup, u"A3355A6B-DECC-4146-A242-3320A9DE3329",
        u"Deletes the system log files (System_YYYY_MM_DD.log)", {DateParameter(), DaysParameter()},
        RunDeleteSystemLog);
    return declaration;
}

const TCommandDeclaration& DeleteWebLogDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(kLogDeleteNeeded), u"Delete Web Log", kLogGroup, u"1129818A-BBAC-47C2-947A-CA3327E624F9",
        u"Deletes the web log files (Web_YYYY_MM_DD.log).", {DateParameter(), DaysParameter()}, RunDeleteWebLog);
    return declaration;
}

// It takes no database lock: it reads the database list, whose lock comes before every database's,
// so holding its own database's lock while it waits for the list's could wait for ever for an
// unload that holds the list's lock and waits for that database.
const TCommandDeclaration& DeleteDatabaseLogDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kLogDeleteNeeded), u"Delete Database Log", kLogGroup,
        u"821063CF-CB21-4645-9C21-67D2348D1465", u"Deletes the database log files (Data_<Database>_YYYY_MM_DD.log).",
        {{u"Database",
          PK::pkString,
          {PP::ppUpper},
          nullptr,
          nullptr,
          u"Name of the database ([Database]). If empty, all database log files will be deleted."},
         DateParameter(),
         DaysParameter()},
        RunDeleteDatabaseLog);
    return declaration;
}

}  // namespace molvex

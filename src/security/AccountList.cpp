/*
 * Holds what account lists have in common: name lookups that report to the client, and the Admin,
 * Designer and Import flags with their stored lines. When FindAccount or EditableAccount returns
 * null, the error and the name are already in the output. The flags live as options on the
 * identifier: MergeAccountFlags works out a set, SetAccountFlags stores it, and WriteAccountFlags
 * and ReadAccountFlag turn it into "Key=Value" text and back.
 */
#include "security/AccountList.h"

#include "command/UtilCheck.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"

namespace molvex {

using IO = TIdentifierOption;

TAccountFlags MergeAccountFlags(TAccountFlags current, const TAccountSettings& settings) {
    // A setting that is not given keeps the current flag.
    TAccountFlags flags{settings.Admin.value_or(current.Admin), settings.Designer.value_or(current.Designer),
                        settings.Import.value_or(current.Import)};
    // Admin overrides the other two: Admin on with Designer off still gives all three.
    if (flags.Admin) flags.Designer = flags.Import = true;
    return flags;
}

TAccountList::TAccountList(TIdentifier* parent, TString key, int32_t hashSize, TSecurityDatabase& database,
                           const TAccountTexts& texts)
    : TIdentifierList(parent, std::move(key), hashSize), FDatabase(database), FTexts(texts) {}

bool TAccountList::CheckAccountName(THttpCommandStrings& output, TStringView name) const {
    if (CheckNameError(output, Key(), name)) return false;
    if (!FindNameHashIdentifier(name)) return true;
    output.Error(FTexts.Exists);
    output.Value(Key(), name);
    return false;
}

TIdentifier* TAccountList::FindAccount(THttpCommandStrings& output, TStringView name, const char16_t* message) const {
    TIdentifier* account = FindNameHashIdentifier(name);
    if (account) return account;
    output.Error(message);
    output.Value(Key(), name);
    return nullptr;
}

TIdentifier* TAccountList::EditableAccount(THttpCommandStrings& output, TStringView name) const {
    TIdentifier* account = FindAccount(output, name, FTexts.Invalid);
    // A null goes straight back, since FindAccount has reported it.
    if (!account || !account->IsFixed()) return account;
    output.Error(FTexts.Fixed);
    output.Value(Key(), name);
    return nullptr;
}

void TAccountList::SetAccountOption(TIdentifier& account, TIdentifierOption option, bool on) {
    if (on)
        account.Options().Include(option);
    else
        account.Options().Exclude(option);
}

// Sets or clears all three options, so flags must be the full set and not just the changes.
void TAccountList::SetAccountFlags(TIdentifier& account, TAccountFlags flags) {
    SetAccountOption(account, IO::ioAdmin, flags.Admin);
    SetAccountOption(account, IO::ioDesigner, flags.Designer);
    SetAccountOption(account, IO::ioImport, flags.Import);
}

// Expects a count, then that many strings. Each line is handed to set as soon as it is read, so
// after a false result the earlier lines have already been applied.
bool TAccountList::ReadAccountLines(TFileReader& reader,
                                    const std::function<void(const TString&, const TString&)>& set) {
    int32_t lines;
    if (!reader.ReadInteger(lines)) return false;
    for (int32_t k = 0; k < lines; ++k) {
        TString line;
        if (!reader.ReadString(line)) return false;
        // Splits at the first "=", so a value may contain more of them; a line without one is a
        // key with an empty value.
        const size_t eq = line.find(u'=');
        set(line.substr(0, eq), eq == TString::npos ? TString() : line.substr(eq + 1));
    }
    return true;
}

// Only ever switches a flag on: "Admin=" with a false value leaves the option as it was.
void TAccountList::ReadAccountFlag(TIdentifier& account, const TString& key, const TString& value) {
    if (key == u"Admin" && StrToBoolean(value)) account.Options().Include(IO::ioAdmin);
    if (key == u"Designer" && StrToBoolean(value)) account.Options().Include(IO::ioDesigner);
    if (key == u"Import" && StrToBoolean(value)) account.Options().Include(IO::ioImport);
}

// Writes no count, so a caller whose lines go through ReadAccountLines must include these three in
// its own. The keys must match those in ReadAccountFlag.
void TAccountList::WriteAccountFlags(TFileWriter& writer, const TIdentifier& account) {
    const TIdentifierOptionSet& options = account.Options();
    writer.WriteString(u"Admin=" + StrBool(options.Contains(IO::ioAdmin)));
    writer.WriteString(u"Designer=" + StrBool(options.Contains(IO::ioDesigner)));
    writer.WriteString(u"Import=" + StrBool(options.Contains(IO::ioImport)));
}

}  // namespace molvex

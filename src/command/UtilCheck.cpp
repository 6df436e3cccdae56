/*
 * Checks names, captions and file names given with a command, and cleans names. The checks write
 * their error to output themselves but answer in opposite senses: a name check returns true when
 * it found an error, a file check returns true when the file is there. The shorter name checks end
 * in the one that takes maxLength, which stops at its first error.
 */
#include "command/UtilCheck.h"

#include <filesystem>
#include <system_error>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// CheckCleanName replaces or drops these same six characters. Change both together, or a cleaned
// name could still be refused.
bool IsReserved(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u'=' || c == u'[' || c == u']'; }

// How much of a name too long to take an answer shows.
constexpr size_t kShownNameLength = 100;

}  // namespace

int32_t MaxNameLength() { return CommandHost().MaxNameLength(); }

bool CheckNameErrorEx(THttpCommandStrings& output, TStringView label, TStringView name, bool required,
                      bool checkReserved, int32_t maxLength) {
    if (required && StrTrimView(name).empty()) {
        output.Error(u"Empty " + TString(label) + u".");
        return true;
    }
    // Compared as signed 64-bit numbers, so neither side wraps. The length counts surrounding
    // spaces too, since only the blank test trims; a name exactly at the limit passes.
    if (required && static_cast<int64_t>(name.size()) > maxLength) {
        output.Error(u"Name too long.");
        output.Value(u"Name", name.substr(0, kShownNameLength));
        output.Value(u"Length", static_cast<int64_t>(name.size()));
        return true;
    }
    if (checkReserved) {
        for (char16_t c : name) {
            if (IsReserved(c)) {
                output.Error(u"Char is reserved: = [ ]");
                output.Value(label, name);
                return true;
            }
        }
    }
    return false;
}

// Only a name has a limit: a caption's check does not read it.
bool CheckNameErrorEx(THttpCommandStrings& output, TStringView label, TStringView name, bool required,
                      bool checkReserved) {
    return CheckNameErrorEx(output, label, name, required, checkReserved, required ? MaxNameLength() : 0);
}

bool CheckNameError(THttpCommandStrings& output, TStringView label, TStringView name) {
    return CheckNameErrorEx(output, label, name, true, true);
}

bool CheckFileExists(THttpCommandStrings& output, TStringView fileName) {
    return CheckFileExists(output, fileName, fileName);
}

bool CheckFileExists(THttpCommandStrings& output, TStringView fileName, TStringView shown) {
    if (fileName.empty()) {
        output.Error(u"File is empty.");
        return false;
    }
    std::error_code error;
    // With the error code a failed query does not throw but counts as not found, as a directory
    // does.
    if (!std::filesystem::is_regular_file(std::filesystem::path(StrToUtf8(FileToSlash(fileName))), error)) {
        output.Error(u"File not found.");
        output.Value(u"File", shown);
        return false;
    }
    return true;
}

// "a[1]=b" becomes "a(1)b". The result can be empty, as for "==", so a required name still has to
// be checked afterwards.
TString CheckCleanName(TStringView name) {
    TString result;
    result.reserve(name.size());
    for (char16_t c : name) {
        if (c == u'[') {
            result.push_back(u'(');
        } else if (c == u']') {
            result.push_back(u')');
        } else if (c != u'\t' && c != u'\n' && c != u'\r' && c != u'=') {
            result.push_back(c);
        }
    }
    return result;
}

}  // namespace molvex

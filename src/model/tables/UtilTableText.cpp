/*
 * Escapes String values for the line-based text copy of a table and reports failures of the files
 * an import reads. The two import functions bracket the reading: OpenTableImportFile before the
 * first line, TableImportFileRead after the last, since a failure midway shows only in the
 * reader's state.
 */
#include "model/tables/UtilTableText.h"

#include <cerrno>
#include <system_error>

#include "command/UtilImportExport.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TextReader.h"
#include "foundation/UtilString.h"

namespace molvex {

TString TableTextString(TStringView value) {
    TString text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (c == u'\t') {
            text += u"&#9;";
        } else if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') {
            text += u"&#10;";
            // Skips the LF of the pair, so "a\r\nb" becomes "a&#10;b" and not "a&#10;&#10;b".
            ++i;
        } else if (c == u'\n') {
            text += u"&#10;";
        } else if (c == u'\r') {
            text += u"&#13;";
        } else {
            text += c;
        }
    }
    return text;
}

bool OpenTableImportFile(THttpCommandStrings& output, TTextReader& reader, const TString& path,
                         const std::optional<TTextEncoding>& coding, TStringView name) {
    // Cleared first, so that a value left by an earlier call is not reported; an Open that fails
    // without setting errno is answered as EIO.
    errno = 0;
    if (reader.Open(path, coding)) return true;
    const int error = errno != 0 ? errno : EIO;
    output.Error(u"Reading file.");
    output.Value(u"File", name);
    output.Value(u"Message", Utf8ToStr(std::generic_category().message(error)));
    return false;
}

bool TableImportFileRead(THttpCommandStrings& output, const TTextReader& reader, TStringView name) {
    // Tested first, so that an overlong line gets its own error and not the general one as well.
    if (LineTooLong(output, reader, name)) return false;
    if (!reader.Failed()) return true;
    output.Error(u"Reading file.");
    output.Value(u"File", name);
    return false;
}

}  // namespace molvex

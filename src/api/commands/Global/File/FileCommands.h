#pragma once

#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

inline constexpr THttpCommandNeededSet kDesignerCommandNeeded{
    THttpCommandNeeded::cnDatabase, THttpCommandNeeded::cnDesigner, THttpCommandNeeded::cnUid};

inline constexpr char16_t kFileParameterBase64[] =
    u"If 'True' the file is base64 encoded. The default value is 'False'. This is useful if file is not a text file.";
inline constexpr char16_t kFileParameterDirectory[] =
    u"Path of the directory ([Directory]). The root directory is the 'Files' folder of the database on the server.";
inline constexpr char16_t kFileParameterFile[] =
    u"Name/path of the file ([Directory/File]). The root directory is the 'Files' directory of the database on the "
    u"server.";

inline TParameterDeclaration FileBase64Parameter() {
    return SwitchParameter(u"Base64", u"False", kFileParameterBase64);
}

// The one file or directory a command works on; its "/" become "\" in the check.
inline TParameterDeclaration FileParameter() {
    using PP = THttpCommandParameterProperty;
    return StringParameterWith(u"File", {PP::ppBrackets, PP::ppFile, PP::ppNeeded, PP::ppUnique}, kFileParameterFile);
}

// The directory of "Create Directory", "Delete Directory" and "Move File".
inline TParameterDeclaration FileDirectoryParameter() {
    return ObjectNameParameter(u"Directory", kFileParameterDirectory);
}

// The file record of "Show File", which "Rename File" and "Set File" answer too, after the level
// that "Show Files" puts first.
inline std::vector<TFieldDeclaration> FileRecordFields(bool level) {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields;
    if (level) fields.push_back({u"Level", FK::fkInteger, {}, u"Level of the file or directory."});
    fields.push_back({u"Kind", FK::fkString, {}, u"Kind of the file: File or Directory."});
    fields.push_back({u"Name", FK::fkString, {}, u"Name of the file."});
    fields.push_back({u"File", FK::fkString, {}, u"Name and path of the file."});
    fields.push_back({u"Parent", FK::fkString, {}, u"Parent directory of the file."});
    fields.push_back({u"Size", FK::fkInt64, {}, u"Size of the file in kilobyte."});
    fields.push_back({u"Permissions", FK::fkInteger, {}, u"Number of permissions of the file."});
    return fields;
}

}  // namespace molvex

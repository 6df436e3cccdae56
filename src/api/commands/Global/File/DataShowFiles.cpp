/*
 * Declares "Show Files", which walks a directory of the file area and answers one record per entry
 * found. The three parameters choose where the walk starts, whether it goes into sub directories
 * and which entries are written.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& ShowFilesDeclaration() {
    // Directory has no ppNeeded, and RunShowFiles accepts an empty one as the area's root.
    // FileRecordFields(true) puts Level first because the run writes the entry's level before the
    // shared record; changing one without the other would shift the columns. Permissions is 0 for
    // directories.
    static const TCommandDeclaration declaration = ReadDeclaration(u"Show Files", u"Global/File", u"96A52EDD-BFFC-4994-90F7-0BD0825F6B8B", u"Shows the files of a directory.", {{u"Directory",
                           THttpCommandParameterKind::pkString,
                           {THttpCommandParameterProperty::ppBrackets, THttpCommandParameterProperty::ppUnique},
                           nullptr,
                           nullptr,
                           u"Path of the directory and file extension ([Directory]). The root directory is the "
                           u"'Files' folder of the database on the server, e.g. Planning/Import/*.txt"},
                          {u"OnlyDirectories",
                           THttpCommandParameterKind::pkBoolean,
                           {THttpCommandParameterProperty::ppUnique},
                           u"False",
                           nullptr,
                           u"If 'True' only directories are shown. The default value is 'False'."},
                          {u"SubDirectories",
                           THttpCommandParameterKind::pkBoolean,
                           {THttpCommandParameterProperty::ppUnique},
                           u"True",
                           nullptr,
                           u"If 'True' the sub directories are also shown. The default value is 'True'."}},
                          FileRecordFields(true), RunShowFiles, kDesignerCommandNeeded);
    return declaration;
}

}  // namespace molvex

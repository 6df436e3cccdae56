#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

namespace {

constexpr const char16_t* kCaptionExports[] = {u"If 'True' caption 1 is exported. The default value is 'True'.",
                                               u"If 'True' caption 2 is exported. The default value is 'True'.",
                                               u"If 'True' caption 3 is exported. The default value is 'True'.",
                                               u"If 'True' caption 4 is exported. The default value is 'True'.",
                                               u"If 'True' caption 5 is exported. The default value is 'True'.",
                                               u"If 'True' caption 6 is exported. The default value is 'True'.",
                                               u"If 'True' caption 7 is exported. The default value is 'True'.",
                                               u"If 'True' caption 8 is exported. The default value is 'True'.",
                                               u"If 'True' caption 9 is exported. The default value is 'True'.",
                                               u"If 'True' caption 10 is exported. The default value is 'True'."};

std::vector<TParameterDeclaration> ExportParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters{
        {u"Brackets",
         PK::pkBoolean,
         {PP::ppUnique},
         u"True",
         nullptr,
         u"If 'True' the dimension items are exported with brackets ([Item]). The default value is 'True'."}};
    for (size_t i = 0; i < std::size(kCaptionNames); ++i)
        parameters.push_back({kCaptionNames[i], PK::pkBoolean, {PP::ppUnique}, u"True", nullptr, kCaptionExports[i]});
    parameters.insert(parameters.end(), {VariablesCodingParameter(),
                                         VariablesFieldSeparatorParameter(),
                                         {u"File",
                                          PK::pkString,
                                          {PP::ppBrackets, PP::ppFile, PP::ppNeeded, PP::ppUnique},
                                          nullptr,
                                          nullptr,
                                          u"Name/path of the export file. The file is exported on the server."},
                                         {u"Header",
                                          PK::pkBoolean,
                                          {PP::ppUnique},
                                          u"True",
                                          nullptr,
                                          u"If 'True' the header is exported. The default value is 'True'."},
                                         {u"MaxRecords",
                                          PK::pkInteger,
                                          {PP::ppUnique},
                                          u"500000",
                                          nullptr,
                                          u"Maximum number of records to be exported. The default value is 500000."},
                                         VariablesQuotedParameter(),
                                         {u"Value",
                                          PK::pkBoolean,
                                          {PP::ppUnique},
                                          u"True",
                                          nullptr,
                                          u"If 'True' the variable value is exported. The default value is 'True'."}});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ExportVariablesDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Export Variables", u"Global/Variable", u"5E2A9C71-3D84-4B6F-A0E5-C19F7B3D2A86",
                        u"Exports the variables to a text file. The text file is saved on the server.",
                        ExportParameters(), OnVariables<RunExportVariables>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

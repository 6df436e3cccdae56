#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

namespace {

constexpr const char16_t* kCaptionColumns[] = {
    u"Column of caption 1 ([Column1]).", u"Column of caption 2 ([Column1]).", u"Column of caption 3 ([Column1]).",
    u"Column of caption 4 ([Column1]).", u"Column of caption 5 ([Column1]).", u"Column of caption 6 ([Column1]).",
    u"Column of caption 7 ([Column1]).", u"Column of caption 8 ([Column1]).", u"Column of caption 9 ([Column1]).",
    u"Column of caption 10 ([Column1])."};

std::vector<TParameterDeclaration> ImportParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters{
        {u"Adjust",
         PK::pkBoolean,
         {PP::ppUnique},
         u"True",
         nullptr,
         u"If 'True' protected command chars are replaced: '[' becomes '(', ']' becomes ')' and '=' becomes empty. "
         u"The default value is 'True'."}};
    for (size_t i = 0; i < std::size(kCaptionNames); ++i)
        parameters.push_back({kCaptionNames[i],
                              PK::pkString,
                              {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                              nullptr,
                              nullptr,
                              kCaptionColumns[i]});
    parameters.insert(
        parameters.end(),
        {{u"Clear",
          PK::pkBoolean,
          {PP::ppUnique},
          u"True",
          nullptr,
          u"If 'True' all variables are deleted before import. The default value is 'True'."},
         VariablesCodingParameter(),
         {u"Contains",
          PK::pkString,
          {PP::ppUnique, PP::ppUpper},
          nullptr,
          nullptr,
          u"If not empty, only rows containing this value are imported."},
         VariablesFieldSeparatorParameter(),
         {u"File",
          PK::pkString,
          {PP::ppBrackets, PP::ppFile, PP::ppNeeded, PP::ppUnique},
          nullptr,
          nullptr,
          u"Name/path of the import file. The file is imported on the server."},
         {u"Headers",
          PK::pkInteger,
          {PP::ppUnique},
          u"0",
          nullptr,
          u"Number of header lines. These are skipped at the import. The default value is '0'."},
         {u"IgnoreErrors",
          PK::pkBoolean,
          {PP::ppUnique},
          u"False",
          nullptr,
          u"If 'True' errors are ignored. If 'False' the command is stopped and an error message is displayed. The "
          u"default value is 'False'."},
         {u"MaxRecords",
          PK::pkInteger,
          {PP::ppUnique},
          u"0",
          nullptr,
          u"Max number of records to be imported. The default value is '0', which means all records are imported."},
         VariablesQuotedParameter(),
         {u"Skip",
          PK::pkString,
          {PP::ppUnique, PP::ppUpper},
          nullptr,
          nullptr,
          u"If not empty, rows containing the specified value are skipped."},
         {u"Value",
          PK::pkString,
          {PP::ppBrackets, PP::ppUnique},
          nullptr,
          nullptr,
          u"Column of the variable value ([Column1]). This is always a text value."},
         {u"Variable",
          PK::pkString,
          {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
          nullptr,
          nullptr,
          u"Column of the variable ([Column1])."}});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ImportVariablesDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Variables", u"Global/Variable", u"A83F5D26-7C19-4E4B-92D0-6B1E8F4C3A57",
                         u"Imports the variables from a text file. The text file is loaded from the server.",
                         ImportParameters(), OnVariables<RunImportVariables>, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

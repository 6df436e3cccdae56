/*
 * Converts a script language between its enum value, its display name and the command parameter.
 * The name reader falls back to Pascal, while the parameter reader reports an error for what it
 * does not know.
 */
#include "model/scripts/UtilScript.h"

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"

namespace molvex {

TString ScriptLanguageName(TScriptLanguage language) {
    return language == TScriptLanguage::laBasic ? u"Basic" : u"Pascal";
}

TScriptLanguage ScriptLanguageFromName(TStringView name) {
    return StrSame(name, u"Basic") ? TScriptLanguage::laBasic : TScriptLanguage::laPascal;
}

bool ParseScriptLanguage(THttpCommandStrings& output, TStringView value, TScriptLanguage& language) {
    // No case folding happens here: "BAS" matches, while "Bas" would end in the error below.
    if (value == u"BASIC" || value == u"BAS" || value == u"B") {
        language = TScriptLanguage::laBasic;
        return true;
    }
    if (value == u"PASCAL" || value == u"PAS" || value == u"P") {
        language = TScriptLanguage::laPascal;
        return true;
    }
    output.Error(u"Invalid language.");
    output.Value(u"Language", value);
    return false;
}

}  // namespace molvex

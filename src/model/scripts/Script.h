#pragma once

#include <memory>

#include "foundation/HttpCommandStrings.h"
#include "model/objects/PermissionedObject.h"
#include "model/scripts/ScriptRunner.h"

namespace molvex {

class TCommandAnswer;
class TUser;

// A stored Pascal or Basic program of a database: its source lines, the names of the number and
// text fields its runs answer with, and who may run it. The output names are replaced whole,
// never changed in place, and no two names of one kind are the same ignoring case.
class TScript : public TPermissionedObject {
public:
    using TPermissionedObject::TPermissionedObject;

    TScriptLanguage Language() const { return FLanguage; }
    void SetLanguage(TScriptLanguage language) { FLanguage = language; }
    const TStringList& Text() const { return *FText; }
    void SetText(TStringList text) { FText = std::make_shared<const TStringList>(std::move(text)); }
    const TStringList& DoubleOutputs() const { return FDoubleOutputs; }
    const TStringList& StringOutputs() const { return FStringOutputs; }
    void SetDoubleOutputs(TStringList names) { FDoubleOutputs = std::move(names); }
    void SetStringOutputs(TStringList names) { FStringOutputs = std::move(names); }
    size_t DoubleOutputsCount() const { return FDoubleOutputs.size(); }
    size_t StringOutputsCount() const { return FStringOutputs.size(); }

    // The language, the text, both kinds of output names and the captions; not the name, the
    // number or the permissions.
    void Assign(const TScript& script);
    // The higher of the role's and the user's own entry; system administrators always may.
    bool RunAllowed(const TUser* user) const;
    // "Run" or "None" for the user.
    TString PermissionString(const TUser* user) const;
    // False with "No run permission." and Script=<name>.
    bool CheckRun(const TUser* user, THttpCommandStrings& output) const;
    // What a run copies as it starts, so that edits and deletes of the script leave it alone.
    TScriptRunSource RunSource() const;

    void WriteRecord(TCommandAnswer& command) const;
    void ShowScriptFields(TCommandAnswer& answer) const;
    void GetScript(TCommandAnswer& answer) const;
    // The TEXT values in input order, cut of trailing blanks and line breaks (TrimmedTextLines),
    // become the source.
    void SetScript(const TStringList& values, THttpCommandStrings& output);

    // Scripts/<number>.temp, and Scripts/<number>.tdat when it exists.
    bool SaveFile(THttpCommandStrings& output) const;
    bool LoadFile(THttpCommandStrings& output);

private:
    TScriptLanguage FLanguage = TScriptLanguage::laPascal;
    // Replaced whole, never changed in place: a run holds on to the text it started with.
    std::shared_ptr<const TStringList> FText = std::make_shared<const TStringList>();
    TStringList FDoubleOutputs;
    TStringList FStringOutputs;
};

}  // namespace molvex

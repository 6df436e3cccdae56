#pragma once

#include <atomic>
#include <vector>

#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TDatabase;
class THttpCommandParameterList;
struct TCommandDeclaration;

// One declared parameter of a command. The texts are constants of the program; a declaration
// refers to them and never copies them.
struct TParameterDeclaration {
    const char16_t* Name;
    THttpCommandParameterKind Kind;
    THttpCommandParameterPropertySet Properties = {};
    const char16_t* Default = nullptr;
    const TStringList* Allowed = nullptr;
    const char16_t* Description = nullptr;
    const char16_t* VersionInfo = nullptr;
};

// One declared result field of a command.
struct TFieldDeclaration {
    const char16_t* Name;
    TFieldKind Kind;
    THttpCommandFieldPropertySet Properties = {};
    const char16_t* Description = nullptr;
    const char16_t* VersionInfo = nullptr;
};

// The parameters every command object of one declaration starts from, made with the first of
// them and then only read (TDeclaredCommand). A copy of a declaration is another declaration,
// which makes its own. One whose parameter list or needs were replaced or resized after its
// first command (tests build declarations as they go) makes them per command from then on, and
// the commands made before keep theirs; declarations are constants of the program, and one
// whose parameters are rewritten in place is not told apart.
class TDeclaredParameters {
public:
    TDeclaredParameters() = default;
    TDeclaredParameters(const TDeclaredParameters&) {}
    // Keeps what it made: commands made before still refer to it.
    TDeclaredParameters& operator=(const TDeclaredParameters&) { return *this; }
    ~TDeclaredParameters();

    // nullptr when the declaration no longer is what they were made from.
    const THttpCommandParameterList* Get(const TCommandDeclaration& declaration) const;

private:
    struct TMade;
    mutable std::atomic<const TMade*> FMade{nullptr};
};

// Everything a command is: its name and group, lock, kind, needs, properties, texts, parameters
// and fields, and the one operation its run calls. The command core, the registry, the
// self-description commands and the API documents all read this one declaration.
struct TCommandDeclaration {
    const char16_t* Name;
    const char16_t* Group;
    const char16_t* Id;
    TDatabaseLock Lock = TDatabaseLock::dlNone;
    THttpCommandKind Kind = THttpCommandKind::ckNone;
    THttpCommandNeededSet Needed = {};
    THttpCommandPropertySet Properties = {};
    const char16_t* Description = u"";
    const char16_t* VersionInfo = u"";
    std::vector<TParameterDeclaration> Parameters = {};
    std::vector<TFieldDeclaration> Fields = {};
    // A command that answers with another command's record declares that command's fields.
    const TCommandDeclaration* FieldsOf = nullptr;
    void (*Run)(TDataCommand& command) = nullptr;
    // The run of a command on its session's database, given typed; not called without one.
    void (*RunDatabase)(TDatabase& database, TDataCommand& command) = nullptr;
    TDeclaredParameters SharedParameters = {};

    const std::vector<TFieldDeclaration>& DeclaredFields() const { return FieldsOf ? FieldsOf->Fields : Fields; }
};

// The run of a command that only hands itself to one operation of one of its database's lists:
// .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::CreateItems>.
template <auto List, auto Operation>
void Forward(TDatabase& database, TDataCommand& command) {
    ((database.*List)().*Operation)(command);
}

}  // namespace molvex

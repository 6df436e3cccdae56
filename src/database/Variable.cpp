/*
 * Copies a variable's value and captions, and keeps them in one file per variable, named by its
 * number, as sections that the load picks by name.
 */
#include "database/Variable.h"

#include "command/UtilObjectFile.h"

namespace molvex {

// The number and name are not copied.
void TVariable::Assign(const TVariable& variable) {
    FValue = variable.FValue;
    SetCaptions(variable.Captions());
}

bool TVariable::LoadFile(THttpCommandStrings& output, TStringView folder) {
    const TObjectFileObject object{Number(), Name()};
    return LoadObjectFile(output, ObjectFileName(folder, Number(), u"tdat"), &object,
                          [&](TFileReader& reader, int32_t, const TString& section) {
                              if (section == u"Captions") {
                                  // The section holds no count: the array's fixed size says how
                                  // many strings are read, so it must match what SaveFile writes.
                                  TCaptionArray captions;
                                  for (TString& caption : captions) reader.ReadString(caption);
                                  SetCaptions(captions);
                              } else if (section == u"Value") {
                                  reader.ReadString(FValue);
                              }
                              // Sections of later versions are skipped as their name alone.
                              return !reader.Failed();
                          });
}

bool TVariable::SaveFile(THttpCommandStrings& output, TStringView folder) const {
    const TObjectFileObject object{Number(), Name()};
    // Goes to a .temp file, so the last save's .tdat stays intact until CommitDatabaseSave renames
    // the new file over it.
    return SaveObjectFile(output, ObjectFileName(folder, Number(), u"temp"), &object, [&](TFileWriter& writer) {
        writer.WriteString(u"Captions");
        for (const TString& caption : Captions()) writer.WriteString(caption);
        writer.WriteString(u"Value");
        writer.WriteString(FValue);
    });
}

}  // namespace molvex

#pragma once

#include <functional>
#include <memory>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/IdentifierList.h"
#include "command/UtilCommandParallel.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

// A list of named, captioned objects of one database that keep their contents in files of their
// own under one folder: the object the key word names, create, copy, edit and delete, and the list
// and object files. A family states how its object is made (NewObject), the parameters of its own
// that a create or an edit reads, and Show, the object's answer to a create, copy or edit.
template <typename T, void (T::*Show)(TDataCommand&) const>
class TNamedObjectList : public TTypedIdentifierList<T> {
public:
    // folder: under the database's directory; it names the list file's section too.
    TNamedObjectList(TIdentifier* parent, TString key, TModelDatabase& database, TString folder)
        : TTypedIdentifierList<T>(parent, std::move(key), 1024), FDatabase(database), FFolder(std::move(folder)) {}

    // <Folder>/List.tdat, then each object's file, in parallel when the server says so.
    bool LoadFile(THttpCommandStrings& output) {
        const TString folder = FDatabase.DatabaseDirectory() + u"/" + FFolder;
        if (!this->LoadListFile(output, ListFileName(folder, u"tdat"), FFolder, [&] { return NewObject(); }))
            return false;
        return ForEachIndexReported(
            output, this->Count(), CommandHost().Parallel(),
            [&](size_t index, THttpCommandStrings& report) { return this->At(index).LoadFile(report); });
    }

    bool SaveFile(THttpCommandStrings& output) const {
        const TString folder = FDatabase.DatabaseDirectory() + u"/" + FFolder;
        if (!this->SaveListFile(output, ListFileName(folder, u"temp"), FFolder)) return false;
        return SaveObjectFiles(
            output, this->Count(), CommandHost().Parallel(),
            [&](size_t index, THttpCommandStrings& report) { return this->At(index).SaveFile(report); });
    }

protected:
    // Reads the family's own parameters of a create or an edit and sets them on the object; false,
    // with the error written, when one is invalid, and then the object is neither added nor changed.
    using TFill = std::function<bool(T&)>;

    TModelDatabase& Database() const { return FDatabase; }
    // A new object of the family, empty, for a create, a copy or a load.
    virtual std::unique_ptr<T> NewObject() const = 0;
    // Takes the objects a delete names out of the list; the number taken out.
    virtual int32_t RemoveObjects(const TIdentifierArray& objects) {
        return static_cast<int32_t>(this->DeleteIdentifiers(objects));
    }

    // The object the key word names, or nullptr with "Not found." and <Key>=<value>.
    T* FindObject(TDataCommand& command) const {
        TIdentifier* identifier = nullptr;
        if (!this->ParseIdentifier(command, false, identifier)) return nullptr;
        return &this->Of(*identifier);
    }

    T* CreateObject(TDataCommand& command, TStringView guard, const TFill& fill = {}) {
        T* created = nullptr;
        command.Guarded(guard, [&] {
            TString name;
            TCaptionArray captions;
            if (!this->ParseCreate(command, name, captions)) return;
            std::unique_ptr<T> object = NewObject();
            object->SetName(name);
            object->SetCaptions(captions);
            if (fill && !fill(*object)) return;
            created = &this->Insert(std::move(object));
            (created->*Show)(command);
        });
        return created;
    }

    // The copy takes the source's contents (Assign), not its permissions.
    void CopyObject(TDataCommand& command, TStringView guard) {
        command.Guarded(guard, [&] {
            TIdentifier* identifier = nullptr;
            const TString copy = StrTrim(command.Text(u"Copy"));
            if (!this->ParseCopy(command.Output(), TStringView(StrTrim(this->KeyValue(command))), copy, identifier))
                return;
            std::unique_ptr<T> object = NewObject();
            object->SetName(copy);
            object->Assign(this->Of(*identifier));
            (this->Insert(std::move(object)).*Show)(command);
        });
    }

    void EditObject(TDataCommand& command, TStringView guard, const TFill& fill = {}) {
        command.Guarded(guard, [&] {
            TString name;
            TCaptionArray captions;
            TIdentifier* identifier = nullptr;
            if (!this->ParseEdit(command, name, captions, identifier)) return;
            T& object = this->Of(*identifier);
            if (fill && !fill(object)) return;
            object.SetName(name);
            object.SetCaptions(captions);
            (object.*Show)(command);
        });
    }

    // fixed: whether the objects may be named as built-in ones are (ParseIdentifiers).
    void DeleteObjects(TDataCommand& command, TStringView guard, bool fixed) {
        command.Guarded(guard, [&] {
            TIdentifierArray objects;
            if (!this->ParseIdentifiers(command, fixed, objects)) return;
            command.Statistic().Value(u"Records", RemoveObjects(objects));
            command.Output().Ok();
        });
    }

private:
    TModelDatabase& FDatabase;
    TString FFolder;
};

}  // namespace molvex

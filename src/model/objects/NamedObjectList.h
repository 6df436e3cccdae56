#pragma once

#include <functional>
#include <memory>

#include "command/CommandAnswer.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/IdentifierList.h"
#include "command/UtilCommandParallel.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

// What tells a family's shows, create, copy, edit and delete apart: the guard that names each in
// the block of an unexpected error, and whether a delete refuses built-in objects.
struct TNamedObjectOperations {
    // The show of the object the key word names, the listing, and the one-record answer that the
    // show, a create, a copy and an edit give; nullptr where that record is written inside the
    // guard of the operation that answers with it.
    const char16_t* ShowGuard;
    const char16_t* ShowAllGuard;
    const char16_t* RecordGuard;
    const char16_t* CreateGuard;
    const char16_t* CopyGuard;
    const char16_t* EditGuard;
    const char16_t* DeleteGuard;
    bool DeleteRefusesFixed;
};

// A list of named, captioned objects of one database that keep their contents in files of their
// own under one folder: the object the key word names, create, copy, edit and delete, and the list
// and object files. A family states how its object is made (NewObject), the parameters of its own
// that a create reads (ReadNewFields), and WriteRecord, the object's record in the shows and the
// answers of a create, a copy or an edit.
template <typename T, void (T::*WriteRecord)(TCommandAnswer&) const>
class TNamedObjectList : public TTypedIdentifierList<T> {
public:
    // folder: under the database's directory; it names the list file's section too.
    TNamedObjectList(TIdentifier* parent, TString key, TModelDatabase& database, TString folder,
                     const TNamedObjectOperations& operations)
        : TTypedIdentifierList<T>(parent, std::move(key), 1024),
          FDatabase(database),
          FFolder(std::move(folder)),
          FOperations(operations) {}

    // The object the key word names, as its one record.
    void ShowOne(TDataCommand& command) const {
        command.Guarded(FOperations.ShowGuard, [&] {
            const T* object = FindObject(command);
            if (object && MayShow(*object, command)) ShowRecord(*object, command);
        });
    }

    // The object the key word names, or nullptr with "Not found." and <Key>=<value>.
    T* FindObject(TDataCommand& command) const {
        TIdentifier* identifier = nullptr;
        if (!this->ParseIdentifier(command, false, identifier)) return nullptr;
        return &this->Of(*identifier);
    }
    // The object of that name, bound by the command, or nullptr with "Not found." and <Key>=<name>.
    T* FindObject(THttpCommandStrings& output, TStringView name) const {
        TIdentifier* identifier = nullptr;
        if (!this->ParseIdentifier(output, name, false, identifier)) return nullptr;
        return &this->Of(*identifier);
    }

    // The object of that name, bound by the command, handed to act under the guard; "Not found."
    // and <Key>=<name> when there is none.
    template <typename F>
    void OnObject(TStringView name, TCommandAnswer& answer, TStringView guard, F&& act) const {
        answer.Guarded(guard, [&] {
            if (T* object = FindObject(answer.Output(), name)) act(*object);
        });
    }

    // Every object's record, as the listing parameters ask.
    void ShowAll(TDataCommand& command) const {
        this->ShowObjects(command, FOperations.ShowAllGuard,
                          [&](TIdentifier& object) { (this->Of(object).*WriteRecord)(command); });
    }

    // Answers with the new object; nullptr when nothing was created.
    T* CreateObject(TDataCommand& command) {
        T* created = nullptr;
        command.Guarded(FOperations.CreateGuard, [&] {
            TString name;
            TCaptionArray captions;
            if (!this->ParseCreate(command, name, captions)) return;
            std::unique_ptr<T> object = NewObject();
            object->SetName(name);
            object->SetCaptions(captions);
            if (!ReadNewFields(command, *object)) return;
            created = &this->Insert(std::move(object));
            ShowRecord(*created, command);
        });
        return created;
    }

    // The copy takes the source's contents (Assign), not its permissions.
    void CopyObject(TDataCommand& command) {
        command.Guarded(FOperations.CopyGuard, [&] {
            TIdentifier* identifier = nullptr;
            const TString copy = StrTrim(command.Text(u"Copy"));
            if (!this->ParseCopy(command.Output(), TStringView(StrTrim(this->KeyValue(command))), copy, identifier))
                return;
            std::unique_ptr<T> object = NewObject();
            object->SetName(copy);
            object->Assign(this->Of(*identifier));
            ShowRecord(this->Insert(std::move(object)), command);
        });
    }

    // The name and the captions.
    void EditObject(TDataCommand& command) { EditObjectFields(command, FOperations.EditGuard, {}); }

    // Every object named first: one unknown name deletes nothing.
    void DeleteObjects(TDataCommand& command) {
        command.Guarded(FOperations.DeleteGuard, [&] {
            TIdentifierArray objects;
            if (!this->ParseIdentifiers(command, FOperations.DeleteRefusesFixed, objects)) return;
            command.Statistic().Value(u"Records", RemoveObjects(objects));
            command.Output().Ok();
        });
    }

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
    // Reads the family's own parameters of an edit and sets them on the object; false, with the
    // error written, when one is invalid, and then the object is not changed.
    using TFill = std::function<bool(T&)>;

    TModelDatabase& Database() const { return FDatabase; }
    // A new object of the family, empty, for a create, a copy or a load.
    virtual std::unique_ptr<T> NewObject() const = 0;
    // Reads the family's own parameters of a create and sets them on the new object; false, with
    // the error written, when one is invalid, and then nothing is created.
    virtual bool ReadNewFields(TDataCommand& /*command*/, T& /*object*/) { return true; }
    // Whether the caller may see the object ShowOne found; false with the error written.
    virtual bool MayShow(const T& /*object*/, TDataCommand& /*command*/) const { return true; }
    // Takes the objects a delete names out of the list; the number taken out.
    virtual int32_t RemoveObjects(const TIdentifierArray& objects) {
        return static_cast<int32_t>(this->DeleteIdentifiers(objects));
    }

    void ShowRecord(const T& object, TCommandAnswer& command) const {
        const auto write = [&] {
            command.WriteFieldsPart();
            command.InitRecords();
            (object.*WriteRecord)(command);
            command.EndRecords(1);
        };
        if (FOperations.RecordGuard)
            command.Guarded(FOperations.RecordGuard, write);
        else
            write();
    }

    // An edit that reads the family's own parameters beside the name and the captions.
    void EditObjectFields(TDataCommand& command, TStringView guard, const TFill& fill) {
        command.Guarded(guard, [&] {
            TString name;
            TCaptionArray captions;
            TIdentifier* identifier = nullptr;
            if (!this->ParseEdit(command, name, captions, identifier)) return;
            T& object = this->Of(*identifier);
            if (fill && !fill(object)) return;
            object.SetName(name);
            object.SetCaptions(captions);
            ShowRecord(object, command);
        });
    }

private:
    TModelDatabase& FDatabase;
    TString FFolder;
    TNamedObjectOperations FOperations;
};

}  // namespace molvex

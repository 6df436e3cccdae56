#pragma once

#include "command/IdentifierList.h"
#include "foundation/UtilString.h"

namespace molvex {

class TDimension;
class TModelDatabase;

// A list of the named objects built over one dimension's items (its trees, formulas or
// distributions): the dimension is the list's parent, and the objects are found through a hash of
// 1024 buckets.
class TDimensionObjectList : public TIdentifierList {
public:
    TDimensionObjectList(TDimension& dimension, TString key);
    ~TDimensionObjectList() override;

    TDimension& Dimension() const;
    TModelDatabase* Database() const;

protected:
    // The default rule of the lists whose objects carry a default flag (trees and formulas; T has
    // Default() and SetDefault()). The object that holds the flag, or none.
    template <typename T>
    T* DefaultObject() const {
        for (size_t i = 0; i < Count(); ++i)
            if (auto& object = static_cast<T&>((*this)[i]); object.Default()) return &object;
        return nullptr;
    }
    // An object that has just taken the flag takes it from the one that held it. Otherwise, when
    // no object holds it, the object named like the dimension takes it, else the first by name.
    template <typename T>
    void UpdateDefaultObject(T* changed) {
        if (changed && changed->Default()) {
            for (size_t i = 0; i < Count(); ++i) {
                auto& object = static_cast<T&>((*this)[i]);
                if (&object == changed || !object.Default()) continue;
                object.SetDefault(false);
                break;
            }
            return;
        }
        if (Count() == 0 || DefaultObject<T>()) return;
        T* chosen = static_cast<T*>(FindNameHashIdentifier(DimensionName()));
        if (!chosen) {
            // In number order, so of names that compare equal the lower number stays.
            for (size_t i = 0; i < Count(); ++i) {
                auto& object = static_cast<T&>((*this)[i]);
                if (!chosen || StrCompareText(object.Name(), chosen->Name()) < 0) chosen = &object;
            }
        }
        chosen->SetDefault(true);
    }

private:
    const TString& DimensionName() const;
};

}  // namespace molvex

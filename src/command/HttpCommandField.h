/*
 * Keeps the result fields a command declares, each a record read through its accessors, in a list
 * that owns them and hands them out by position.
 */
#pragma once

#include <memory>
#include <vector>

#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// One declared result field of a command.
class THttpCommandField {
public:
    THttpCommandField(TString name, TFieldKind kind, THttpCommandFieldPropertySet properties,
                      const char16_t* description, const char16_t* versionInfo)
        : FName(std::move(name)),
          FProperties(properties),
          FDescription(description),
          FKind(kind),
          FVersionInfo(versionInfo) {}

    const TString& Name() const { return FName; }
    THttpCommandFieldPropertySet Properties() const { return FProperties; }
    const char16_t* Description() const { return FDescription; }
    TFieldKind Kind() const { return FKind; }
    const char16_t* VersionInfo() const { return FVersionInfo; }

private:
    TString FName;
    THttpCommandFieldPropertySet FProperties;
    // Only the pointer is kept, so the text must outlive the field, as a string literal does.
    const char16_t* FDescription = nullptr;
    TFieldKind FKind = TFieldKind::fkNone;
    const char16_t* FVersionInfo = nullptr;
};

// The declared fields in declaration order.
class THttpCommandFieldList {
public:
    size_t Count() const { return FItems.size(); }
    // The index is not checked and must be below Count(). A reference stays good while the list
    // grows, because the vector moves pointers, not fields.
    const THttpCommandField& operator[](size_t index) const { return *FItems[index]; }
    void AddField(std::unique_ptr<THttpCommandField> field) { FItems.push_back(std::move(field)); }

private:
    std::vector<std::unique_ptr<THttpCommandField>> FItems;
};

}  // namespace molvex

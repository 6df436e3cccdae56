#pragma once

#include <initializer_list>
#include <iterator>
#include <vector>

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Caption1 to Caption10 with their description "Caption 1" to "Caption 10", which the dimension
// and item commands declare alike as parameters and as fields.
inline constexpr const char16_t* kCaptionNames[] = {u"Caption1", u"Caption2", u"Caption3", u"Caption4", u"Caption5",
                                                    u"Caption6", u"Caption7", u"Caption8", u"Caption9", u"Caption10"};
inline constexpr const char16_t* kCaptionDescriptions[] = {u"Caption 1", u"Caption 2", u"Caption 3", u"Caption 4",
                                                           u"Caption 5", u"Caption 6", u"Caption 7", u"Caption 8",
                                                           u"Caption 9", u"Caption 10"};

// The ten captions as the create and edit commands take them: each once, brackets removed.
inline std::vector<TParameterDeclaration> CaptionParameters() {
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters;
    for (size_t i = 0; i < std::size(kCaptionNames); ++i)
        parameters.push_back({kCaptionNames[i],
                              THttpCommandParameterKind::pkString,
                              {PP::ppBrackets, PP::ppUnique},
                              nullptr,
                              nullptr,
                              kCaptionDescriptions[i]});
    return parameters;
}

// The ten captions first, then a create's or an edit's own parameters.
inline std::vector<TParameterDeclaration> WithCaptions(std::vector<TParameterDeclaration> parameters) {
    std::vector<TParameterDeclaration> all = CaptionParameters();
    all.insert(all.end(), parameters.begin(), parameters.end());
    return all;
}

inline void AddCaptionFields(std::vector<TFieldDeclaration>& fields) {
    for (size_t i = 0; i < std::size(kCaptionNames); ++i)
        fields.push_back({kCaptionNames[i], TFieldKind::fkString, {}, kCaptionDescriptions[i]});
}

// The record of a named object: the fields that name it, the ten captions, then its own fields.
inline std::vector<TFieldDeclaration> CaptionedFields(std::initializer_list<TFieldDeclaration> names,
                                                      std::initializer_list<TFieldDeclaration> own = {}) {
    std::vector<TFieldDeclaration> fields = names;
    AddCaptionFields(fields);
    fields.insert(fields.end(), own);
    return fields;
}

}  // namespace molvex

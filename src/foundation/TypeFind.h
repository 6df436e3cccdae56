#pragma once

namespace molvex {

// How a find pattern matches a text; fiNone matches every text.
enum class TFindKind { fiNone, fiContains, fiStarts, fiEnds };

}  // namespace molvex

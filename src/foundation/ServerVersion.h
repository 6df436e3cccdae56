#pragma once

namespace molvex {

// The version of the server, as "Show System" answers it and the HTTP answers name it.
inline constexpr char16_t kServerVersion[] = u"5.1.2";

}  // namespace molvex

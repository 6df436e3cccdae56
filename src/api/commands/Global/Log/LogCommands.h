#pragma once

namespace molvex {

// The group of the log commands, shared by their two files.
inline constexpr char16_t kLogGroup[] = u"Global/Log";

}  // namespace molvex

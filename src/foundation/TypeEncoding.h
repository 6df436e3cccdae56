#pragma once

namespace molvex {

// The codings of the text files the system imports and exports. teAnsi is windows-1252.
enum class TTextEncoding { teAnsi, teAscii, teUtf7, teUtf8, teUtf16LE, teUtf16BE };

}  // namespace molvex

#pragma once

namespace molvex {

// Which engine serves the ports: Windows http.sys or the built-in server. http.sys exists only
// on Windows; the setting is still read and written so a control file keeps its value.
enum class TServerType { stHttpSys, stIndy };

}  // namespace molvex

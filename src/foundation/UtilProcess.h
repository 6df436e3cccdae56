#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// Facts of the process and of the machine it runs on, and the process's priority.

// "Linux" on this platform.
TString GetPlatformName();
// The operating system's name, kernel version and build, and word size, such as
// "Linux (Version 6.1.0-18-amd64, Build #1 SMP Debian 6.1.76-1, 64-bit Edition)".
TString GetSystemVersion();
// The logical processors this process may run on, by number, as they were at the first call (empty
// where the system does not tell), and how many (at least 1).
const std::vector<int32_t>& GetProcessors();
int32_t GetProcessorCount();
// Whether the process runs inside a container, by the marks container engines leave in the root
// file system: Docker's /.dockerenv, Podman's /run/.containerenv, systemd's /run/systemd/container.
bool IsContainer();

// The memory allocator's summary: bytes handed to the program, and bytes the allocator holds from
// the system beyond them.
struct TMemoryUsage {
    uint64_t Allocated = 0;
    uint64_t Overhead = 0;
};
TMemoryUsage GetMemoryUsage();
// Gives the allocator's free memory back to the system where it can; failures are ignored.
void TrimWorkingSet();

// The priorities are nice values of every thread of the process: "Low" 19, "Below Normal" 10,
// "Normal" 0, "Above Normal" -5, "High" -10. A real-time scheduling policy is "Realtime"; any
// other nice value is "Unknown".
TString GetPriorityName();
// Sets the nice value of every thread of the process from the name (trimmed, case ignored);
// "Realtime" and unknown names set "Normal". Raising the priority needs the privilege to do so;
// without it the priority stays as it was.
void SetProcessPriority(TStringView name);
// The one spelling of "High", "Above Normal", "Normal", "Below Normal" or "Low" for a text equal to
// one of them (trimmed, case ignored); "Normal" for any other text, "Realtime" included.
TString NormalizePriorityName(TStringView text);

}  // namespace molvex

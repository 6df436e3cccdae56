#include "foundation/UtilProcess.h"

#include <dirent.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <thread>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

struct TPriority {
    const char16_t* Name;
    int Nice;
};

// In the order NormalizePriorityName looks them up.
constexpr TPriority kPriorities[] = {
    {u"High", -10}, {u"Above Normal", -5}, {u"Normal", 0}, {u"Below Normal", 10}, {u"Low", 19}};

bool PathExists(const char* path) {
    struct stat status;
    return ::stat(path, &status) == 0;
}

// Linux keeps the nice value per thread, so the process's priority is that of each of its threads.
void SetNiceOfEveryThread(int nice) {
    struct TCloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, TCloseDir> tasks(::opendir("/proc/self/task"));
    if (!tasks) {
        ::setpriority(PRIO_PROCESS, 0, nice);
        return;
    }
    while (const dirent* entry = ::readdir(tasks.get())) {
        char* end = nullptr;
        const long thread = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || thread <= 0) continue;
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice);
    }
}

}  // namespace

TString GetPlatformName() { return u"Linux"; }

TString GetSystemVersion() {
    utsname name;
    if (::uname(&name) != 0) return u"Linux";
    const TString wordSize = sizeof(void*) == 8 ? u"64-bit" : u"32-bit";
    return Utf8ToStr(name.sysname) + u" (Version " + Utf8ToStr(name.release) + u", Build " + Utf8ToStr(name.version) +
           u", " + wordSize + u" Edition)";
}

const std::vector<int32_t>& GetProcessors() {
    // Asked once: every settings snapshot reads the count, and a system call per request adds up
    // over a replay of many calls. The processors a process may use are fixed when it starts.
    static const std::vector<int32_t> processors = [] {
        std::vector<int32_t> list;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(0, sizeof(set), &set) == 0)
            for (int32_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &set)) list.push_back(cpu);
        return list;
    }();
    return processors;
}

int32_t GetProcessorCount() {
    static const int32_t processors = [] {
        if (!GetProcessors().empty()) return static_cast<int32_t>(GetProcessors().size());
        const unsigned count = std::thread::hardware_concurrency();
        return count > 0 ? static_cast<int32_t>(count) : int32_t{1};
    }();
    return processors;
}

bool IsContainer() {
    return PathExists("/.dockerenv") || PathExists("/run/.containerenv") || PathExists("/run/systemd/container");
}

TMemoryUsage GetMemoryUsage() {
    const struct mallinfo2 info = ::mallinfo2();
    TMemoryUsage usage;
    // Large blocks come straight from the system by mmap and are all in use.
    usage.Allocated = info.uordblks + info.hblkhd;
    usage.Overhead = info.fordblks;
    return usage;
}

void TrimWorkingSet() { ::malloc_trim(0); }

TString GetPriorityName() {
    const int policy = ::sched_getscheduler(0);
    if (policy == SCHED_FIFO || policy == SCHED_RR) return u"Realtime";
    // -1 is also a valid nice value, so only errno tells a failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return u"Unknown";
    for (const TPriority& priority : kPriorities)
        if (priority.Nice == nice) return priority.Name;
    return u"Unknown";
}

void SetProcessPriority(TStringView name) {
    int nice = 0;
    for (const TPriority& priority : kPriorities)
        if (StrSame(name, priority.Name)) nice = priority.Nice;
    SetNiceOfEveryThread(nice);
}

TString NormalizePriorityName(TStringView text) {
    for (const TPriority& priority : kPriorities)
        if (StrSame(text, priority.Name)) return priority.Name;
    return u"Normal";
}

}  // namespace molvex

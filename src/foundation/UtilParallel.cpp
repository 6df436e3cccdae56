#include "foundation/UtilParallel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/UtilProcess.h"

namespace molvex {

namespace {

void CopyReport(const THttpCommandStrings& from, THttpCommandStrings& to) {
    constexpr std::u16string_view kError = u"Error: ";
    for (size_t i = 0; i < from.Count(); ++i) {
        const TString& line = from[i];
        if (TStringView(line).starts_with(kError))
            to.Error(TStringView(line).substr(kError.size()));
        else
            to.Add(line);
    }
}

// Keeps a pool thread on one CPU of its own from the first part it runs on. Some kernels (this
// project's virtual machines among them) wake a thread that has slept a while on a CPU already
// busy, next to the thread that woke it, until it has run for some time: after a pause, the first
// ten or twenty parallel requests ran on four or five CPUs of eight, each twice as long as later
// ones. A thread bound to one CPU is woken there. The first CPU of the process is left to the
// threads that hand the parts out. Binding is a hint: where the kernel refuses it, nothing changes.
void KeepPoolThreadOnOneCpu(std::thread::id caller) {
    thread_local bool kept = false;
    if (kept || std::this_thread::get_id() == caller) return;
    kept = true;
    const std::vector<int32_t>& cpus = GetProcessors();
    if (cpus.size() < 2) return;
    static std::atomic<size_t> next = 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpus[next.fetch_add(1, std::memory_order_relaxed) % cpus.size()], &set);
    sched_setaffinity(0, sizeof(set), &set);
}

}  // namespace

bool ForEachIndex(THttpCommandStrings& output, size_t count, bool parallel,
                  const std::function<bool(size_t index, THttpCommandStrings& report)>& work) {
    if (!parallel) {
        for (size_t i = 0; i < count; ++i)
            if (!work(i, output)) return false;
        return true;
    }
    std::atomic<bool> ok = true;
    std::mutex reportLock;
    const std::thread::id caller = std::this_thread::get_id();
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count), [&](const tbb::blocked_range<size_t>& range) {
        KeepPoolThreadOnOneCpu(caller);
        THttpCommandStrings report;
        for (size_t i = range.begin(); i != range.end(); ++i) {
            if (work(i, report)) continue;
            ok = false;
            std::lock_guard guard(reportLock);
            CopyReport(report, output);
            report.Clear();
        }
    });
    return ok;
}

void ForEachPart(size_t count, const std::function<void(size_t part)>& work) {
    const std::thread::id caller = std::this_thread::get_id();
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, count, 1),
        [&](const tbb::blocked_range<size_t>& range) {
            KeepPoolThreadOnOneCpu(caller);
            for (size_t part = range.begin(); part != range.end(); ++part) work(part);
        },
        tbb::simple_partitioner());
}

void ForEachLinePart(size_t first, size_t end, const std::function<void(size_t begin, size_t end)>& work) {
    if (end <= first) return;
    const size_t lines = end - first;
    if (lines < kLinesInParts) {
        work(first, end);
        return;
    }
    constexpr size_t kMostPartLines = 2048;
    const auto threads = static_cast<size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    const size_t partLines = std::clamp<size_t>(lines / (2 * threads), 256, kMostPartLines);
    ForEachPart((lines + partLines - 1) / partLines, [&](size_t part) {
        work(first + part * partLines, first + std::min(lines, (part + 1) * partLines));
    });
}

bool ForEachPartInOrder(size_t count, const std::function<void(size_t part)>& make,
                        const std::function<bool(size_t part)>& use) {
    std::atomic<size_t> next = 0;
    const auto made = std::make_unique<std::atomic<bool>[]>(count);
    // Begins the next part not begun; false when every part is.
    const auto takeNext = [&] {
        const size_t part = next.fetch_add(1);
        if (part >= count) return false;
        make(part);
        made[part].store(true, std::memory_order_release);
        return true;
    };
    tbb::task_group helpers;
    const auto threads = static_cast<size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    const std::thread::id caller = std::this_thread::get_id();
    for (size_t helper = 1; helper < std::min(threads, count); ++helper)
        helpers.run([&] {
            KeepPoolThreadOnOneCpu(caller);
            while (takeNext()) {
            }
        });
    bool done = true;
    try {
        for (size_t part = 0; part < count && done; ++part) {
            // A part begun elsewhere is waited for: making a part of its own now would keep the
            // calling thread from the one it needs for as long as a whole part takes.
            while (!made[part].load(std::memory_order_acquire))
                if (next.load(std::memory_order_relaxed) > part || !takeNext()) std::this_thread::yield();
            done = use(part);
        }
    } catch (...) {
        next.store(count);
        helpers.wait();
        throw;
    }
    next.store(count);
    helpers.wait();
    return done;
}

void ReleaseInBackground(TStringList texts) {
    if (texts.empty()) return;
    // The pool's queue copies what it runs: the texts go in a shared holder.
    auto held = std::make_shared<TStringList>(std::move(texts));
    tbb::this_task_arena::enqueue([held] { TStringList().swap(*held); });
}

}  // namespace molvex

#include "state/state.h"

#include <sys/mman.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

namespace velmot {

namespace {
// The device number of the files of a run in memory: no device of the system.
constexpr unsigned long long MEMORY_DEVICE = ~0ULL;

std::ostream* console_stream = nullptr;
std::ostream* diagnostics_stream = nullptr;

// The storage of the tables: one region of anonymous memory, which the
// system hands out as zero pages, the first write to a page being its first
// cost. The tables take their slices in the order the run state constructs
// them. renew() gives the pages back (madvise where that zeroes them), so
// the next run state finds zero pages again: a run pays for the pages that
// it writes, not for the 23 MB that the tables can hold.
class TableArena {
public:
    TableArena() {
        void* p = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) base_ = static_cast<unsigned char*>(p);
    }

    void* take(std::size_t bytes, std::size_t align) {
        const std::size_t at = (used_ + align - 1) / align * align;
        if (base_ != nullptr && at + bytes <= kBytes) {
            used_ = at + bytes;
            return base_ + at;
        }
        // No region, or it is full: zeroed memory of its own.
        void* p = std::calloc(1, bytes == 0 ? 1 : bytes);
        if (p == nullptr) throw std::bad_alloc();
        extra_.push_back(p);
        return p;
    }

    // Every slice handed back, zero bytes again.
    void renew() {
        if (base_ != nullptr && used_ > 0) {
#ifdef __linux__
            // Private anonymous pages read as zero again after MADV_DONTNEED.
            if (::madvise(base_, used_, MADV_DONTNEED) != 0)
#endif
                std::memset(base_, 0, used_);
        }
        used_ = 0;
        for (void* p : extra_) std::free(p);
        extra_.clear();
    }

private:
    static constexpr std::size_t kBytes = std::size_t{64} << 20;  // address space only
    unsigned char* base_ = nullptr;
    std::size_t used_ = 0;
    std::vector<void*> extra_;
};

TableArena& table_arena() {
    static TableArena arena;
    return arena;
}

}  // namespace

void* TABLE_STORAGE(std::size_t bytes, std::size_t align) { return table_arena().take(bytes, align); }

RunState G;

std::ostream& CONSOLE() { return console_stream ? *console_stream : std::cout; }

std::ostream& DIAGNOSTICS() { return diagnostics_stream ? *diagnostics_stream : std::cerr; }

void SET_DIAGNOSTICS(std::ostream* stream) { diagnostics_stream = stream; }

void SET_CONSOLE(std::ostream* stream) { console_stream = stream; }

bool CONSOLE_IS_STANDARD_OUTPUT() { return console_stream == nullptr; }

void RANGE_ERROR(const char* table, long index, long low, long high) {
    std::ostream& out = CONSOLE();
    out << "\nRange check error : index " << index << " outside table " << table << " ("
        << low << ".." << high << ", capacity " << (high - low + 1) << ")\n";
    out.flush();
    throw RunStop{201};
}

RunState::RunState() {
    // Entry 0 of the label table: the sentinel, twelve blanks, no record.
    HOCH[0] = MITTE[0] = UNTEN[0] = 0x20202020;  // four blanks in each
    LABEL_ADR[0] = -1;
    POINTER[0] = 0;
}

void RESET_RUN_STATE() {
    G.~RunState();
    table_arena().renew();
    new (&G) RunState();
}

bool OPEN_SOURCE(SourceFile& file, const std::string& path) {
    if (!G.IN_MEMORY) return file.open(path);
    // The same path is the same file: its identity is its place in MEMORY_PATHS.
    auto identity = [&path] {
        std::size_t id = 0;
        while (id < G.MEMORY_PATHS.size() && G.MEMORY_PATHS[id] != path) ++id;
        if (id == G.MEMORY_PATHS.size()) G.MEMORY_PATHS.push_back(path);
        return static_cast<unsigned long long>(id + 1);
    };
    if (path == G.FIRST_ARG) return file.open_view(G.MAIN_TEXT, MEMORY_DEVICE, identity());
    std::optional<std::string> text;
    if (G.READ_SOURCE != nullptr && *G.READ_SOURCE) text = (*G.READ_SOURCE)(path);
    if (!text) return file.open_text(std::nullopt, 0, 0);
    return file.open_text(std::move(text), MEMORY_DEVICE, identity());
}

}  // namespace velmot

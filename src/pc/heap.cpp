// The C library's heap of the program: one allocator with a limit on the bytes
// in use, a fault injector and statistics. Every block carries a small header
// with its size and the generation of the PC it was allocated in, so that a
// block from before a pc_init is freed without upsetting the new statistics.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "pc/internal.h"
#include "pc/testing.h"

namespace frakt {

namespace {

struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
    uint32_t generation;
    uint32_t magic;
};
constexpr uint32_t BLOCK_MAGIC = 0x50434D48;  // "PCMH"

std::mutex g_heap_mutex;
uint32_t g_generation = 1;
std::size_t g_limit = 0;
unsigned long g_fail_nth = 0;    // absolute allocation number that fails, 0 = off
unsigned long g_fail_from = 0;   // absolute allocation number from which all fail
PcHeapStats g_stats{};

void* allocate(std::size_t size, bool zero) {
    std::lock_guard<std::mutex> lock(g_heap_mutex);
    unsigned long number = ++g_stats.allocations;
    bool fail = (g_fail_nth != 0 && number == g_fail_nth) || (g_fail_from != 0 && number >= g_fail_from) ||
                size > SIZE_MAX - sizeof(BlockHeader) ||
                (g_limit != 0 && (size > g_limit || g_stats.bytes_in_use > g_limit - size));
    void* raw = fail ? nullptr : std::malloc(sizeof(BlockHeader) + size);
    if (!raw) {
        ++g_stats.failures;
        return nullptr;
    }
    auto* header = static_cast<BlockHeader*>(raw);
    header->size = size;
    header->generation = g_generation;
    header->magic = BLOCK_MAGIC;
    g_stats.bytes_in_use += size;
    ++g_stats.blocks_in_use;
    void* block = header + 1;
    if (zero) std::memset(block, 0, size);
    return block;
}

}  // namespace

void* pc_malloc(std::size_t size) { return allocate(size, false); }

void* pc_calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        std::lock_guard<std::mutex> lock(g_heap_mutex);
        ++g_stats.allocations;
        ++g_stats.failures;
        return nullptr;
    }
    return allocate(count * size, true);
}

void pc_free(void* block) {
    if (!block) return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    std::lock_guard<std::mutex> lock(g_heap_mutex);
    if (header->magic != BLOCK_MAGIC) std::abort();  // not a block of this heap, or freed twice
    header->magic = 0;
    if (header->generation == g_generation) {
        g_stats.bytes_in_use -= header->size;
        --g_stats.blocks_in_use;
    }
    std::free(header);
}

void pc_heap_reset() {
    std::lock_guard<std::mutex> lock(g_heap_mutex);
    ++g_generation;
    g_limit = 0;
    g_fail_nth = 0;
    g_fail_from = 0;
    g_stats = PcHeapStats{};
}

void pc_heap_set_limit(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(g_heap_mutex);
    g_limit = bytes;
}

void pc_heap_fail_nth(unsigned long n) {
    std::lock_guard<std::mutex> lock(g_heap_mutex);
    g_fail_nth = n ? g_stats.allocations + n : 0;
}

void pc_heap_fail_from(unsigned long n) {
    std::lock_guard<std::mutex> lock(g_heap_mutex);
    g_fail_from = n ? g_stats.allocations + n : 0;
}

PcHeapStats pc_heap_stats() {
    std::lock_guard<std::mutex> lock(g_heap_mutex);
    return g_stats;
}

}  // namespace frakt

#include "EIndividualLink.h"

#include <new>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

constinit char* EIndividualLink::lpSlotBase = nullptr;
constinit std::size_t EIndividualLink::luoSlotRangeBytes = 0;

namespace {

// Linux's synchronous huge-page remapping of a range (kernel 6.1 on; older headers lack the name).
#ifdef MADV_COLLAPSE
constexpr int i32AdviceCollapse = MADV_COLLAPSE;
#else
constexpr int i32AdviceCollapse = 25;
#endif

struct SFreeSlot {
    SFreeSlot* ppNext;
};

// The slot range is reserved as address space only (no memory) and made usable one huge page
// (2 MB) at a time as slots are handed out; slots are never returned to the system (the recycler
// keeps the objects for reuse anyway, and deleted ones are handed out again, last in first out).
// The walk over a population visits its individuals in an order unrelated to their addresses, so
// with small pages nearly every visit also misses the translation buffer: a chunk whose slots have
// all been handed out (so all its pages are in use) is asked to be remapped as one huge page. The
// resident memory stays the same; a kernel that does not remap just leaves the small pages.
// Trivially destructible, so it outlives every object deleted during process exit.
struct SSlotPool {
    static constexpr std::size_t uoChunkBytes = std::size_t(2) << 20;
    // Largest and smallest reservation tried: 32 GB is 2^29 slots, well below the handles' 2^31.
    static constexpr std::size_t uoLargestRange = std::size_t(32) << 30;
    static constexpr std::size_t uoSmallestRange = std::size_t(64) << 20;

    SFreeSlot* ppFree = nullptr;
    char* ppCursor = nullptr; // next slot never handed out
    char* ppUsable = nullptr; // end of the chunks made usable
    char* ppEnd = nullptr;    // end of the range
    bool booReserved = false;

    void voiReserve(char*& base, std::size_t& bytes) {
        booReserved = true;
        for (std::size_t size = uoLargestRange; size >= uoSmallestRange; size /= 2) {
            // One chunk more than needed, so that the range can start on a huge-page boundary.
            void* area = mmap(nullptr, size + uoChunkBytes, PROT_NONE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (area == MAP_FAILED) continue;
            const std::uintptr_t start = std::uintptr_t(area);
            const std::uintptr_t aligned = (start + uoChunkBytes - 1) & ~std::uintptr_t(uoChunkBytes - 1);
            if (aligned != start) munmap(area, aligned - start);
            if (aligned + size != start + size + uoChunkBytes)
                munmap(reinterpret_cast<void*>(aligned + size), start + uoChunkBytes - aligned);
            base = reinterpret_cast<char*>(aligned);
            bytes = size;
            // Slot 0 is never handed out: its number stands for no individual.
            ppCursor = base + EIndividualLink::uoSlotBytes;
            ppUsable = base;
            ppEnd = base + size;
            return;
        }
    }

    void* allocate(char*& base, std::size_t& bytes) {
        if (ppFree) {
            SFreeSlot* slot = ppFree;
            ppFree = slot->ppNext;
            return slot;
        }
        if (!booReserved) voiReserve(base, bytes);
        if (ppCursor == ppEnd) return nullptr;
        if (ppCursor >= ppUsable) {
            if (mprotect(ppUsable, uoChunkBytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
            if (ppUsable != base) madvise(ppUsable - uoChunkBytes, uoChunkBytes, i32AdviceCollapse);
            ppUsable += uoChunkBytes;
        }
        void* slot = ppCursor;
        ppCursor += EIndividualLink::uoSlotBytes;
        return slot;
    }
    void release(void* object) {
        SFreeSlot* slot = static_cast<SFreeSlot*>(object);
        slot->ppNext = ppFree;
        ppFree = slot;
    }
};

constinit SSlotPool mopoolSlots;

// The individuals outside the slot range that links point to, by table number. Created at first
// use and never destroyed, so that individuals destroyed during process exit can still leave it.
struct SOtherIndividuals {
    std::vector<EIndividual*> uovctByNumber;
    std::vector<std::uint32_t> uovctFreeNumbers;
    std::unordered_map<const EIndividual*, std::uint32_t> uomapNumbers;
};

SOtherIndividuals& otherIndividuals() {
    static SOtherIndividuals* const others = new SOtherIndividuals;
    return *others;
}

} // namespace

void* EIndividualLink::pSlotAllocate() {
    return mopoolSlots.allocate(lpSlotBase, luoSlotRangeBytes);
}

void EIndividualLink::voiSlotRelease(void* slot) {
    mopoolSlots.release(slot);
}

std::uint32_t EIndividualLink::ui32EncodeOther(const EIndividual* individual) {
    if (!individual) return 0;
    SOtherIndividuals& others = otherIndividuals();
    const auto known = others.uomapNumbers.find(individual);
    if (known != others.uomapNumbers.end()) return known->second;
    std::uint32_t number;
    if (!others.uovctFreeNumbers.empty()) {
        number = others.uovctFreeNumbers.back();
        others.uovctFreeNumbers.pop_back();
    } else {
        if (others.uovctByNumber.size() >= ui32OtherBit - 1u) throw std::bad_alloc();
        number = std::uint32_t(others.uovctByNumber.size());
        others.uovctByNumber.push_back(nullptr);
    }
    others.uovctByNumber[number] = const_cast<EIndividual*>(individual);
    const std::uint32_t handle = ui32OtherBit | number;
    others.uomapNumbers.emplace(individual, handle);
    return handle;
}

EIndividual* EIndividualLink::inoDecodeOther(std::uint32_t handle) {
    const std::uint32_t number = handle & ~ui32OtherBit;
    const SOtherIndividuals& others = otherIndividuals();
    return number < others.uovctByNumber.size() ? others.uovctByNumber[number] : nullptr;
}

void EIndividualLink::voiForgetOther(const EIndividual* individual) {
    SOtherIndividuals& others = otherIndividuals();
    const auto known = others.uomapNumbers.find(individual);
    if (known == others.uomapNumbers.end()) return;
    const std::uint32_t number = known->second & ~ui32OtherBit;
    others.uovctByNumber[number] = nullptr;
    others.uovctFreeNumbers.push_back(number);
    others.uomapNumbers.erase(known);
}

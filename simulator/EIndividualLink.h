// A link between individuals in 32 bits, and the slots where individuals live.
//
// The individual is the engine's most numerous object and the generation step visits the parents in
// an order unrelated to their addresses, so every parent costs a cache miss. Four 32-bit links
// instead of four pointers keep an individual of the ratchet simulator within one 64-byte cache
// line. A link is a slot number while the individual lives in the slot range (64-byte slots in one
// reserved address range, a number times 64 from its start) and otherwise (the population's
// sentinels, individuals of other classes, or when no range could be reserved) a number in a table
// of the other individuals that were ever linked to. 0 is no individual.
#pragma once

#include <cstddef>
#include <cstdint>

class EIndividual;

class EIndividualLink {
public:
    static constexpr std::size_t uoSlotBytes = 64;

    EIndividualLink() = default;
    EIndividualLink(const EIndividual* individual) : uoui32Handle(ui32Encode(individual)) {}
    EIndividualLink& operator=(const EIndividual* individual) {
        uoui32Handle = ui32Encode(individual);
        return *this;
    }
    operator EIndividual*() const { return inoDecode(uoui32Handle); }
    // Whether this links to no individual.
    bool booIsNull() const { return uoui32Handle == 0; }
    EIndividual* operator->() const { return inoDecode(uoui32Handle); }

    // ---- The slot range: memory for objects of uoSlotBytes (an individual of the ratchet simulator).
    // A slot from the range (the last one given back first), or null when the range is exhausted or
    // could not be reserved: the caller then allocates elsewhere.
    static void* pSlotAllocate();
    // Gives back a slot of the range (pointer from pSlotAllocate).
    static void voiSlotRelease(void* slot);
    static bool booInSlotRange(const void* object) {
        return std::uintptr_t(object) - std::uintptr_t(lpSlotBase) < luoSlotRangeBytes;
    }
    // An individual outside the slot range is being destroyed: its table number is free again.
    static void voiForget(const EIndividual* individual) {
        if (!booInSlotRange(individual)) voiForgetOther(individual);
    }

private:
    // Handles from 1 up to the slot count are slots; handles with the top bit set are table numbers.
    static constexpr std::uint32_t ui32OtherBit = 0x80000000u;

    static std::uint32_t ui32Encode(const EIndividual* individual) {
        if (booInSlotRange(individual))
            return std::uint32_t((std::uintptr_t(individual) - std::uintptr_t(lpSlotBase)) / uoSlotBytes);
        return ui32EncodeOther(individual);
    }
    static EIndividual* inoDecode(std::uint32_t handle) {
        if (handle - 1u < ui32OtherBit - 1u) [[likely]]
            return reinterpret_cast<EIndividual*>(lpSlotBase + std::size_t(handle) * uoSlotBytes);
        return handle == 0 ? nullptr : inoDecodeOther(handle);
    }
    static std::uint32_t ui32EncodeOther(const EIndividual* individual);
    static EIndividual* inoDecodeOther(std::uint32_t handle);
    static void voiForgetOther(const EIndividual* individual);

    // Start and size of the reserved slot range (none until the first slot is asked for).
    static constinit char* lpSlotBase;
    static constinit std::size_t luoSlotRangeBytes;

    std::uint32_t uoui32Handle = 0;
};

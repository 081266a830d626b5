// 32-bit links between individuals: every kind of individual comes back from its link, the slots
// are single cache lines handed out last released first, and destroyed outside individuals leave
// the table.
#include "EIndividual.h"
#include "EIndividualLink.h"
#include "EPopulation.h"
#include "M317IndFemale.h"
#include "M317TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

using namespace m317test;

TEST(IndividualLink, EveryKindOfIndividualComesBackFromItsLink) {
    EIndividual onStack;
    M317IndFemale femaleOnStack;
    auto general = std::make_unique<EIndividual>();
    EPopulation population;
    M317IndFemale* inSlot = new M317IndFemale;
    M317IndFemale* secondInSlot = new M317IndFemale;
    const struct {
        const char* what;
        EIndividual* individual;
    } cases[] = {
        {"none", nullptr},
        {"general individual on the stack", &onStack},
        {"engine individual outside the slots", &femaleOnStack},
        {"general individual on the heap", general.get()},
        {"first sentinel", &population.uoindInternalFirst},
        {"last sentinel", &population.uoindInternalLast},
        {"engine individual", inSlot},
        {"another engine individual", secondInSlot},
    };
    for (const auto& c : cases) {
        const EIndividualLink link = c.individual;
        EXPECT_EQ(static_cast<EIndividual*>(link), c.individual) << c.what;
        // Inside an individual's state, next to the other fields, in both generations.
        onStack.poindsNew = {c.individual, &onStack, 5, 0.75};
        onStack.poindsOld = onStack.poindsNew;
        EXPECT_EQ(copyOf(onStack.poindsOld.ppinoNextIndividual), c.individual) << c.what;
        EXPECT_EQ(copyOf(onStack.poindsOld.ppinoPreviousIndividual), &onStack) << c.what;
        EXPECT_EQ(copyOf(onStack.poindsOld.podatBirthdate), 5) << c.what;
        EXPECT_EQ(copyOf(onStack.poindsOld.pof64Fitness), 0.75) << c.what;
    }
    delete inSlot;
    delete secondInSlot;
}

TEST(IndividualLink, EngineIndividualsFillOneCacheLineEach) {
    EXPECT_EQ(sizeof(M317IndFemale), EIndividualLink::uoSlotBytes);
    EXPECT_EQ(EIndividualLink::uoSlotBytes, 64u);
    std::unique_ptr<M317IndFemale> probe(new M317IndFemale);
    if (!EIndividualLink::booInSlotRange(probe.get()))
        GTEST_SKIP() << "individuals are not kept in slots in this build (address sanitizer)";
    // More than two chunks of slots, so that chunks are made usable one after the other.
    std::vector<M317IndFemale*> made;
    std::set<std::uintptr_t> addresses;
    for (int i = 0; i < 70000; ++i) {
        M317IndFemale* individual = new M317IndFemale;
        individual->poindsNew.podatBirthdate = i;
        made.push_back(individual);
        addresses.insert(std::uintptr_t(individual));
        EXPECT_EQ(std::uintptr_t(individual) % 64, 0u);
        EXPECT_TRUE(EIndividualLink::booInSlotRange(individual));
    }
    EXPECT_EQ(addresses.size(), made.size());
    for (int i = 0; i < int(made.size()); ++i) {
        const EIndividualLink link = made[std::size_t(i)];
        ASSERT_EQ(static_cast<EIndividual*>(link), made[std::size_t(i)]);
        ASSERT_EQ(copyOf(link->poindsNew.podatBirthdate), i);
    }
    // Released slots are handed out again, the last released first.
    M317IndFemale* a = made[10];
    M317IndFemale* b = made[40000];
    M317IndFemale* c = made[3];
    made[10] = made[40000] = made[3] = nullptr;
    delete a;
    delete b;
    delete c;
    made.push_back(new M317IndFemale);
    made.push_back(new M317IndFemale);
    made.push_back(new M317IndFemale);
    EXPECT_EQ(made[made.size() - 3], c);
    EXPECT_EQ(made[made.size() - 2], b);
    EXPECT_EQ(made[made.size() - 1], a);
    for (M317IndFemale* individual : made)
        delete individual;
}

TEST(IndividualLink, ADestroyedOutsideIndividualLeavesTheTable) {
    auto first = std::make_unique<EIndividual>();
    const EIndividualLink toFirst = first.get();
    ASSERT_EQ(static_cast<EIndividual*>(toFirst), first.get());
    first.reset();
    // The table no longer points to the destroyed individual.
    EXPECT_EQ(static_cast<EIndividual*>(toFirst), nullptr);
    // Later individuals (possibly at the same address, possibly with the freed number) link correctly.
    auto second = std::make_unique<EIndividual>();
    auto third = std::make_unique<EIndividual>();
    const EIndividualLink toSecond = second.get();
    const EIndividualLink toThird = third.get();
    EXPECT_EQ(static_cast<EIndividual*>(toSecond), second.get());
    EXPECT_EQ(static_cast<EIndividual*>(toThird), third.get());
    // A second link to a known individual is the same link.
    const EIndividualLink again = second.get();
    EXPECT_EQ(static_cast<EIndividual*>(again), second.get());
}

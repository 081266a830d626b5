/*
 * Checks the simulator's exception classes and the guards that wrap calls. strMessage writes
 * class, text, bad value, function chain and code in one fixed form, and voiAddBadFunction puts
 * each new caller in front of the chain. eeGuard and eeGuardVoid return the callable's result.
 * They let EEExceptions pass with the guard's name added to the chain, and turn standard or
 * unknown exceptions into a console error and the given neutral value. The guard tests run in a
 * work folder with a reset console and captured stdout.
 */
#include "M317TestSupport.h"
#include "SConsole.h"
#include "SExceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace m317test;

// The bad value is printed with six significant digits (1/3 gives 0.333333 and 1234567 gives
// 1.23457e+06), and an empty function gives "**".
TEST(SExceptions, MessageNamesTheClassMessageBadValueChainAndCode) {
    struct Case {
        std::shared_ptr<EEException> e;
        const char* expected;
    };
    const Case cases[] = {
        {std::make_shared<EEWarning>("w", 1.5), "EEWarning *w* (1.5=bad) in ** (ExceptionCode=0) "},
        {std::make_shared<EEWarnHardwareSystem>("disk", 0, "f"),
         "EEWarnHardwareSystem *disk* (0=bad) in *f* (ExceptionCode=0) "},
        {std::make_shared<EEError>("e", 1.0 / 3.0, "", 7),
         "EEError *e* (0.333333=bad) in ** (ExceptionCode=7) "},
        {std::make_shared<EEErrorUserInput>("typed", 1234567.0),
         "EEErrorUserInput *typed* (1.23457e+06=bad) in ** (ExceptionCode=0) "},
        {std::make_shared<EEErrorEngineSpecific>("bug", -2),
         "EEErrorEngineSpecific *bug* (-2=bad) in ** (ExceptionCode=0) "},
        {std::make_shared<EEErrorHardwareSystem>("cin", 0, "", -1),
         "EEErrorHardwareSystem *cin* (0=bad) in ** (ExceptionCode=-1) "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.e->strMessage(), c.expected);
}

TEST(SExceptions, FunctionChainListsOutermostFirst) {
    EEError e("x");
    e.voiAddBadFunction("Inner::op");
    EXPECT_EQ(e.hostrFunction, "Inner::op");
    // Each name is placed in front, joined by "-called-", so the outermost caller, added last,
    // comes first.
    e.voiAddBadFunction("Middle::op");
    e.voiAddBadFunction("::main");
    EXPECT_EQ(e.hostrFunction, "::main-called-Middle::op-called-Inner::op");
    EXPECT_EQ(e.strMessage(),
              "EEError *x* (0=bad) in *::main-called-Middle::op-called-Inner::op* (ExceptionCode=0) ");
}

class SExceptionsGuard : public ::testing::Test {
protected:
    void SetUp() override { voiResetConsole(); }
    ScopedWorkFolder folder;
    TestControllerLink link;
    // Declared after link because it takes link's address, and members are built in declaration
    // order.
    ScopedConsoleState linked{&link};
    CapturedStdout screen;
};

namespace {
int32_t inner() {
    return eeGuard("Inner::i32Op", int32_t(0), []() -> int32_t { throw EEWarnHardwareSystem("file", 3); });
}
// outer guards inner, so the warning thrown inside collects both guard names, outer first.
int32_t outer() {
    return eeGuard("Outer::i32Op", int32_t(0), [] { return inner(); });
}
} // namespace

TEST_F(SExceptionsGuard, EEExceptionsPassOnWithTheChainAndKeepTheirClass) {
    try {
        outer();
        FAIL() << "no exception";
    } catch (EEWarnHardwareSystem& e) {
        EXPECT_EQ(e.hostrFunction, "Outer::i32Op-called-Inner::i32Op");
        EXPECT_EQ(e.hof64BadParameter, 3);
    }
    // Passing an EEException on does not count as a console error.
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 0);
}

// Each of the three non-EE exceptions adds one console error and gives back the supplied value.
// The eeGuardVoid form taking a pair supplies the full message text.
TEST_F(SExceptionsGuard, StandardAndUnknownExceptionsAreReportedAndGiveTheNeutralValue) {
    EXPECT_EQ(eeGuard("SFoo::strBar", std::string(" failed!"),
                      []() -> std::string { throw std::runtime_error("boom"); }),
              " failed!");
    EXPECT_NE(screen.str().find("boom = STL C++Exception in SFoo::strBar!\n\n"), std::string::npos);
    EXPECT_EQ(eeGuard("SFoo::i32Baz", int32_t(0), []() -> int32_t { throw 42; }), 0);
    EXPECT_NE(screen.str().find("Unspecified error in SFoo::i32Baz()! \n\n"), std::string::npos);
    eeGuardVoid({"SConsole::i32GetCurrentPositionInRunFile",
                 "Unspecified error in SConsole::i32GetCurrentPositionInRunFile! "},
                [] { throw 1; });
    EXPECT_NE(screen.str().find("Unspecified error in SConsole::i32GetCurrentPositionInRunFile! \n\n"),
              std::string::npos);
    EXPECT_EQ(eConsole.i32GetNumberOfErrors(), 3);
    // The console's own Error is used: no "*** Error:" prefix.
    EXPECT_EQ(screen.str().find("*** Error"), std::string::npos);
}

TEST_F(SExceptionsGuard, NormalResultPassesThrough) {
    EXPECT_EQ(eeGuard("A::b", 0.0, [] { return 2.5; }), 2.5);
    int calls = 0;
    eeGuardVoid("A::c", [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

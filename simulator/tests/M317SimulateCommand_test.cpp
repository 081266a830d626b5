// The world's simulate command: check value, parameter loading and refusal, without running
// long histories.
#include "EGlobal.h"
#include "M317CheckSum.h"
#include "M317Glob.h"
#include "M317TestSupport.h"
#include "M317WorldRatchet.h"
#include "SConsole.h"
#include "SController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>

namespace {

// Signs a parameter text with its own check sum, so the key runner accepts the command and goes on
// to read the parameters.
std::string strSignedCommand(const std::string& parameters) {
    return "simulate " + std::to_string(i32CalculateCheckSum(parameters)) + ":" + parameters;
}

// Runs each test in a fresh folder, since the world writes its files into the current one.
class M317SimulateCommandTest : public ::testing::Test {
protected:
    // Enters the fresh folder before anything can write files, starts from the initial parameter
    // list, and saves eWorld, then points it at this fixture's world. A nonzero performance lets a
    // key be accepted without measuring performance first.
    void SetUp() override {
        uoWork.emplace();
        voiResetParametersListToInitial();
        eCEO.uof64PrefEEPerformance = 5;
        uopSavedWorld = eWorld;
        eWorld = &World(); // the engine reaches its world through eWorld
    }
    // Undoes SetUp in reverse order: the previous world comes back, then the folder is left and
    // removed.
    void TearDown() override {
        eWorld = uopSavedWorld;
        uoWork.reset();
    }
    // Names in the work folder; an empty list shows that a refused key wrote nothing.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(uoWork->path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Created once and never deleted, so its world time carries over between tests, and a refused
    // key must leave it at 0.
    static M317WorldRatchet& World() {
        static M317WorldRatchet* world = new M317WorldRatchet();
        return *world;
    }
    std::optional<m317test::ScopedWorkFolder> uoWork;
    EWorld* uopSavedWorld = nullptr;
};

// The leading blank is part of the text that the check sum is computed from.
const std::string pcstrGood = " 1000 2 0 0 0 0.1 -0.01 0 500 100000 0 12345";

} // namespace

TEST_F(M317SimulateCommandTest, BadCheckValuesChangeNothing) {
    const M317ParametersList before = eParameter;
    std::string changed = strSignedCommand(pcstrGood);
    // The command is signed first and then changed: " 1000" becomes " 1100", so the check value no
    // longer matches the text.
    changed[changed.find(" 1000") + 2] = '1';
    const struct {
        std::string command;
        std::string reply;
    } cases[] = {
        {changed, " failed! BadCRC \n Please get a correct simulate command from "},
        {"simulate abc:" + pcstrGood, " failed! FormatError BadCRC \n Please get"},
        {"simulate 12345" + pcstrGood, " failed! FormatError \n Please get"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        const std::string reply = World().strCmdRunKey(c.command);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "no output for " << c.command;
        EXPECT_EQ(reply.substr(0, c.reply.size()), c.reply) << c.command;
        EXPECT_EQ(reply.back(), '!');
        // The check fails before any parameter is loaded, so the whole list must be unchanged.
        for (int p = 0; p < i32NumberOfParameters; ++p)
            EXPECT_EQ(eParameter[p].Value, before[p].Value) << eParameter[p].strGetConsoleID();
        // The message, and with it front(), is only built when the assertion fails, that is, when
        // the list is not empty.
        EXPECT_TRUE(Files().empty()) << "a refused key wrote " << Files().front();
        EXPECT_FALSE(eCEO.uobooKeyIsRunning);
    }
    // The world hands every command containing "simulate" to the key runner.
    EXPECT_EQ(World().strExecuteCommand(changed).substr(0, 16), " failed! BadCRC ");
}

TEST_F(M317SimulateCommandTest, BadParametersAreRefusedAndLeaveErrorsAsTheyWere) {
    const struct {
        const char* what;
        std::string parameters;
        std::vector<std::string> warnings;
    } cases[] = {
        {"later release",
         " 777 3 0.5 -0.5 1 0.1 -0.01 0 500 100000 0 12345",
         {"This key is probably for a later release of M317. Please check the website. ",
          "Something is bad with dmeb. "}},
        {"out of bounds", " 0 2 0 0 0 0.1 -0.01 0 500 100000 0 12345", {"Something is bad with K. "}},
        {"missing", " 1000 2 0 0 0 0.1 -0.01 0 500 100000 0", {"Something is bad with rndseed. "}},
        {"not a number",
         " 1000 2 0 0 0 0.1 -0.01 0 500 1e5x 0 1",
         {"Something is bad with rfcID. ", "Something is bad with rndseed. "}},
        {"extra", pcstrGood + " 13", {"Too many parametervalues found in this key. "}},
    };
    for (const auto& c : cases) {
        // Each case starts from the initial list with an Errors record of 3, to show that a
        // refused key leaves that record alone.
        voiResetParametersListToInitial();
        eParameter[enuErrors].Value = 3;
        // The console's warning counter persists across the process, so only the difference is
        // checked.
        const int32_t warningsBefore = eConsole.i32GetNumberOfWarnings();
        ::testing::internal::CaptureStdout();
        const std::string reply = World().strCmdRunKey(strSignedCommand(c.parameters));
        const std::string screen = ::testing::internal::GetCapturedStdout();
        for (const std::string& warning : c.warnings)
            EXPECT_NE(screen.find("*** Warning: " + warning), std::string::npos) << c.what << ": " << warning;
        EXPECT_NE(screen.find("*** Warning: Bad parameter in currently processed key found by "
                              "M317WorldRatchet::strCmdRunUncodedKey()!"),
                  std::string::npos)
            << c.what;
        EXPECT_NE(reply.find("failed! Get a correct key from "), std::string::npos)
            << c.what << ": " << reply;
        EXPECT_EQ(eParameter[enuErrors].Value, 3) << c.what;
        // Each warning, plus the closing one about the bad parameter.
        EXPECT_EQ(eConsole.i32GetNumberOfWarnings() - warningsBefore,
                  static_cast<int32_t>(c.warnings.size()) + 1)
            << c.what;
        EXPECT_EQ(World().podatWorldtime, 0) << c.what;
        EXPECT_FALSE(std::filesystem::exists("M317_RESULTS.txt")) << c.what;
        EXPECT_FALSE(eCEO.uobooKeyIsRunning);
    }
    // Parameters read before the bad one keep their new values.
    voiResetParametersListToInitial();
    // The later-release key is refused, yet its first four values have already been stored.
    World().strCmdRunKey(strSignedCommand(" 777 3 0.5 -0.5 1 0.1 -0.01 0 500 100000 0 12345"));
    EXPECT_EQ(eParameter[enuPopulationsCarryingCapacity].Value, 777);
    EXPECT_EQ(eParameter[enuReproductiveCapacityInitial].Value, 3);
    EXPECT_EQ(eParameter[enuMutationRateBackground].Value, 0.5);
    EXPECT_EQ(eParameter[enuSelectionCoefficientBackground].Value, -0.5);
}

TEST_F(M317SimulateCommandTest, BoundsAreInclusive) {
    // K = 1e9 is accepted as a parameter; the run itself is refused by the RAM limit.
    eCEO.uof64PrefAcceptKeyRAMmaximumMB = 10;
    const std::string reply =
        World().strCmdRunKey(strSignedCommand(" 1e9 2 0 0 0 0.1 -0.01 0 500 100000 -2e9 2e9"));
    // The refusal comes from the reset, after parameter loading, because 10 MB cannot hold such a
    // population.
    EXPECT_EQ(reply, " failed! Reset was not possible.");
    EXPECT_EQ(World().podatWorldtime, 0);
    EXPECT_EQ(eParameter[enuPopulationsCarryingCapacity].Value, 1e9);
    EXPECT_EQ(eParameter[enuRunFileCollectionID].Value, -2e9);
    EXPECT_FALSE(std::filesystem::exists("M317_RESULTS.txt"));
    EXPECT_FALSE(std::filesystem::exists(" IntermediateResult"));
}

TEST_F(M317SimulateCommandTest, ShortRunAppendsOneOKBlock) {
    // A small key whose run ends quickly; its result block is checked against the world's own
    // result reader.
    const std::string parameters = " 50 2 0 0 0 0.1 -0.05 0 3 100 0 99";
    World().strCmdRunKey(strSignedCommand(parameters));
    std::ifstream in("M317_RESULTS.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind at position 0 tests that the file starts with this header and holds nothing written
    // before it.
    EXPECT_EQ(text.rfind("\n\nComputation of result from unencodedkey " + parameters + " has ended at ", 0),
              0U);
    // start points at '&', so the checked text runs from just after it up to, but not including,
    // the '#'.
    const std::size_t start = text.find("&ProcessResultM317");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = text.find('#', start);
    EXPECT_EQ(
        World().strCmdReadAndCheckResultM317(text.substr(start + 1, end - start - 1), true).substr(0, 2),
        "OK");
    // The file must end right after the first block's '#', which shows that the run appended
    // exactly one block.
    EXPECT_EQ(text.substr(end), "#\n\n");
    EXPECT_FALSE(std::filesystem::exists(" IntermediateResult"));
    EXPECT_FALSE(eCEO.uobooKeyIsRunning);
}

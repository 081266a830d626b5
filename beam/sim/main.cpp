// trakona: the accelerator-design client.
#include <cstdio>

#include "common/MessageChannel.h"
#include "sim/CommandLine.h"
#include "sim/MainLoop.h"
#include "sim/TransferOperations.h"

// A fatal text, or a warning answered with no, unwinds to here with the program's exit code.
int main(int argc, char** argv) {
    try {
        trakona::TransferOperations ops;
        return trakona::runProgram(trakona::joinArguments(argc, argv), ops);
    } catch (const trakona::ProgramExit& e) {
        std::fflush(nullptr);
        return e.code();
    }
}

// trakona: the accelerator-design client.
#include "sim/CommandLine.h"
#include "sim/MainLoop.h"

int main(int argc, char** argv) {
    return trakona::runProgram(trakona::joinArguments(argc, argv), trakona::defaultOperations());
}

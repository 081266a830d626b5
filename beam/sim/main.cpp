// trakona: the accelerator-design client.
#include "sim/CommandLine.h"
#include "sim/MainLoop.h"
#include "sim/SimulationOperations.h"

int main(int argc, char** argv) {
    trakona::SimulationOperations ops;
    return trakona::runProgram(trakona::joinArguments(argc, argv), ops);
}

// trakona: the accelerator-design client.
#include "sim/CommandLine.h"
#include "sim/MainLoop.h"
#include "sim/SimulationOperations.h"
#include "sim/TrackingOperations.h"

int main(int argc, char** argv) {
    auto ops = trakona::defaultOperations();
    trakona::addSimulationOperations(ops);
    trakona::addTrackingOperations(ops);
    return trakona::runProgram(trakona::joinArguments(argc, argv), std::move(ops));
}

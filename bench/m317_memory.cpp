// Peak memory per individual: runs a ratchet history of K individuals (default 1000000) for a few
// generations and prints the growth of the peak resident set over the start-up, divided by K.
// Also usable under /usr/bin/time -v.
#include "M317BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace m317bench;

namespace {

long i64PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    RunInputs in;
    in.K = argc > 1 ? std::atof(argv[1]) : 1000000;
    in.Tend = argc > 2 ? std::atof(argv[2]) : 20;
    theWorld();
    const long before = i64PeakKilobytes();
    f64RunHistory(in);
    const long after = i64PeakKilobytes();
    std::printf("K = %.0f, %g generations: peak RSS %ld kB, start-up %ld kB, %.1f bytes per individual\n",
                in.K, in.Tend, after, before, (after - before) * 1024.0 / in.K);
    return 0;
}

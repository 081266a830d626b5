/*
 * Builds the transfer settings for each network call from the run context. Sample downloads,
 * lattice updates and result sending are handed to the net layer with the one transport. The state
 * that sendResults passes along is what newestVersion reads.
 */
#include "sim/TransferOperations.h"

#include <cstdio>

#include "lattice/Lattices.h"
#include "net/FtpUpload.h"
#include "net/LatticeUpdate.h"
#include "net/SampleResults.h"

namespace trakona {

net::TransferConfig transferConfig(const RunContext& ctx) {
    const Settings& s = ctx.settings;
    net::TransferConfig c;
    c.webServer = s.webServer;
    // Proxy host and port keep their defaults unless the settings turn the proxy on.
    if (s.useProxy) {
        c.http.proxyHost = s.proxyHost;
        c.http.proxyPort = s.proxyPort;
    }
    c.http.caFile = s.extraCaFile;
    c.http.maxBodyBytes = static_cast<std::size_t>(s.largestDownloadBytes);
    c.httpUpload = s.httpUpload;
    c.ftpCommand = s.ftpCommand;
    c.ftpPassive = s.ftpPassive;
    c.version = kVersion;
    // Only background mode counts as non-interactive.
    c.interactive = ctx.commandLine.mode != RunMode::Background;
    return c;
}

void TransferOperations::initTransfer(const Settings&) {
    std::remove(net::kFtpScriptFile);
}

std::pair<std::string, std::string> TransferOperations::newestVersion() {
    return {state_.newest.version, state_.newest.news};
}

void TransferOperations::downloadSamplesWhenDue(const RunContext& ctx) {
    net::downloadSampleResults(latticeFiles(), ctx.settings.sampleUrl, ctx.settings.sampleDownloadHours,
                               transferConfig(ctx), transport_);
}

void TransferOperations::updateLatticesWhenDue(const RunContext& ctx) {
    // When updateLattices reports true, the cached lattice list is forgotten so that it is read
    // afresh.
    if (net::updateLattices("lattices", ctx.settings.latticeUpdateHours, transferConfig(ctx), transport_))
        forgetLatticeCache();
}

bool TransferOperations::sendResults(const RunContext& ctx, const std::string& file) {
    return net::sendResults(file, ctx.userName, transferConfig(ctx), transport_, state_);
}

} // namespace trakona

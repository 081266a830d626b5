// The program's run operations with result transfer in place: sending results to the project's
// upload servers, the newest version they announce, and the lattice and sample-result downloads
// that the run loop asks for when their periods allow.
#pragma once

#include "net/ResultsUpload.h"
#include "net/Transfer.h"
#include "sim/TrackingOperations.h"

namespace trakona {

// The transfer settings of the run's settings and mode (message boxes only where a user can see
// them).
net::TransferConfig transferConfig(const RunContext& ctx);

class TransferOperations : public TrackingOperations {
public:
    explicit TransferOperations(net::Transport transport = net::Transport::system())
        : transport_(std::move(transport)) {}
    // Removes an FTP script (it holds a password) that an interrupted upload left behind.
    void initTransfer(const Settings& settings) override;
    std::pair<std::string, std::string> newestVersion() override;
    void downloadSamplesWhenDue(const RunContext& ctx) override;
    void updateLatticesWhenDue(const RunContext& ctx) override;
    bool sendResults(const RunContext& ctx, const std::string& file) override;

private:
    net::Transport transport_;
    net::TransferState state_;
};

} // namespace trakona

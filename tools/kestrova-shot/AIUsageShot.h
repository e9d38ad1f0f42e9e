#pragma once

namespace kestrova::shot {

// Gives the container's AI usage services made-up but realistic inputs before they start: two transcript folders
// written by the ledger's corpus generator (the home's own transcripts left out), two provider accounts
// on an in-memory keyring whose fetcher answers one snapshot and one failure, a stand-in socket source listing a
// few processes' connections to AI hosts, names for their addresses, and a local inference server on a
// loopback port of this process.
void seedAIUsage();

} // namespace kestrova::shot

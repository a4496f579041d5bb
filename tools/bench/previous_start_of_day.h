#pragma once
// The start-of-day patient steps as the program ran them before they were set-based, kept here
// only to be measured beside today's: every patient made inactive, then each set made active or
// pending again by an UPDATE … WHERE … IN (SELECT …) with an audit line for every patient of
// every set whether it changed or not, and the repeated names renamed one by one through the
// patients table.
namespace quelvara {
class TDmDados;
}

namespace quelvara::bench {

void previousManagePatients(TDmDados &dados);
void previousMakeNamesUnique(TDmDados &dados);

} // namespace quelvara::bench

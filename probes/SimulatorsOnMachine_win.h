#pragma once
#include <vector>

#include "checks/common/SupportFacts.h"

// Every simulator of the known table that is recorded on this machine: each registry value of each, in
// its own view, and each UserCfg.opt. A folder that several values name is one simulator, the first
// that records it; a recorded folder that is gone is kept, as the record is still there. A fixed number
// of reads a simulator, whatever it holds: its values, one UserCfg.opt of at most kMaxUserCfgBytes, its
// folder, its program file's header, its official folders.
std::vector<SimulatorFacts> FindSimulatorsOnMachine();

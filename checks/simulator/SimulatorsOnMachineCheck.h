#pragma once
#include <string>
#include <vector>

#include "checks/common/SupportFacts.h"

// The other simulators on this machine: which they are, whether the box ticked in the platform dialog
// names one that is not here while others are, and whether the title went into one that cannot load it.

// A simulator whose own files are where it is recorded: its program, or, for the simulators that record
// only their packages folder, their own packages there.
bool HoldsSimulator(const SimulatorFacts& simulator);

// The chosen simulator is recorded nowhere and its program file is not in the report's folder, while
// other simulators are on this machine: then the missing program file is this, not a broken installation.
bool ChosenSimulatorElsewhere(const SupportFacts& facts);

// "Simulators on this machine:", one line a simulator found, with a blank line after.
void DescribeSimulatorsOnMachine(const SupportFacts& facts, SupportFindings& findings);

// The problems: the chosen simulator not here while others are; the title in a 64-bit Prepar3D, or in a
// Community folder of the 2020 or 2024 simulator.
void CheckSimulatorsOnMachine(const SupportFacts& facts, SupportFindings& findings);

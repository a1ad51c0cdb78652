#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What Tarvik can put right itself once the user asks, each only where a problem of the report shows it.
enum class RepairKind {
    LoaderList,      // rewrite a damaged dll.xml or exe.xml from its entries, all of which were recovered
    WinTrustState,   // clear the flag that makes the simulator mark every new module "never"
    MistrustedLines, // take the [Trusted] lines that answer "never" out of the simulator's configuration
};

struct RepairOffer {
    RepairKind kind = RepairKind::LoaderList;
    // The file repaired: the list, or the configuration file; empty for the registry value.
    std::wstring path;
    // What will change, for the repair dialog and the report's REPAIRS block.
    std::wstring change;
    uint32_t winTrustState = 0; // WinTrustState: the value the report saw
    size_t entries = 0;         // LoaderList: the entries recovered; MistrustedLines: the lines answering "never"
};

// The repairs a report offers, and the simulator's program, which must not run while they are made: it
// writes its configuration back when it exits.
struct RepairPlan {
    std::vector<RepairOffer> offers;
    std::wstring simulatorProgram;
};

#pragma once
#include <atomic>
#include <string>

#include "checks/common/SupportFacts.h"
#include "checks/modules/ImportResolution.h"
#include "probes/ImportLookup_win.h"

// What the simulator makes of a module file: its kind, its imports and where the loader would find each,
// the side-by-side assemblies its manifest names, and a .NET module's runtime. One inspector serves a
// whole report, so that the imports many modules share are looked up once.
class ModuleInspector {
public:
    // programFolder: the folder of the simulator's program, the loader's first place to look. A stop
    // ends the lookup of a module's imports, which are then not judged.
    ModuleInspector(const std::wstring& programFolder, const std::atomic<bool>& stop);

    ModuleFacts Read(const std::wstring& path);

private:
    ImportSearch m_search;
    DiskImportLookup m_lookup;
    const std::atomic<bool>& m_stop;
};

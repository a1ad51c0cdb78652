#include "checks/modules/ModuleNeeds.h"

#include "checks/modules/DotNetCheck.h"
#include "checks/modules/ImportResolution.h"
#include "core/TextFormat.h"

void CheckNeedsOfModule(const std::wstring& label, const ModuleFacts& module, const DotNetFacts& dotNet,
                        bool simConnectJudged, ProblemList& problems)
{
    CheckImports(label, module, simConnectJudged, problems);
    if (!module.clrRuntime.empty())
        CheckDotNetNeeds(label, module.clrRuntime, dotNet, problems);
}

void CheckLoaderModuleNeeds(const LoaderEntryFacts& entry, const LoaderEntryContext& context, ProblemList& problems)
{
    if (!entry.exists)
        return;
    CheckNeedsOfModule(FormatText(L"%s (dll.xml entry \"%s\")", {entry.resolvedPath, entry.name}), entry.module,
                       context.dotNet, context.simConnectJudged, problems);
}

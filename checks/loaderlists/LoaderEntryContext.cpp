#include "checks/loaderlists/LoaderEntryContext.h"

#include "checks/crashes/CrashHistory.h"
#include "checks/modules/SimConnectVersions.h"
#include "checks/simulator/ProgramFileCheck.h"

LoaderEntryContext::LoaderEntryContext(const SupportFacts& facts)
    : trustRead(facts.trust.read), trustConfigPath(facts.trust.configPath), trust(facts.trust.configText),
      simConnect(facts.sideBySide), runtimes(facts), dotNet(facts.dotNet),
      simConnectJudged(SimConnectJudgedElsewhere(facts.platform, simConnect))
{
    for (std::wstring& module : CrashedModules(facts.crashes, SimProgramFile(facts.platform)))
        crashedModules.insert(std::move(module));
}

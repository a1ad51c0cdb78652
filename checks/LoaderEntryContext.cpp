#include "checks/LoaderEntryContext.h"

LoaderEntryContext::LoaderEntryContext(const SupportFacts& facts)
    : trustRead(facts.trust.read), trustConfigPath(facts.trust.configPath), trust(facts.trust.configText),
      simConnect(facts.sideBySide), runtimes(facts)
{
}

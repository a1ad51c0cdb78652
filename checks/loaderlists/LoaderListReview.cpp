#include "checks/loaderlists/LoaderListReview.h"

#include "checks/common/CheckPaths.h"
#include "checks/common/ProblemSentences.h"
#include "checks/loaderlists/LoaderEntryCheck.h"
#include "checks/modules/ModuleNeeds.h"
#include "core/Paths.h"
#include "core/TextFormat.h"

LoaderListReview::LoaderListReview(std::wstring fileName, std::shared_ptr<const LoaderEntryContext> context)
    : m_fileName(std::move(fileName)), m_modules(m_fileName == L"dll.xml"), m_context(std::move(context))
{
}

void LoaderListReview::Add(LoaderEntryFacts entry)
{
    ++m_counts.entries;
    const std::wstring folded = FoldCase(entry.resolvedPath);
    const bool listedBefore = !m_seen.Insert(folded) && !entry.path.empty();
    m_counts.listedTwice += listedBefore;
    m_counts.disabled += !IsEntryEnabled(entry);
    if (entry.path.empty())
        ++m_counts.withoutPath;
    else if (entry.exists)
        ++m_counts.found;
    else
        ++m_counts.notFound;
    CheckLoaderEntry(m_fileName, entry, listedBefore, m_entryProblems);

    if (entry.exists && m_context->trustRead)
        JudgeTrust(entry, folded);
    if (m_modules) {
        if (entry.exists)
            CountModule(entry.module);
        CheckSimConnectNeeds(entry, m_context->simConnect, m_simConnectProblems);
        CheckRuntimeNeeds(entry, m_context->runtimes, m_runtimeProblems);
        CheckLoaderModuleNeeds(entry, *m_context, m_moduleNeedProblems);
        if (entry.exists && !m_context->crashedModules.empty()) {
            std::wstring file = FoldCase(FileNameOf(entry.resolvedPath));
            if (m_context->crashedModules.count(file) > 0 && m_crashOwners.count(file) == 0)
                m_crashOwners.emplace(std::move(file), FormatText(L"the %s entry \"%s\"", {m_fileName, entry.name}));
        }
    }
    if (m_shown.size() < kEntriesShown)
        m_shown.push_back(std::move(entry));
}

void LoaderListReview::CountModule(const ModuleFacts& module)
{
    switch (module.kind) {
    case ModuleKind::Dll32:
        ++m_counts.dll32;
        break;
    case ModuleKind::Exe32:
        ++m_counts.exe32;
        break;
    case ModuleKind::Image64:
        ++m_counts.image64;
        break;
    case ModuleKind::NotPe:
        ++m_counts.notPe;
        break;
    case ModuleKind::OtherMachine:
        ++m_counts.otherMachine;
        break;
    case ModuleKind::NotRead:
        ++m_counts.unreadable;
        break;
    }
}

void LoaderListReview::JudgeTrust(const LoaderEntryFacts& entry, const std::wstring& foldedPath)
{
    const TrustAnswer* answer = m_context->trust.Find(foldedPath);
    if (!answer)
        ++m_counts.notAsked;
    else if (IsMistrusted(answer->value))
        ++m_counts.mistrusted;
    else if (answer->value == L"1" || answer->value == L"2")
        ++m_counts.trusted;
    else
        ++m_counts.unknownAnswer;
    if (m_trustLines.size() < kEntriesShown)
        m_trustLines.push_back(TrustLine(entry.resolvedPath, answer));
    if (answer && IsMistrusted(answer->value))
        m_trustProblems.Add(ProblemKind::NeverToLoad, m_trustProblems.Shows(ProblemKind::NeverToLoad)
                                                          ? FormatText(ProblemPattern(ProblemSentence::NeverToLoad),
                                                                       {entry.resolvedPath, m_context->trustConfigPath})
                                                          : std::wstring());
}

LoaderListReviews ReviewLoaderLists(const SupportFacts& facts)
{
    LoaderListReviews reviews;
    std::shared_ptr<const LoaderEntryContext> context;
    for (const LoaderListFacts& list : facts.loaderLists) {
        if (list.review) {
            reviews.push_back(list.review);
            continue;
        }
        if (!context)
            context = std::make_shared<const LoaderEntryContext>(facts);
        auto review = std::make_shared<LoaderListReview>(list.fileName, context);
        for (const LoaderEntryFacts& entry : list.entries)
            review->Add(entry);
        reviews.push_back(std::move(review));
    }
    return reviews;
}

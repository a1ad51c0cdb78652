#include "checks/modules/RuntimeCheck.h"

#include "checks/common/CheckPaths.h"
#include "checks/formats/SideBySide.h"
#include "checks/loaderlists/LoaderListReview.h"
#include "checks/modules/RuntimePresence.h"
#include "core/TextFormat.h"

void CheckRuntimes(const SupportFacts& facts, const LoaderListReviews& reviews, SupportFindings& findings)
{
    std::vector<std::wstring>& d = findings.details;
    d.push_back(L"Visual C++ runtimes (x86):");
    for (const VisualCppRuntime& runtime : VisualCppRuntimes()) {
        std::wstring found;
        if (runtime.assemblyPrefix) {
            found = JoinedFirst(SideBySideVersions(facts.sideBySide.folderNames, runtime.assemblyPrefix));
        } else {
            for (const wchar_t* const* file = runtime.files; *file; ++file)
                if (const RuntimeFileFacts* present = InstalledRuntimeFile(facts, *file))
                    found += (found.empty() ? L"" : L", ") + present->fileName +
                             (present->version.empty() ? L"" : L" " + present->version);
        }
        d.push_back(FormatText(L"  %s: %s", {runtime.year, found.empty() ? L"not installed" : found}));
    }
    d.push_back(L"");
    for (const auto& review : reviews)
        findings.problems.Append(review->RuntimeProblems());
}

#include "checks/modules/DotNetCheck.h"

#include <string_view>

#include "checks/common/ProblemSentences.h"
#include "core/TextFormat.h"

namespace {
const wchar_t* Installed(bool installed)
{
    return installed ? L"installed" : L"not installed";
}
} // namespace

DotNetFramework FrameworkForRuntime(const std::wstring& runtimeVersion)
{
    std::wstring_view text = runtimeVersion;
    if (text.empty() || (text[0] != L'v' && text[0] != L'V'))
        return DotNetFramework::Unknown;
    text.remove_prefix(1);
    const size_t dot = text.find(L'.');
    if (dot == std::wstring_view::npos || dot == 0 || dot + 1 == text.size())
        return DotNetFramework::Unknown;
    const std::wstring_view major = text.substr(0, dot);
    if (major == L"1" || major == L"2")
        return DotNetFramework::V35;
    if (major == L"4")
        return DotNetFramework::V4;
    return DotNetFramework::Unknown;
}

std::wstring DotNetDetail(const DotNetFacts& dotNet)
{
    if (!dotNet.read)
        return FormatText(L".NET Framework: could not be read: %s", {dotNet.error});
    return FormatText(L".NET Framework: 3.5 %s, 4.x %s",
                      {Installed(dotNet.v35Installed), Installed(dotNet.v4Installed)});
}

void CheckDotNetNeeds(const std::wstring& moduleLabel, const std::wstring& runtimeVersion, const DotNetFacts& dotNet,
                      ProblemList& problems)
{
    if (!dotNet.read)
        return;
    const DotNetFramework needed = FrameworkForRuntime(runtimeVersion);
    if (needed == DotNetFramework::Unknown || (needed == DotNetFramework::V35 && dotNet.v35Installed) ||
        (needed == DotNetFramework::V4 && dotNet.v4Installed))
        return;
    if (!problems.Shows(ProblemKind::DotNetMissing)) {
        problems.Add(ProblemKind::DotNetMissing, std::wstring());
        return;
    }
    // Windows 10 and later carry 3.5 as a feature that is off until it is turned on.
    problems.Add(ProblemKind::DotNetMissing,
                 needed == DotNetFramework::V35
                     ? FormatText(ProblemPattern(ProblemSentence::DotNet35Missing), {moduleLabel, runtimeVersion})
                     : FormatText(ProblemPattern(ProblemSentence::DotNet4Missing), {moduleLabel, runtimeVersion}));
}

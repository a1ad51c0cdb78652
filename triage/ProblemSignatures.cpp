#include "triage/ProblemSignatures.h"

#include <algorithm>
#include <array>

#include "core/Utf8.h"
#include "triage/TriageReport.h"

namespace {
using S = ProblemSentence;

// The last name of a Windows path (or of a Linux one): a customer's drive, profile and folders left out.
std::string_view FileName(std::string_view path)
{
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.remove_suffix(1);
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// An entry's name as the sentences quote it, "Name", or the words for an entry without one.
std::string_view EntryName(std::string_view quoted)
{
    if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"')
        return quoted.substr(1, quoted.size() - 2);
    if (quoted == "an entry without a name")
        return "(no name)";
    return quoted;
}

// A module as the import and .NET sentences name it: `{path} (dll.xml entry "{Name}")` as "Name (file)", or
// `The gauge file {path} of the {title}` as "file of the title".
void AppendModule(std::string_view module, std::string& out)
{
    constexpr std::string_view kGauge = "The gauge file ";
    constexpr std::string_view kOfThe = " of the ";
    if (module.starts_with(kGauge)) {
        const std::string_view rest = module.substr(kGauge.size());
        const size_t of = rest.find(kOfThe);
        if (of != std::string_view::npos) {
            out += FileName(rest.substr(0, of));
            out += rest.substr(of);
            return;
        }
    }
    for (std::string_view list : {std::string_view(" (dll.xml entry \""), std::string_view(" (exe.xml entry \"")}) {
        const size_t entry = module.rfind(list);
        if (entry != std::string_view::npos && module.ends_with("\")")) {
            const size_t name = entry + list.size();
            out += module.substr(name, module.size() - 2 - name);
            out += " (";
            out += FileName(module.substr(0, entry));
            out += ')';
            return;
        }
    }
    out += FileName(module);
}

// Two values that stand side by side in a sentence, as one view of it.
std::string_view Joined(std::string_view first, std::string_view second)
{
    return std::string_view(first.data(), static_cast<size_t>(second.data() + second.size() - first.data()));
}
} // namespace

void AppendProblemSignature(const SentenceKinds::Match& match, std::string& signature)
{
    const size_t start = signature.size();
    const auto& v = match.values;
    signature += ProblemKindId(match.kind);
    signature += ": ";
    const auto put = [&](std::initializer_list<std::string_view> parts) {
        for (std::string_view part : parts)
            signature += part;
    };
    switch (match.sentence) {
    case S::OtherAccount:    // accounts belong to one machine
    case S::NoSimConnect:    // names nothing
        signature.resize(signature.size() - 2);
        break;
    case S::ChosenSimulatorNotFound:
    case S::TitleNotInstalled:
    case S::TitleNotInstalledFoundElsewhere:
    case S::TitlePartlyInstalled:
    case S::TrustNeverAsks:
    case S::ProgramFileMissing:
    case S::StaleRecordedFolder: // a registry key and value, the same on every machine
        put({v[0]});
        break;
    case S::TitleIn64BitSimulator:
        put({v[0], " in ", v[1]});
        break;
    case S::TitleInCommunityFolder:
        put({v[0], " in ", v[2]});
        break;
    case S::GaugeMissing:
    case S::GaugeNotACabinet:
        put({FileName(v[0]), " of the ", v[1]});
        break;
    case S::GaugeNotAModule:
        put({FileName(v[0]), " of the ", v[2], ", ", v[1]});
        break;
    case S::ListTooLarge:
    case S::WrongRootElement:
    case S::NeverToLoad:
        put({FileName(v[0])});
        break;
    case S::ListNotWellFormed:
    case S::ListDamaged:
        put({FileName(v[0]), ", ", v[3]});
        break;
    case S::EntryWithoutPath:
        put({EntryName(v[1]), " in ", FileName(v[0])});
        break;
    case S::PathOnTwoLines: {
        // The name and the line it starts on stand side by side: the line is one list's alone.
        std::string_view name = Joined(v[1], v[2]);
        const size_t line = name.rfind(" (line ");
        if (line != std::string_view::npos && name.ends_with(')'))
            name = name.substr(0, line);
        put({EntryName(name), " in ", FileName(v[0])});
        break;
    }
    case S::EntryFileMissing:
    case S::EntryIsDevice:
    case S::EntryHostSilent:
    case S::Module64:
    case S::NotAModule:
    case S::OtherProcessor:
        put({EntryName(v[1]), " (", FileName(v[2]), ")"});
        break;
    case S::ListedTwice:
        put({FileName(v[1]), " in ", FileName(v[0])});
        break;
    case S::AddonCrashes:
        put({FileName(v[3]), " (", FileName(v[0]), ")"});
        break;
    case S::SimConnectMissing:
        put({"SimConnect ", v[1]});
        break;
    case S::RuntimeMissing:
        put({"Visual C++ ", v[1], " runtime (", v[2], ")"});
        break;
    case S::ImportMissing:
    case S::Import64:
        AppendModule(v[0], signature);
        break;
    case S::DotNet35Missing:
        put({".NET Framework 3.5"});
        break;
    case S::DotNet4Missing:
        put({".NET Framework 4"});
        break;
    case S::LowFreeSpace:
        put({v[1], " drive"});
        break;
    case S::UnderProgramFiles:
        put({FileName(v[1])});
        break;
    }
    const std::string_view written(signature.data() + start, signature.size() - start);
    signature.resize(start + Utf8PrefixWithin(written, kLongestSignature).size());
}

std::string ProblemSignature(const SentenceKinds::Match& match)
{
    std::string signature;
    AppendProblemSignature(match, signature);
    return signature;
}

std::string_view NotShownSignature(size_t kindSlot)
{
    static const std::array<std::string, kKindSlots> signatures = [] {
        std::array<std::string, kKindSlots> all;
        for (size_t slot = 0; slot < all.size(); ++slot)
            all[slot] = std::string(KindSlotId(slot)) + ": (not shown)";
        return all;
    }();
    return signatures[kindSlot];
}

void GroupBySignature(const TriageReport& report, std::vector<SignatureGroup>& groups, std::vector<size_t>& scratch)
{
    groups.clear();
    const std::vector<ShownProblem>& problems = report.problems;
    // The problems' places in order of signature, the first met first among equals, in scratch's first half; in
    // its second, for a problem that opens its signature's group, the group's count, else 0.
    const size_t n = problems.size();
    scratch.assign(2 * n, 0);
    size_t* const order = scratch.data();
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order, order + n,
                     [&](size_t a, size_t b) { return problems[a].signature < problems[b].signature; });
    for (size_t i = 0; i < n;) {
        size_t end = i + 1;
        while (end < n && problems[order[end]].signature == problems[order[i]].signature)
            ++end;
        scratch[n + order[i]] = end - i;
        i = end;
    }
    std::array<uint64_t, kKindSlots> shown = {};
    for (const ShownProblem& problem : problems)
        ++shown[problem.kind];
    std::array<bool, kKindSlots> told = {};
    const auto tellNotShown = [&](size_t kind) {
        if (!told[kind] && report.counts[kind] > shown[kind])
            groups.push_back({kind, NotShownSignature(kind), report.counts[kind] - shown[kind], nullptr});
        told[kind] = true;
    };
    for (size_t i = 0; i < problems.size(); ++i) {
        if (scratch[n + i])
            groups.push_back({problems[i].kind, problems[i].signature, scratch[n + i], &problems[i].sentence});
        if (i + 1 == problems.size() || problems[i + 1].kind != problems[i].kind)
            tellNotShown(problems[i].kind);
    }
    for (size_t kind = 0; kind < kKindSlots; ++kind)
        tellNotShown(kind);
}

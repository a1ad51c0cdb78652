// A loader list comes from the customer's disk, so the events of its XML can come in any shape. The
// streaming builder is compared with a tree built from the same events, and the error words with
// their fallback form.
//
// Input: a sequence of events, each led by one byte whose top two bits say what it is:
//   00: start element, name from kNames[low 4 bits], line advanced by bits 4-5;
//   01: end element;
//   10: text of (low 6 bits) characters, one per following byte;
//   11: the reader fails: the HRESULT in the next 4 bytes (little-endian), column from the low 6 bits;
//       nothing after it is read.
// Without a failure the stream ends when the input does.
// The same events also go to a builder that hands its entries to a receiver, and to one whose receiver
// answers false at entry 1 + (input size % 4): they must see the kept entries, the second only up to its stop.
#include "checks/formats/LoaderListDocument.h"
#include "checks/formats/XmlErrorWords.h"

#include "tests/DescribeLoaderListAddon.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {
const wchar_t* const kNames[16] = {
    L"SimBase.Document",
    L"Launch.Addon",
    L"Launch.Addon",
    L"Name",
    L"Path",
    L"Disabled",
    L"ManualLoad",
    L"CommandLine",
    L"name",
    L"Launch.addon",
    L"Descr",
    L"Filename",
    L"Path",
    L"Name",
    L"",
    L"Disabled ",
};

// The same events as a tree: each element with its own text and its children.
struct Element {
    std::wstring name;
    unsigned line = 0;
    std::wstring ownText;
    std::vector<std::unique_ptr<Element>> children;
    bool closed = false;
};

std::wstring Trimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

void CheckAgainstTree(const LoaderListDocument& document, const std::vector<std::unique_ptr<Element>>& topLevel)
{
    if (topLevel.empty()) {
        FUZZ_CHECK(document.rootElement.empty());
        FUZZ_CHECK(document.addons.empty());
        return;
    }
    const Element& root = *topLevel.front();
    FUZZ_CHECK(document.rootElement == root.name);
    size_t next = 0;
    for (const auto& child : root.children) {
        if (child->name != L"Launch.Addon" || !child->closed)
            continue;
        FUZZ_CHECK(next < document.addons.size());
        const LoaderListAddon& addon = document.addons[next++];
        FUZZ_CHECK(addon.line == child->line);
        const struct {
            const wchar_t* name;
            const std::wstring& text;
            bool present;
        } fields[] = {
            {L"Name", addon.name, addon.hasName},
            {L"Path", addon.path, addon.hasPath},
            {L"Disabled", addon.disabled, addon.hasDisabled},
            {L"ManualLoad", addon.manualLoad, addon.hasManualLoad},
            {L"CommandLine", addon.commandLine, addon.hasCommandLine},
        };
        for (const auto& field : fields) {
            const Element* first = nullptr;
            for (const auto& candidate : child->children)
                if (!first && candidate->name == field.name)
                    first = candidate.get();
            FUZZ_CHECK(field.present == (first != nullptr));
            FUZZ_CHECK(field.text == (first ? Trimmed(first->ownText) : std::wstring()));
        }
    }
    FUZZ_CHECK(next == document.addons.size());
}

std::wstring HexForm(uint32_t code)
{
    char text[32];
    std::snprintf(text, sizeof text, "error 0x%08X", static_cast<unsigned>(code));
    return std::wstring(text, text + std::strlen(text));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoaderListBuilder builder;
    std::vector<std::wstring> received;
    LoaderListBuilder receiving([&](LoaderListAddon&& addon) {
        received.push_back(Describe(addon));
        return true;
    });
    const size_t stopAt = 1 + size % 4;
    std::vector<std::wstring> receivedUntilStop;
    LoaderListBuilder stopping([&](LoaderListAddon&& addon) {
        receivedUntilStop.push_back(Describe(addon));
        return receivedUntilStop.size() != stopAt;
    });
    LoaderListBuilder* const builders[] = {&builder, &receiving, &stopping};
    std::vector<std::unique_ptr<Element>> topLevel;
    std::vector<Element*> open;
    unsigned line = 1;
    bool failed = false;
    uint32_t errorCode = 0;
    unsigned errorColumn = 0;

    size_t at = 0;
    while (at < size && !failed) {
        const uint8_t lead = data[at++];
        switch (lead >> 6) {
        case 0: {
            line += (lead >> 4) & 3;
            const wchar_t* name = kNames[lead & 0x0F];
            for (LoaderListBuilder* each : builders)
                each->OnStartElement(name, line);
            auto element = std::make_unique<Element>();
            element->name = name;
            element->line = line;
            Element* added = element.get();
            (open.empty() ? topLevel : open.back()->children).push_back(std::move(element));
            open.push_back(added);
            break;
        }
        case 1:
            for (LoaderListBuilder* each : builders)
                each->OnEndElement();
            if (!open.empty()) {
                open.back()->closed = true;
                open.pop_back();
            }
            break;
        case 2: {
            const size_t length = std::min<size_t>(lead & 0x3F, size - at);
            const std::wstring text(data + at, data + at + length);
            at += length;
            for (LoaderListBuilder* each : builders)
                each->OnText(text);
            if (!open.empty())
                open.back()->ownText += text;
            break;
        }
        default:
            failed = true;
            for (int i = 0; i < 4 && at < size; ++i)
                errorCode |= static_cast<uint32_t>(data[at++]) << (8 * i);
            errorColumn = lead & 0x3F;
            break;
        }
    }

    FUZZ_CHECK(builder.RootElementClosed() == (!topLevel.empty() && topLevel.front()->closed));
    auto finish = [&](LoaderListBuilder& which) {
        return failed ? which.Fail(static_cast<long>(static_cast<int32_t>(errorCode)), line, errorColumn)
                      : which.Finish();
    };
    const LoaderListDocument document = finish(builder);
    FUZZ_CHECK(document.wellFormed == !failed);
    FUZZ_CHECK(!document.stopped && !builder.Stopped());
    CheckAgainstTree(document, topLevel);

    const std::vector<std::wstring> kept = Describe(document.addons);
    const LoaderListDocument handedOver = finish(receiving);
    FUZZ_CHECK(received == kept && handedOver.addons.empty() && !handedOver.stopped);
    FUZZ_CHECK(handedOver.wellFormed == document.wellFormed && handedOver.errorCode == document.errorCode);
    FUZZ_CHECK(handedOver.rootElement == document.rootElement);

    const bool stopped = kept.size() >= stopAt;
    FUZZ_CHECK(stopping.Stopped() == stopped);
    const LoaderListDocument cut = finish(stopping);
    FUZZ_CHECK(cut.stopped == stopped && cut.addons.empty());
    FUZZ_CHECK(receivedUntilStop ==
               std::vector<std::wstring>(kept.begin(), kept.begin() + std::min(kept.size(), stopAt)));
    // A fault after the stop is not the document's; before it, there is none to see.
    FUZZ_CHECK(cut.wellFormed == (stopped || !failed));
    FUZZ_CHECK(cut.errorCode == (stopped ? 0 : document.errorCode) &&
               cut.errorLine == (stopped ? 0 : document.errorLine) &&
               cut.errorColumn == (stopped ? 0 : document.errorColumn));

    if (failed) {
        FUZZ_CHECK(static_cast<uint32_t>(document.errorCode) == errorCode);
        FUZZ_CHECK(document.errorLine == line && document.errorColumn == errorColumn);
        // Words of their own only for XmlLite's codes; every other code shows as it is.
        const std::wstring words = XmlErrorWords(document.errorCode);
        FUZZ_CHECK(!words.empty());
        if ((errorCode & 0xFFFF0000u) != 0xC00C0000u)
            FUZZ_CHECK(words == HexForm(errorCode));
        else if (words.compare(0, 8, L"error 0x") == 0)
            FUZZ_CHECK(words == HexForm(errorCode));
    } else {
        FUZZ_CHECK(document.errorCode == 0 && document.errorLine == 0 && document.errorColumn == 0);
    }
    return 0;
}

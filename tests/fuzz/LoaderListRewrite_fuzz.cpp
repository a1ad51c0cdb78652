// A damaged loader list is written anew only when nothing of it would be lost. Whatever the text, a rewrite
// offered must read back as a list without damage, certain, holding the same entries with the same fields in
// the same order, the document's own fields (one of each exact repeat) and the root's attributes, and each field
// must hold exactly the text between its tags in the old text: the span a reading of the old text made apart from
// the rewrite finds it in, read by FieldSpanText. The rewrite must report those same spans, which the repair holds
// the new file to. A rewrite refused says why.
//
// Input: the text as little-endian UTF-16 code units, as the decoded file is on Windows (lone surrogates and
// every control character included).
#include "checks/formats/LoaderListRewrite.h"

#include "checks/formats/FieldSpanText.h"

#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
std::vector<std::wstring> Fields(const std::vector<LoaderListField>& fields)
{
    std::vector<std::wstring> text;
    for (const LoaderListField& field : fields)
        text.push_back(field.element + L'=' + field.text);
    return text;
}

struct Reading {
    std::vector<std::vector<std::wstring>> entries;
    std::vector<RewrittenField> entryFields; // where each entry's fields stand, in order
    LoaderListRecovery recovery;
};

Reading Read(std::wstring_view text)
{
    Reading reading;
    reading.recovery = ReadLenientLoaderList(text, [&](RecoveredAddon&& entry) {
        reading.entries.push_back(Fields(entry.fields));
        for (const LoaderListField& field : entry.fields)
            reading.entryFields.push_back({field.element, reading.entries.size(), field.textBegin, field.textEnd});
        return true;
    });
    return reading;
}

bool SameSpan(const RewrittenField& a, const RewrittenField& b)
{
    return a.element == b.element && a.entry == b.entry && a.textBegin == b.textBegin && a.textEnd == b.textEnd;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text = Utf16UnitsOf(data, size);
    const LoaderListRewrite rewrite = RewriteLoaderList(text, L"UTF-8");
    if (!rewrite.possible) {
        FUZZ_CHECK(!rewrite.why.empty() && rewrite.text.empty());
        return 0;
    }
    const Reading before = Read(text);
    FUZZ_CHECK(before.recovery.certain && before.recovery.damageCount > 0);
    FUZZ_CHECK(rewrite.entries == before.entries.size() && rewrite.entries > 0);
    FUZZ_CHECK(rewrite.text.ends_with(L"\n") || rewrite.text.ends_with(L"\r"));

    const Reading after = Read(rewrite.text);
    FUZZ_CHECK(after.recovery.damageCount == 0);
    FUZZ_CHECK(after.recovery.certain && after.recovery.uncertainWhy.empty());
    FUZZ_CHECK(after.entries == before.entries);
    // The document's own fields of the old text, the first of each exact repeat, and where they stand.
    std::vector<std::wstring> documentFields;
    std::vector<RewrittenField> spans;
    for (const LoaderListField& field : before.recovery.documentFields) {
        const std::wstring named = field.element + L'=' + field.text;
        if (std::find(documentFields.begin(), documentFields.end(), named) != documentFields.end())
            continue;
        documentFields.push_back(named);
        spans.push_back({field.element, 0, field.textBegin, field.textEnd});
    }
    FUZZ_CHECK(Fields(after.recovery.documentFields) == documentFields);
    FUZZ_CHECK(after.recovery.rootAttributes == (before.recovery.rootElement.empty()
                                                     ? std::wstring(kLoaderListRootAttributes)
                                                     : before.recovery.rootAttributes));
    // Written anew, the list is whole: there is nothing left to mend.
    FUZZ_CHECK(!RewriteLoaderList(rewrite.text, L"UTF-8").possible);

    std::vector<std::wstring> fieldsAfter = Fields(after.recovery.documentFields);
    for (const std::vector<std::wstring>& entry : after.entries)
        fieldsAfter.insert(fieldsAfter.end(), entry.begin(), entry.end());
    spans.insert(spans.end(), before.entryFields.begin(), before.entryFields.end());
    std::vector<std::wstring> fieldsAsWritten;
    for (const RewrittenField& field : spans) {
        FUZZ_CHECK(field.textBegin <= field.textEnd && field.textEnd <= text.size());
        fieldsAsWritten.push_back(field.element + L'=' +
                                  FieldSpanText(std::wstring_view(text).substr(field.textBegin,
                                                                               field.textEnd - field.textBegin)));
    }
    FUZZ_CHECK(fieldsAfter == fieldsAsWritten);
    FUZZ_CHECK(std::equal(rewrite.fields.begin(), rewrite.fields.end(), spans.begin(), spans.end(), SameSpan));
    return 0;
}

// FormatText composes texts that carry outside data (paths, names, error texts) and patterns that end
// anywhere, a lone "%" at the very end included, with more or fewer arguments than the pattern asks for.
//
// Input: byte 0 gives the argument count (0 to 4, low 3 bits modulo 5); each argument is a kind byte
// (even: text, odd: number) followed by a text's length byte and its bytes, or a number's 8 bytes;
// the rest is the pattern. Each byte becomes the character of the same code.
#include "core/TextFormat.h"

#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {
// Texts live in buffers of exactly their length, without a terminator, so that reading past one is a
// heap overflow the sanitizer reports.
struct ExactText {
    std::unique_ptr<wchar_t[]> chars;
    size_t length = 0;

    std::wstring_view View() const { return {chars.get(), length}; }
};

ExactText WidenExact(const uint8_t* bytes, size_t count)
{
    ExactText text{std::unique_ptr<wchar_t[]>(new wchar_t[count]), count};
    for (size_t i = 0; i < count; ++i)
        text.chars[i] = static_cast<wchar_t>(bytes[i]);
    return text;
}

class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Take(size_t count, const uint8_t*& bytes)
    {
        if (m_size - m_offset < count)
            return false;
        bytes = m_data + m_offset;
        m_offset += count;
        return true;
    }
    const uint8_t* Rest() const { return m_data + m_offset; }
    size_t RestSize() const { return m_size - m_offset; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

struct Argument {
    bool isNumber = false;
    long long number = 0;
    ExactText text;

    FormatArg AsFormatArg() const
    {
        if (!isNumber)
            return FormatArg(text.View());
        // Both number constructors, as the program passes int and long long counts.
        if (number >= INT32_MIN && number <= INT32_MAX)
            return FormatArg(static_cast<int>(number));
        return FormatArg(number);
    }
    size_t LongestText() const { return isNumber ? 20 : text.length; }
};

std::wstring Compose(std::wstring_view pattern, const std::vector<Argument>& a)
{
    switch (a.size()) {
    case 0:
        return FormatText(pattern, {});
    case 1:
        return FormatText(pattern, {a[0].AsFormatArg()});
    case 2:
        return FormatText(pattern, {a[0].AsFormatArg(), a[1].AsFormatArg()});
    case 3:
        return FormatText(pattern, {a[0].AsFormatArg(), a[1].AsFormatArg(), a[2].AsFormatArg()});
    default:
        return FormatText(pattern, {a[0].AsFormatArg(), a[1].AsFormatArg(), a[2].AsFormatArg(), a[3].AsFormatArg()});
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader input(data, size);
    const uint8_t* bytes = nullptr;
    if (!input.Take(1, bytes))
        return 0;
    size_t argumentCount = (bytes[0] & 0x07) % 5;

    std::vector<Argument> arguments(argumentCount);
    for (Argument& argument : arguments) {
        if (!input.Take(1, bytes))
            return 0;
        argument.isNumber = (bytes[0] & 1) != 0;
        if (argument.isNumber) {
            if (!input.Take(sizeof argument.number, bytes))
                return 0;
            std::memcpy(&argument.number, bytes, sizeof argument.number);
        } else {
            if (!input.Take(1, bytes))
                return 0;
            size_t length = bytes[0];
            if (!input.Take(length, bytes))
                return 0;
            argument.text = WidenExact(bytes, length);
        }
    }
    const ExactText pattern = WidenExact(input.Rest(), input.RestSize());

    const std::wstring result = Compose(pattern.View(), arguments);

    // Nothing is made up: the result is at most the pattern and every argument's text.
    size_t longest = pattern.length;
    for (const Argument& argument : arguments)
        longest += argument.LongestText();
    FUZZ_CHECK(result.size() <= longest);

    // Without a "%" the pattern comes back as it is.
    if (pattern.View().find(L'%') == std::wstring_view::npos)
        FUZZ_CHECK(result == pattern.View());

    // A lone %s or %d gives the text unchanged and the number in plain decimal.
    for (const Argument& argument : arguments) {
        if (argument.isNumber)
            FUZZ_CHECK(FormatText(L"%d", {argument.AsFormatArg()}) == std::to_wstring(argument.number));
        else
            FUZZ_CHECK(FormatText(L"%s", {argument.AsFormatArg()}) == argument.text.View());
    }
    return 0;
}

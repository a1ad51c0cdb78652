#include "repairs/MistrustedLines.h"

#include "checks/trust/TrustIndex.h"

namespace {
// How the file's characters are laid out in its bytes.
struct Units {
    size_t width = 1;
    bool bigEndian = false;
    size_t start = 0; // after the byte-order mark

    wchar_t At(std::string_view bytes, size_t offset) const
    {
        const auto first = static_cast<unsigned char>(bytes[offset]);
        if (width == 1)
            return first;
        const auto second = static_cast<unsigned char>(bytes[offset + 1]);
        return static_cast<wchar_t>(bigEndian ? (first << 8) | second : first | (second << 8));
    }
};

Units UnitsOf(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return {2, false, 2};
    if (bytes.starts_with("\xFE\xFF"))
        return {2, true, 2};
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return {1, false, 3};
    return {};
}
} // namespace

MistrustedLinesRemoval RemoveMistrustedLines(std::string_view bytes)
{
    const Units units = UnitsOf(bytes);
    MistrustedLinesRemoval result;
    result.bytes.reserve(bytes.size());
    result.bytes.append(bytes.substr(0, units.start));
    // Whole characters only: an odd byte at the end of UTF-16 text is kept as it is.
    const size_t end = units.start + (bytes.size() - units.start) / units.width * units.width;
    bool inTrusted = false;
    std::wstring line;
    size_t at = units.start;
    while (at < end) {
        const size_t lineStart = at;
        line.clear();
        wchar_t c = 0;
        while (at < end && (c = units.At(bytes, at)) != L'\r' && c != L'\n') {
            line += c;
            at += units.width;
        }
        if (at < end) {
            at += units.width;
            if (c == L'\r' && at < end && units.At(bytes, at) == L'\n')
                at += units.width;
        }
        const ConfigLine read = ReadConfigLine(line);
        if (read.kind == ConfigLine::Kind::Section)
            inTrusted = read.opensTrusted;
        if (inTrusted && read.kind == ConfigLine::Kind::Answer && IsMistrusted(std::wstring(read.value))) {
            ++result.removed;
            continue;
        }
        result.bytes.append(bytes.substr(lineStart, at - lineStart));
    }
    result.bytes.append(bytes.substr(end));
    return result;
}

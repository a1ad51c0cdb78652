#include "checks/formats/ManifestDependencies.h"

#include <optional>

namespace {
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The name without a namespace prefix ("asmv1:assemblyIdentity" is an assemblyIdentity).
std::string_view LocalName(std::string_view name)
{
    size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Manifests are ASCII in practice; UTF-16 ones (marked by their byte-order mark or by a NUL after the
// first '<') are narrowed unit by unit so the same scan reads them.
std::optional<std::string> NarrowedUtf16(std::string_view bytes)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool bigEndian;
    size_t start = 0;
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        bigEndian = false;
        start = 2;
    } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        bigEndian = true;
        start = 2;
    } else if (bytes.size() >= 2 && byte(0) == '<' && byte(1) == 0) {
        bigEndian = false;
    } else if (bytes.size() >= 2 && byte(0) == 0 && byte(1) == '<') {
        bigEndian = true;
    } else {
        return std::nullopt;
    }
    std::string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        unsigned unit = bigEndian ? (byte(i) << 8) | byte(i + 1) : byte(i) | (byte(i + 1) << 8);
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return text;
}

// Calls take(name, value) for each attribute of one start tag, given the text between its name and its
// closing '>'; names are local (any namespace prefix dropped).
template <typename Take> void ForEachAttribute(std::string_view attributes, Take take)
{
    size_t pos = 0;
    while (pos < attributes.size()) {
        while (pos < attributes.size() && IsSpace(attributes[pos]))
            ++pos;
        size_t nameStart = pos;
        while (pos < attributes.size() && !IsSpace(attributes[pos]) && attributes[pos] != '=' && attributes[pos] != '/')
            ++pos;
        std::string_view name = attributes.substr(nameStart, pos - nameStart);
        if (name.empty()) {
            ++pos; // a stray '/' or '='
            continue;
        }
        while (pos < attributes.size() && IsSpace(attributes[pos]))
            ++pos;
        if (pos >= attributes.size() || attributes[pos] != '=')
            continue; // an attribute without a value
        ++pos;
        while (pos < attributes.size() && IsSpace(attributes[pos]))
            ++pos;
        std::string_view value;
        if (pos < attributes.size() && (attributes[pos] == '"' || attributes[pos] == '\'')) {
            size_t close = attributes.find(attributes[pos], pos + 1);
            if (close == std::string_view::npos)
                close = attributes.size();
            value = attributes.substr(pos + 1, close - pos - 1);
            pos = close + 1;
        } else {
            size_t valueStart = pos;
            while (pos < attributes.size() && !IsSpace(attributes[pos]))
                ++pos;
            value = attributes.substr(valueStart, pos - valueStart);
        }
        take(LocalName(name), value);
    }
}

AssemblyDependency IdentityFromAttributes(std::string_view attributes)
{
    AssemblyDependency identity;
    ForEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
        if (EqualIgnoringCase(name, "name"))
            identity.name = value;
        else if (EqualIgnoringCase(name, "version"))
            identity.version = value;
        else if (EqualIgnoringCase(name, "processorArchitecture"))
            identity.processorArchitecture = value;
    });
    return identity;
}

// Where the tag starting at open ends ('>' outside quotes); npos when the text ends first.
size_t TagEnd(std::string_view text, size_t open)
{
    char quote = 0;
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (quote != 0) {
            if (text[i] == quote)
                quote = 0;
        } else if (text[i] == '"' || text[i] == '\'') {
            quote = text[i];
        } else if (text[i] == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

struct ManifestScan {
    std::vector<AssemblyDependency> dependencies;
    std::string executionLevel;
};

ManifestScan ScanManifest(std::string_view text)
{
    ManifestScan scan;
    std::vector<AssemblyDependency>& dependencies = scan.dependencies;
    bool insideDependentAssembly = false;
    bool identityTaken = false;
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        // Comments, character data, declarations and processing instructions are skipped whole, so
        // that a commented-out dependency does not count.
        const struct {
            std::string_view open;
            std::string_view close;
        } skipped[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
        bool wasSkipped = false;
        for (const auto& skip : skipped) {
            if (text.compare(pos, skip.open.size(), skip.open) == 0) {
                size_t close = text.find(skip.close, pos + skip.open.size());
                if (close == std::string_view::npos)
                    return scan;
                pos = close + skip.close.size();
                wasSkipped = true;
                break;
            }
        }
        if (wasSkipped)
            continue;

        const size_t end = TagEnd(text, pos);
        if (end == std::string_view::npos)
            return scan;
        std::string_view tag = text.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        const bool closing = !tag.empty() && tag.front() == '/';
        if (closing)
            tag.remove_prefix(1);
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        size_t nameEnd = 0;
        while (nameEnd < tag.size() && !IsSpace(tag[nameEnd]) && tag[nameEnd] != '/')
            ++nameEnd;
        const std::string_view name = LocalName(tag.substr(0, nameEnd));

        if (EqualIgnoringCase(name, "dependentAssembly")) {
            insideDependentAssembly = !closing && !selfClosing;
            identityTaken = false;
        } else if (EqualIgnoringCase(name, "assemblyIdentity") && !closing && insideDependentAssembly &&
                   !identityTaken) {
            dependencies.push_back(IdentityFromAttributes(tag.substr(nameEnd)));
            identityTaken = true;
        } else if (EqualIgnoringCase(name, "requestedExecutionLevel") && !closing && scan.executionLevel.empty()) {
            ForEachAttribute(tag.substr(nameEnd), [&](std::string_view attribute, std::string_view value) {
                if (EqualIgnoringCase(attribute, "level"))
                    scan.executionLevel = value;
            });
        }
    }
    return scan;
}
} // namespace

std::vector<AssemblyDependency> ManifestDependencies(std::string_view manifestXml)
{
    if (std::optional<std::string> narrowed = NarrowedUtf16(manifestXml))
        return ScanManifest(*narrowed).dependencies;
    return ScanManifest(manifestXml).dependencies;
}

std::string RequestedExecutionLevel(std::string_view manifestXml)
{
    if (std::optional<std::string> narrowed = NarrowedUtf16(manifestXml))
        return ScanManifest(*narrowed).executionLevel;
    return ScanManifest(manifestXml).executionLevel;
}

#include "checks/formats/XmlErrorWords.h"

#include <cstdint>

namespace {
// The faults a hand-edited loader list runs into, in XmlLite's order. The words say what is wrong in
// the file, not what the parser expected.
const struct {
    uint32_t code;
    const wchar_t* words;
} kXmlErrorWords[] = {
    {0xC00CEE01, L"the file ends in the middle of the XML"},
    {0xC00CEE02, L"the declared encoding is not known"},
    {0xC00CEE04, L"the file starts with bytes of no known encoding"},
    {0xC00CEE21, L"a space is missing"},
    {0xC00CEE22, L"an '&' is not followed by a name and ';' (a plain & is written &amp;)"},
    {0xC00CEE23, L"a tag is not closed with '>'"},
    {0xC00CEE24, L"an attribute value has no closing quote"},
    {0xC00CEE25, L"an '=' is missing after an attribute name"},
    {0xC00CEE26, L"an attribute value holds a '<'"},
    {0xC00CEE27, L"a character reference (&#...;) is invalid"},
    {0xC00CEE28, L"a character reference (&#...;) is invalid"},
    {0xC00CEE2B, L"the file holds a character that XML does not allow"},
    {0xC00CEE2C, L"a name holds a character that names cannot have"},
    {0xC00CEE2D, L"markup stands where it is not allowed, such as a second root element"},
    {0xC00CEE2E, L"a CDATA section is malformed"},
    {0xC00CEE2F, L"a comment is malformed"},
    {0xC00CEE32, L"the DOCTYPE declaration is malformed"},
    {0xC00CEE39, L"a name is missing"},
    {0xC00CEE3A, L"there is more than one root element"},
    {0xC00CEE3B, L"the end tag does not match its start tag"},
    {0xC00CEE3C, L"an attribute is given twice in one tag"},
    {0xC00CEE3E, L"the XML declaration is not at the very start of the file"},
    {0xC00CEE40, L"the XML declaration is malformed"},
    {0xC00CEE41, L"the declared encoding is not supported"},
    {0xC00CEE47, L"an entity is not declared (only &amp; &lt; &gt; &quot; &apos; are known)"},
    {0xC00CEE4D, L"']]>' stands outside a CDATA section"},
    {0xC00CEE4F, L"the file has a DOCTYPE declaration, which is not allowed"},
    {0xC00CEE61, L"a name holds a character that names cannot have"},
    {0xC00CEE65, L"a namespace prefix is not declared"},
    {0xC00CEE81, L"the elements are nested too deeply"},
    {0xC00CEE82, L"the entities expand too far"},
    {0xC00CE01D, L"a character reference (&#...;) is invalid"},
    {0xC00CE01E, L"a character reference (&#...;) is invalid"},
    {0xC00CE01F, L"a character reference (&#...;) is invalid"},
    {0xC00CE06E, L"the bytes do not fit the file's encoding"},
};
} // namespace

std::wstring XmlErrorWords(long hresult)
{
    // HRESULTs are 32 bits whatever the width of long.
    const uint32_t code = static_cast<uint32_t>(hresult);
    for (const auto& known : kXmlErrorWords)
        if (known.code == code)
            return known.words;
    std::wstring text = L"error 0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        text += L"0123456789ABCDEF"[(code >> shift) & 0xF];
    return text;
}

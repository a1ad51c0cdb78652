#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Texts of the report's dll.xml section, the simulator's add-on loader list.
extern const wchar_t* const kLoaderListNotApplicable;
extern const wchar_t* const kLoaderListNotFound;

// "Could not get data from\n %s\ndue to:%s".
std::wstring ComposeLoaderListError(const std::wstring& path, const std::wstring& cause);

// The section's first part, before the file's lines: "\nPath to dll.xml file: %s\nCONTENTS OF DLL.XML---...\n\n".
std::wstring LoaderListHeader(const std::wstring& path);
// The section's last part, after the file's lines.
extern const wchar_t* const kLoaderListFooter;

// The report's bytes for the lines of dll.xml, made block by block as the file is read, so that a list
// of any size passes through one block's buffer. The report is 8-bit text like the file, so its bytes
// pass unchanged. A line ends at LF (a CR just before it is dropped with it) and ends in CR LF in the
// report, the last line needs no line end, and the file ends at its first 0x1A. So a file with CR LF
// line ends reaches the report byte for byte.
class LoaderListLines {
public:
    // The report's bytes for the next block of the file: a view of the block itself when they are
    // the same, as they are for CR LF lines, else of scratch. Valid until the next call.
    std::string_view Feed(const char* bytes, size_t count, std::string& scratch);
    bool ReachedEndMarker() const { return m_ended; }
    // What ends the last line; call once, after the last Feed.
    std::string_view Finish();

private:
    bool m_lastWasCarriageReturn = false; // the last block ended in CR: an LF first in the next ends its line
    bool m_lineOpen = false;              // bytes were given since the last line end
    bool m_ended = false;
};

#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Texts of the report's dll.xml section, the simulator's add-on loader list.
extern const wchar_t* const kLoaderListNotApplicable;
extern const wchar_t* const kLoaderListNotFound;

// The relative folder of dll.xml under the roaming application-data folder; null for a platform
// that keeps no loader list (Flight Simulator 2004 and unknown codes).
const wchar_t* LoaderListFolder(int platform);

// The folders where the platform's lists may be, in the order they are tried: Prepar3D v2 keeps its
// own in "Lockheed Martin\Prepar3D v2", where the first Prepar3D used "Lockheed Martin\Prepar3D".
std::vector<const wchar_t*> LoaderListFolders(int platform);

// "Could not get data from\n %s\ndue to:%s".
std::wstring ComposeLoaderListError(const std::wstring& path, const std::wstring& cause);

// The section's first part, before the file's lines: "\nPath to dll.xml file: %s\nCONTENTS OF DLL.XML---...\n\n".
std::wstring LoaderListHeader(const std::wstring& path);
// The section's last part, after the file's lines.
extern const wchar_t* const kLoaderListFooter;

// The report's bytes for the lines of dll.xml, made block by block as the file is read, so that a list
// of any size passes through one block's buffer. The report is 8-bit text like the file, so its bytes
// pass unchanged. A line ends at LF (a CR just before it is dropped with it) and ends in CR LF in the
// report, the last line needs no line end, and the file ends at its first 0x1A.
class LoaderListLines {
public:
    // Appends to out the report's bytes for the next block of the file.
    void Feed(const char* bytes, size_t count, std::string& out);
    bool ReachedEndMarker() const { return m_ended; }
    // Appends to out what ends the last line; call once, after the last Feed.
    void Finish(std::string& out);

private:
    bool m_carriageReturnHeld = false; // the last block ended in CR, which an LF next would drop
    bool m_lineOpen = false;           // bytes were given since the last line end
    bool m_ended = false;
};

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

// Builds the section from the raw bytes of dll.xml, fed in blocks of any size. Each byte becomes the
// character of the same code, so the bytes reach the report unchanged. A line ends at LF (a CR just
// before it is dropped with it), the last line needs no line end, and the file ends at its first 0x1A.
class LoaderListSection {
public:
    explicit LoaderListSection(const std::wstring& path);

    void Feed(const char* bytes, size_t count);
    bool ReachedEndMarker() const { return m_ended; }

    // The header, the lines read and the footer; call once, after the last Feed.
    std::wstring Finish();

private:
    void EndLine();

    std::wstring m_text;
    size_t m_lineStart = 0;
    bool m_ended = false;
};

#pragma once
#include <string>
#include <vector>

// Side-by-side assemblies in %WINDIR%\WinSxS live in folders named
// "<arch>_<name>_<public key token>_<version>_<language>_<hash>".
// The versions of the folders whose name starts with prefix (compared without regard to case), in
// folder order, each once.
std::vector<std::wstring> SideBySideVersions(const std::vector<std::wstring>& folderNames, const std::wstring& prefix);

// Version texts compared number by number ("10.0.61259.0" against "10.0.60905.0").
bool SameVersion(const std::wstring& a, const std::wstring& b);

// A version text's numbers, padded to four ("10.0.61259" is 10, 0, 61259, 0); empty when the text is
// not a version.
std::vector<unsigned long> VersionNumbers(const std::wstring& text);

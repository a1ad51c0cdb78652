#pragma once
#include <vector>

// The relative folder of dll.xml under the roaming application-data folder; null for a platform
// that keeps no loader list (Flight Simulator 2004 and unknown codes).
const wchar_t* LoaderListFolder(int platform);

// The folders where the platform's lists may be, in the order they are tried: Prepar3D v2 keeps its
// own in "Lockheed Martin\Prepar3D v2", where the first Prepar3D used "Lockheed Martin\Prepar3D".
std::vector<const wchar_t*> LoaderListFolders(int platform);

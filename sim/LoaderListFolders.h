#pragma once
#include <vector>

// The relative folder of dll.xml under the roaming application-data folder; null for a platform
// that keeps no loader list (Flight Simulator 2004 and unknown codes).
const wchar_t* LoaderListFolder(int platform);

// The folders where the platform's lists may be, in the order they are tried; the first that holds a
// dll.xml is the one. Prepar3D v2 keeps its own in "Lockheed Martin\Prepar3D v2", before the first
// Prepar3D's "Lockheed Martin\Prepar3D". FSX Steam Edition keeps them in "Microsoft\FSX-SE", or, when
// no boxed FSX is recorded on the machine, in boxed FSX's "Microsoft\FSX".
std::vector<const wchar_t*> LoaderListFolders(int platform, bool boxedFsxRecorded);

#pragma once
#include <string>

#include "checks/formats/LenientLoaderList.h"

// Reads a loader list that the strict reading found not well-formed again, leniently (LenientLoaderListReader),
// over the same text: decoded as the strict reading decodes it, and ending at a NUL as it does (a text cut
// there is not certain to be recovered whole). Each entry goes to onAddon as it ends. When the file cannot be
// read, readError says why and the recovery is empty.
LoaderListRecovery ReadLoaderListLeniently(const std::wstring& path, std::wstring& readError,
                                           const RecoveredAddonSink& onAddon);

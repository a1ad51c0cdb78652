#include "probes/InstallVerifier_win.h"

#include "probes/FileHelpers.h"
#include "sim/InstallVerifier.h"

bool VerifyFSXFiles(std::wstring root, int* presentCount)
{
    return VerifyCoreFiles(GetFSXCoreFiles(), root, *presentCount, FileExists);
}

bool VerifyFS2004Files(std::wstring root, int* presentCount)
{
    return VerifyCoreFiles(GetFS2004CoreFiles(), root, *presentCount, FileExists);
}

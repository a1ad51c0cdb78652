#include "sim/InstallVerifier.h"

#include "core/Paths.h"

const CoreFileList& GetFS2004CoreFiles()
{
    static const CoreFileList list{{L"Modules\\ABLSCPT.DLL", L"Modules\\ACONTAIN.DLL", L"Modules\\AI_PLAYR.DLL",
                                    L"Modules\\ATC.DLL", L"Modules\\CONTROLS.DLL", L"Modules\\DEMO.DLL",
                                    L"Modules\\DYNAMIC.DLL", L"Modules\\FACILITIES.DLL", L"Modules\\FE.DLL",
                                    L"Modules\\FLIGHT.DLL"},
                                   8};
    return list;
}

const CoreFileList& GetFSXCoreFiles()
{
    static const CoreFileList list{{L"cameras.cfg", L"controls.dll", L"facilities.dll", L"symmap.dll", L"visualfx.dll",
                                    L"Dialogs\\dlgCertATP.spb", L"Dialogs\\dlgnavlog.spb", L"Dialogs\\dlgsmall.spb",
                                    L"Dialogs\\resourcesub_CHT.spb", L"Dialogs\\resourcesub_KOR.spb"},
                                   3};
    return list;
}

bool VerifyCoreFiles(const CoreFileList& list, const std::wstring& root, int& presentCount,
                     const PathExistsTest& exists)
{
    presentCount = 0;
    if (root.empty())
        return false;
    const std::wstring folder = WithTrailingBackslash(root);
    for (const wchar_t* file : list.files) {
        if (exists(folder + file))
            ++presentCount;
    }
    return presentCount >= list.threshold;
}

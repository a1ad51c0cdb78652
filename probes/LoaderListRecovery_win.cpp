#include "probes/LoaderListRecovery_win.h"

#include "probes/LoaderListBytes_win.h"
#include "probes/LoaderListDecoding_win.h"
#include "probes/SystemProbes.h"

LoaderListRecovery ReadLoaderListLeniently(const std::wstring& path, std::wstring& readError,
                                           const RecoveredAddonSink& onAddon)
{
    readError.clear();
    LoaderListBytes file;
    if (!file.Open(path, readError))
        return {};
    TextLayout layout;
    if (!FindTextLayout(file, layout)) {
        readError = FormatErrorText(file.Error());
        return {};
    }
    LenientLoaderListReader reader(onAddon);
    TextDecoder decoder(file, layout);
    std::wstring piece;
    bool cutAtNul = false;
    while (!cutAtNul && !reader.Stopped() && decoder.Next(piece)) {
        cutAtNul = CutAtNul(piece);
        reader.Take(piece);
    }
    if (file.Error() != ERROR_SUCCESS) {
        readError = FormatErrorText(file.Error());
        return {};
    }
    LoaderListRecovery recovery = reader.Finish();
    if (cutAtNul)
        recovery.certain = false;
    return recovery;
}

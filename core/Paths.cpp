#include "Paths.h"

#include <stdexcept>

std::wstring WithTrailingBackslash(const std::wstring& path)
{
    if (path.empty())
        throw std::invalid_argument("WithTrailingBackslash: empty path");
    if (path.back() == L'\\')
        return path;
    return path + L'\\';
}

std::wstring FolderOfPath(const std::wstring& filePath)
{
    size_t lastBackslash = filePath.rfind(L'\\');
    if (lastBackslash == std::wstring::npos)
        return {};
    return filePath.substr(0, lastBackslash);
}

/*
 * Reads a window's screen area back from the display into a ScreenImage whose pixels run row by
 * row from the top, and writes such an image out as a 24-bit bottom-up bitmap file. CaptureWindow
 * fills width, height and pixels together, and SaveBitmap reads them back through At, so pixels
 * must hold width times height entries.
 */
#include "tests/e2e/ScreenCapture.h"

ScreenImage CaptureWindow(HWND window)
{
    ScreenImage image;
    RECT area;
    if (!GetWindowRect(window, &area))
        return image;
    image.width = area.right - area.left;
    image.height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    // A negative height asks for a top-down section, so the rows in bits start at the top as
    // pixels does; a positive one would turn the capture upside down.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, image.width, image.height, screen, area.left, area.top, SRCCOPY);
    // The copy must be finished before bits is read directly below.
    GdiFlush();
    const auto* source = static_cast<const unsigned char*>(bits);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = RGB(source[i * 4 + 2], source[i * 4 + 1], source[i * 4]);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

bool ScreenImage::SaveBitmap(const std::wstring& path) const
{
    // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, padded to 16.
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A positive height makes the file bottom-up, which is why rows are filled in reverse below.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = rowBytes * static_cast<DWORD>(height);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::vector<unsigned char> rows(header.biSizeImage);
    for (int y = 0; y < height; ++y) {
        // The top row goes last: with a height of 3, y = 0 fills file row 2.
        unsigned char* row = &rows[static_cast<size_t>(height - 1 - y) * rowBytes];
        for (int x = 0; x < width; ++x) {
            COLORREF colour = At(x, y);
            row[x * 3] = GetBValue(colour);
            row[x * 3 + 1] = GetGValue(colour);
            row[x * 3 + 2] = GetRValue(colour);
        }
    }
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
              WriteFile(out, &header, sizeof header, &written, nullptr) &&
              WriteFile(out, rows.data(), static_cast<DWORD>(rows.size()), &written, nullptr);
    CloseHandle(out);
    return ok;
}

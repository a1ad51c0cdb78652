#include "platform/DialogPictures.h"

#include <algorithm>

#include "platform/ScreenScaling.h"

namespace {
BITMAPINFO TopDownInfo(int width, int height, WORD bitsPerPixel)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 24-bit bitmap: a 32-bit one would be taken for a picture with transparency by the static.
HBITMAP CreateBitmapOf(const PixelImage& image)
{
    BITMAPINFO info = TopDownInfo(image.width, image.height, 24);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    const size_t rowBytes = (static_cast<size_t>(image.width) * 3 + 3) & ~size_t{3};
    auto* rows = static_cast<unsigned char*>(bits);
    for (int y = 0; y < image.height; ++y) {
        unsigned char* row = rows + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < image.width; ++x) {
            const uint32_t pixel = image.At(x, y);
            row[x * 3] = static_cast<unsigned char>(pixel & 0xFF);
            row[x * 3 + 1] = static_cast<unsigned char>((pixel >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<unsigned char>((pixel >> 16) & 0xFF);
        }
    }
    return bitmap;
}

// The size of a character of font in the way dialogs measure it: average width and full height.
SIZE CharacterSize(HDC dc, const LOGFONTW& description)
{
    HFONT font = CreateFontIndirectW(&description);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SIZE letters = {};
    const wchar_t* const alphabet = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    GetTextExtentPoint32W(dc, alphabet, 52, &letters);
    SelectObject(dc, previous);
    DeleteObject(font);
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// How much larger than at 100 % the dialog is laid out: its font's characters beside the same font's at
// 96 dots per inch. Fonts do not grow exactly with the scale, and a picture grows with the layout around it.
struct LayoutScale {
    double across = 1.0;
    double down = 1.0;
};

LayoutScale LayoutScaleOf(HWND dialog, UINT dpi)
{
    LOGFONTW now = {};
    const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    if (dpi == kDefaultDpi || !font || !GetObjectW(font, sizeof now, &now))
        return {static_cast<double>(dpi) / kDefaultDpi, static_cast<double>(dpi) / kDefaultDpi};
    LOGFONTW atDefault = now;
    // From the font's size in whole points, as the template gives it: a height in pixels scaled back
    // would round to another size of the font.
    const int points = MulDiv(now.lfHeight < 0 ? -now.lfHeight : now.lfHeight, 72, static_cast<int>(dpi));
    atDefault.lfHeight = -MulDiv(points, static_cast<int>(kDefaultDpi), 72);
    HDC dc = GetDC(dialog);
    const SIZE scaled = CharacterSize(dc, now);
    const SIZE unscaled = CharacterSize(dc, atDefault);
    ReleaseDC(dialog, dc);
    if (unscaled.cx <= 0 || unscaled.cy <= 0)
        return {static_cast<double>(dpi) / kDefaultDpi, static_cast<double>(dpi) / kDefaultDpi};
    return {static_cast<double>(scaled.cx) / unscaled.cx, static_cast<double>(scaled.cy) / unscaled.cy};
}

SIZE ClientSize(HWND control)
{
    RECT client = {};
    GetClientRect(control, &client);
    return {client.right, client.bottom};
}
} // namespace

PixelImage LoadBitmapPixels(UINT bitmapId)
{
    PixelImage image;
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return image;
    BITMAP description = {};
    if (GetObjectW(bitmap, sizeof description, &description) && description.bmWidth > 0 && description.bmHeight > 0) {
        // 32-bit rows from the top are the picture's own layout: 0x00RRGGBB per pixel.
        BITMAPINFO info = TopDownInfo(description.bmWidth, description.bmHeight, 32);
        std::vector<uint32_t> pixels(static_cast<size_t>(description.bmWidth) * description.bmHeight);
        HDC screen = GetDC(nullptr);
        if (GetDIBits(screen, bitmap, 0, static_cast<UINT>(description.bmHeight), pixels.data(), &info,
                      DIB_RGB_COLORS) == description.bmHeight) {
            for (uint32_t& pixel : pixels)
                pixel &= 0xFFFFFF;
            image = {description.bmWidth, description.bmHeight, std::move(pixels)};
        }
        ReleaseDC(nullptr, screen);
    }
    DeleteObject(bitmap);
    return image;
}

CDialogPictures::~CDialogPictures()
{
    for (HBITMAP bitmap : m_bitmaps)
        DeleteObject(bitmap);
}

void CDialogPictures::Draw(HWND dialog, UINT dpi)
{
    const LayoutScale scale = LayoutScaleOf(dialog, dpi);
    std::vector<HBITMAP> drawn;
    for (const DialogPicture& picture : m_pictures) {
        HWND control = GetDlgItem(dialog, picture.controlId);
        const PixelImage own = LoadBitmapPixels(picture.bitmapId);
        if (!control || own.pixels.empty())
            continue;
        const SIZE size = picture.fillsBox ? ClientSize(control)
                                           : SIZE{static_cast<LONG>(own.width * scale.across + 0.5),
                                                  static_cast<LONG>(own.height * scale.down + 0.5)};
        if (size.cx <= 0 || size.cy <= 0)
            continue;
        // Enlarged from the copy drawn at twice the size where there is one: finer than any filter makes it.
        PixelImage larger;
        if (picture.largerBitmapId && (size.cx > own.width || size.cy > own.height))
            larger = LoadBitmapPixels(picture.largerBitmapId);
        HBITMAP bitmap = CreateBitmapOf(ResampleImage(larger.pixels.empty() ? own : larger, size.cx, size.cy));
        if (!bitmap)
            continue;
        drawn.push_back(bitmap);
        const auto previous = reinterpret_cast<HBITMAP>(
            SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
        // The bitmap the static loaded from the template is nobody else's.
        if (previous && std::find(m_bitmaps.begin(), m_bitmaps.end(), previous) == m_bitmaps.end() &&
            previous != bitmap)
            DeleteObject(previous);
        if (!picture.fillsBox) {
            // A picture wider than its window shows as far as the window reaches, as it always has.
            RECT client = {}, at = {};
            GetClientRect(dialog, &client);
            GetWindowRect(control, &at);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&at), 2);
            SetWindowPos(control, nullptr, 0, 0, std::min<LONG>(size.cx, client.right - at.left),
                         std::min<LONG>(size.cy, client.bottom - at.top), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    for (HBITMAP bitmap : m_bitmaps)
        DeleteObject(bitmap);
    m_bitmaps = std::move(drawn);
}

#pragma once
// What a window looks like on the screen, read back from the display.
#include <windows.h>

#include <string>
#include <vector>

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels; // row by row from the top

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool SaveBitmap(const std::wstring& path) const;
};

// The screen area the window covers, frame included.
ScreenImage CaptureWindow(HWND window);

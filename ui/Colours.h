#pragma once
#include <windows.h>

// The colours of both dialogs.
constexpr COLORREF kTextColour = 0x422100;       // dark navy
constexpr COLORREF kBackgroundColour = 0xFBEEE3; // light blue
constexpr COLORREF kPanelColour = 0xFFFFFF;      // lists and panels

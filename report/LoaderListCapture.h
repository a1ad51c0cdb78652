#pragma once
#include <windows.h>

#include <string>

class ReportSink;

// Writes leadIn and the report section for a platform's dll.xml to sink, the file's lines block by block
// as they are read, so that memory stays flat whatever the file's size. A failure to open or read the
// file is shown in a box owned by owner and its text is written in place of the rest of the section.
// False when the sink refused a piece.
bool WriteLoaderList(int platform, HWND owner, const std::wstring& leadIn, ReportSink& sink);

// The same section as text.
std::wstring CaptureLoaderList(int platform, HWND owner);

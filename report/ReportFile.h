#pragma once
#include <string>

#include "platform/UniqueHandles.h"
#include "report/FileErrorText.h"
#include "report/ReportComposer.h"

extern const wchar_t* const kReportFileName;

// DataReport.txt in the current folder, held without sharing while it is open. An existing file is
// appended to and never truncated or replaced; a missing one is created. Every failure is shown to
// the user in the application's message box with the text of its cause, and answered with false.
class ReportFile : public ReportSink {
public:
    ReportFile();

    // existed tells whether the file was there before.
    bool Open(bool& existed);
    // The text in the report's 8-bit form with CR LF line ends; bytes the storage refuses are an error.
    bool Write(const std::wstring& text) override;
    bool Close();

private:
    bool Fail(FileErrorCause cause);

    UniqueFile m_file;
    std::wstring m_fullPath;
};

// Appends one text to the report file; false after a failure that the user has been shown.
bool AppendToReport(std::wstring text);

#pragma once
#include <string>

#include "platform/UniqueHandles.h"
#include "report/FileErrorText.h"
#include "report/ReportComposer.h"

extern const wchar_t* const kReportFileName;

// DataReport.txt in the current folder, held without sharing while it is open. An existing file is
// appended to and never truncated or replaced, in the encoding its bytes show (see ReportEncoding);
// a missing or empty one is written in UTF-8 behind a byte-order mark. A created file is removed again
// when it fails or is given up before its first byte, so that the next report does not begin with a
// separator. Every failure is shown to the user in the application's message box with the text of its
// cause, and answered with false.
class ReportFile : public ReportSink {
public:
    ReportFile();
    // A report file at another full path (the user's Documents folder).
    explicit ReportFile(std::wstring fullPath);
    ~ReportFile() override;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // existed tells whether the file was there before.
    bool Open(bool& existed);
    // The text in the file's encoding with CR LF line ends; bytes the storage refuses are an error.
    bool Write(const std::wstring& text) override;
    bool WriteEncoded(std::string_view bytes) override;
    // Known once the file is open.
    ReportEncoding Encoding() const override { return m_encoding; }
    bool Close();

    // The file's full path, as Windows spells it.
    const std::wstring& FullPath() const { return m_fullPath; }
    // The byte offset where the next text lands (after the byte-order mark that a new file begins with, or the
    // byte that completes a UTF-16 file's last unit).
    unsigned long long Position() const { return m_position; }
    // When access is denied, the error box asks whether to write to the Documents folder instead.
    void OfferDocumentsOnDenial() { m_offerDocuments = true; }
    // The user answered that offer with Yes.
    bool DocumentsChosen() const { return m_documentsChosen; }

private:
    bool Fail(FileErrorCause cause);
    // Learns the encoding of the file just opened from its bytes and moves to its end.
    bool PrepareToAppend();
    bool WriteBytes(std::string_view bytes);
    // Closes the file, removing it when this run created it and wrote nothing to it.
    void Discard();

    UniqueFile m_file;
    std::wstring m_fullPath;
    unsigned long long m_position = 0;
    bool m_accessDenied = false;
    bool m_offerDocuments = false;
    bool m_documentsChosen = false;
    // Created by this run and not yet written to.
    bool m_createdEmpty = false;
    ReportEncoding m_encoding = ReportEncoding::Utf8;
    // The byte-order mark goes with the first write, so that a file given up before it stays empty.
    bool m_byteOrderMarkPending = false;
    // A UTF-16 file of an odd number of bytes: a zero byte goes with the first write.
    bool m_unitPadPending = false;
};

// The cause of a WriteFile call that failed (writeSucceeded false, systemError its last error) or that
// took no byte: the system's error names it, and a write that succeeds without taking a byte means a full disk.
FileErrorCause WriteFailureCause(bool writeSucceeded, unsigned long bytesWritten, unsigned long systemError);

// The user's Documents folder, or empty when the system names none.
std::wstring DocumentsFolder();

// Appends one text to the report file; false after a failure that the user has been shown.
bool AppendToReport(std::wstring text);

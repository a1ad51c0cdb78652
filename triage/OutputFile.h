#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// One of the run's outputs (the JSON Lines, the sheet, the page), written under a temporary name beside its
// place and put there whole by a rename once every byte is written and on disk: an interrupted or failed run
// never leaves half a file under the name, and whatever stood there before stays until the new file is whole.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile() { Discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file beside path, a name of its own that nothing else holds; false with the reason.
    bool Begin(const std::filesystem::path& path, std::string& why);
    explicit operator bool() const { return m_file >= 0; }
    const std::filesystem::path& Path() const { return m_path; }

    // Written in large pieces; the first failure is kept and told by Commit.
    void Write(std::string_view text);
    // Writes what waits, puts it on disk, closes and renames it over the place. False with the reason, the
    // temporary file removed and the place as it was.
    bool Commit(std::string& why);
    // Removes the temporary file, if any, leaving the place as it was.
    void Discard();

private:
    bool WriteOut(std::string_view bytes);
    bool Close();

    int m_file = -1;
    int m_error = 0; // the first write's errno that failed
    std::filesystem::path m_path;
    std::filesystem::path m_temporary;
    std::string m_pending;
};

// errno's text, or a word for a failure that set none.
std::string ErrorText(int error);

/*
 * These checks decide where the run may write before any input is read. Every path is first made
 * absolute and resolved by Resolved, and SamePlace then compares two paths by their text or by the
 * file system's own identity of the file. OutputsMayBeWritten tests each output in turn, first
 * against every input, then against the earlier outputs, then against what already stands at its
 * place. ChooseSpillFolder applies the same inside-a-read-folder test to the folder where reports
 * wait on disk.
 */
#include "triage/OutputPlaces.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "triage/DeskFiles.h"
#include "triage/FileBytes.h"

namespace fs = std::filesystem;

namespace {
// The path made absolute, its links and dots resolved as far as it exists, without a separator at its end.
fs::path Resolved(const fs::path& path)
{
    std::error_code error;
    // weakly_canonical follows links in the part of the path that exists and normalizes the rest;
    // if it fails, the path is only normalized by its text, with no links followed.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error || resolved.empty())
        resolved = fs::absolute(path, error).lexically_normal();
    // Drops a trailing separator, so "/out/dir/" becomes "/out/dir"; a bare root has no relative
    // path and is kept as it is.
    if (!resolved.has_filename() && resolved.has_relative_path())
        resolved = resolved.parent_path();
    return resolved;
}

// Two names of one place: the same text (Windows' paths ignore the case of letters), or, for what exists,
// one file or folder under two names (a link, a hard link, another spelling).
bool SamePlace(const fs::path& a, const fs::path& b)
{
#ifdef _WIN32
    const std::wstring& left = a.native();
    const std::wstring& right = b.native();
    const bool sameText =
        left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](wchar_t x, wchar_t y) {
            // Only ASCII letters are folded; any character from 128 up must match exactly.
            return (x < 128 ? std::towlower(x) : x) == (y < 128 ? std::towlower(y) : y);
        });
#else
    const bool sameText = a == b;
#endif
    std::error_code error;
    // equivalent reports an error, and so false, when either path does not exist, so paths not yet
    // made are compared by their text alone.
    return sameText || fs::equivalent(a, b, error);
}

// Whether the place lies inside the folder, at any depth.
bool Inside(const fs::path& place, const fs::path& folder)
{
    // The walk starts at the parent, so a place is never inside itself; it stops at the root,
    // whose parent is itself.
    for (fs::path above = place.parent_path(); !above.empty(); above = above.parent_path()) {
        if (SamePlace(above, folder))
            return true;
        if (above == above.parent_path())
            break;
    }
    return false;
}

// Whether an existing file is one tarvik-triage wrote (or empty, so that nothing is lost in replacing it).
bool IsOwnOutput(const fs::path& path)
{
    FileBytes file(path);
    if (!file.IsOpen())
        return false;
    char start[1024];
    size_t read = 0;
    // Read may return fewer bytes than asked, so it is called until the 1024 bytes are in or the
    // file ends.
    while (read < sizeof start) {
        const size_t more = file.Read(start + read, sizeof start - read);
        if (more == 0)
            break;
        read += more;
    }
    if (file.Failed())
        return false;
    std::string_view text(start, read);
    // A leading UTF-8 byte order mark is skipped before the starts are compared.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // The test uses read, not the text left after the mark, so a file holding only the mark is not
    // taken as empty.
    return read == 0 || text.starts_with("{\"files\":[") || text.starts_with("file,report,") ||
           (text.starts_with("<!DOCTYPE html>") && text.find("<title>Tarvik triage</title>") != std::string_view::npos);
}

// Why the output may not be written over what stands at its place, or nothing.
const char* RefusalOfExisting(const fs::path& output)
{
    std::error_code error;
    // symlink_status reports a link as a link rather than as its target; a path that does not
    // exist gives not_found, and so no refusal.
    const fs::file_status status = fs::symlink_status(output, error);
    if (!fs::exists(status))
        return nullptr;
    if (fs::is_symlink(status))
        return "is a link: name a file of its own";
    if (fs::is_directory(status))
        return "is a folder: name a file";
    if (!fs::is_regular_file(status))
        return "is not a file (a pipe or a device)";
    if (!IsOwnOutput(output))
        return "already exists and is not a page, sheet or JSON Lines written by tarvik-triage: name another file, "
               "or move this one away first";
    return nullptr;
}
} // namespace

bool OutputsMayBeWritten(const std::vector<fs::path>& inputs, const std::vector<fs::path>& outputs,
                         std::ostream& errors)
{
    std::vector<fs::path> resolvedInputs;
    std::vector<bool> folders;
    for (const fs::path& input : inputs) {
        resolvedInputs.push_back(Resolved(input));
        std::error_code error;
        // is_directory follows links and gives false on error, so a folder reached through a link
        // still counts as a folder.
        folders.push_back(fs::is_directory(input, error));
    }
    bool allowed = true;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const fs::path output = Resolved(outputs[i]);
        // A refusal is reported and the loop goes on, so one run reports every output that is
        // refused.
        const auto refuse = [&](const std::string& why) {
            errors << "tarvik-triage: will not write " << TerminalPath(outputs[i]) << ": " << why << "\n";
            allowed = false;
        };
        bool refused = false;
        for (size_t k = 0; k < inputs.size() && !refused; ++k) {
            if (SamePlace(output, resolvedInputs[k])) {
                refuse("it is one of the files or folders to read");
                refused = true;
            } else if (folders[k] && Inside(output, resolvedInputs[k])) {
                refuse("it is inside " + TerminalPath(inputs[k]) + ", a folder to read");
                refused = true;
            }
        }
        // Each output is compared only with the outputs before it, so a clash between two outputs
        // is reported once, on the later one.
        for (size_t k = 0; k < i && !refused; ++k)
            if (SamePlace(output, Resolved(outputs[k]))) {
                refuse("another output is written there too");
                refused = true;
            }
        // An output that is already refused is not also checked against what exists there, so it
        // gets exactly one reason.
        if (refused)
            continue;
        // The name as given is checked, not the resolved one, because Resolved would follow a link
        // and hide it.
        if (const char* why = RefusalOfExisting(outputs[i]))
            refuse(why);
    }
    return allowed;
}

bool ChooseSpillFolder(const std::optional<fs::path>& named, const std::vector<fs::path>& inputs, fs::path& folder,
                       std::ostream& errors)
{
    std::error_code error;
    if (named) {
        folder = *named;
        if (!fs::is_directory(folder, error)) {
            errors << "tarvik-triage: the temporary folder " << TerminalPath(folder) << " is not a folder\n";
            return false;
        }
    } else {
        // This fails if the system's temporary path does not exist or is not a folder.
        folder = fs::temp_directory_path(error);
        if (error || folder.empty()) {
            errors << "tarvik-triage: the system names no temporary folder that exists"
                   << (error ? " (" + error.message() + ")" : std::string()) << ": name one with --temp DIR\n";
            return false;
        }
    }
    const fs::path resolved = Resolved(folder);
    for (const fs::path& input : inputs) {
        const fs::path resolvedInput = Resolved(input);
        // The spill folder may be neither an input folder itself nor inside one at any depth.
        if (fs::is_directory(input, error) && (SamePlace(resolved, resolvedInput) || Inside(resolved, resolvedInput))) {
            errors << "tarvik-triage: the temporary folder " << TerminalPath(folder) << " is inside "
                   << TerminalPath(input) << ", a folder to read: name another with --temp DIR\n";
            return false;
        }
    }
    // Returned absolute and resolved, so a later change of working folder does not move it.
    folder = resolved;
    return true;
}

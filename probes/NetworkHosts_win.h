#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <unordered_map>

// Whether the computers that network paths ("\\host\share\...") name answer. A host that is gone
// costs the network's timeout, tens of seconds, on every lookup; here each host is asked once, with
// a bounded wait, and the answer is kept for the rest of the report.
class NetworkHosts {
public:
    // The lookup that may hang on a silent host; by default the path's attributes.
    using Ask = std::function<void(const std::wstring& path)>;
    explicit NetworkHosts(DWORD waitMilliseconds = 3000, Ask ask = {});

    // False when the path's host did not answer within the wait; true for a local path.
    bool Answers(const std::wstring& path);

private:
    DWORD m_wait;
    Ask m_ask;
    std::unordered_map<std::wstring, bool> m_answers; // by host, case folded
};

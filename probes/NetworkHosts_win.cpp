#include "probes/NetworkHosts_win.h"

#include <memory>
#include <thread>

#include "checks/common/CheckPaths.h"
#include "probes/FileHelpers.h"

namespace {
// One question to a host, shared by the asker and the thread that asks: a thread stuck on a silent
// host outlives the wait and frees the question when it finally returns.
struct Question {
    std::wstring path;
    NetworkHosts::Ask ask;
    HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Question()
    {
        if (answered)
            CloseHandle(answered);
    }
};
} // namespace

NetworkHosts::NetworkHosts(DWORD waitMilliseconds, Ask ask) : m_wait(waitMilliseconds), m_ask(std::move(ask))
{
    if (!m_ask)
        m_ask = [](const std::wstring& path) { GetFileAttributesW(LongPathForm(path).c_str()); };
}

bool NetworkHosts::Answers(const std::wstring& path)
{
    const std::wstring host = FoldCase(NetworkHost(path));
    if (host.empty())
        return true;
    const auto known = m_answers.find(host);
    if (known != m_answers.end())
        return known->second;
    auto question = std::make_shared<Question>();
    question->path = path;
    question->ask = m_ask;
    bool answered = true; // without an event to wait on, the lookup runs in line as it would unguarded
    if (question->answered) {
        try {
            std::thread([question] {
                question->ask(question->path);
                SetEvent(question->answered);
            }).detach();
            answered = WaitForSingleObject(question->answered, m_wait) == WAIT_OBJECT_0;
        } catch (const std::system_error&) {
            answered = true; // no thread to spare: look it up in line, as without this guard
        }
    }
    m_answers.emplace(host, answered);
    return answered;
}

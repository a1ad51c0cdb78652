#pragma once
// Reports as Tarvik writes them, composed by the real report and checks from facts, and the files a support
// desk keeps them in.
#include <string>

#include "report/ReportComposer.h"
#include "report/ReportEncoding.h"
#include "tests/core/checks/SupportFactsFixture.h"

namespace desk {
class FactsProbes : public ReportProbes {
public:
    explicit FactsProbes(SupportFacts facts) : m_facts(std::move(facts)) {}
    std::wstring WindowsVersionName() override { return L"Windows 10/64"; }
    std::wstring WindowsDirectory() override { return L"C:\\Windows"; }
    std::wstring SystemDataText() override
    {
        return L"Processor type: CPU\nSystem RAM: 8.0000 GB\nPage File Size: 8 GB\n";
    }
    std::wstring AccountName() override { return L"pilot"; }
    std::wstring RegistryPermissions() override { return L"FULL PERMISSIONS"; }
    std::wstring FileOwnerName(const std::wstring&) override { return L"Administrators"; }
    uint64_t CountFiles(const std::wstring&, uint64_t& folders) override
    {
        folders = 2;
        return 3;
    }
    bool FileExists(const std::wstring&) override { return true; }
    bool WriteDllXmlSection(ReportSink& sink) override
    {
        // A list whose lines look like a report's own: they are the list's.
        return sink.Write(
            L"\n\n\nPath to dll.xml file: C:\\dll.xml\nCONTENTS OF DLL.XML----------------------------------"
            L"\n\nTest Data Report\nSUPPORT CHECKS\nProblems found: 99\n- A line of the list.\n"
            L"\nEND CONTENTS OF DLL.XML\n\n");
    }
    SupportFacts GatherSupportFacts(const ReportSubject&) override { return m_facts; }

private:
    SupportFacts m_facts;
};

class TextSink : public ReportSink {
public:
    std::wstring text;
    bool Write(const std::wstring& block) override
    {
        text += block;
        return true;
    }
    bool WriteEncoded(std::string_view bytes) override
    {
        text += DecodeReportText(bytes, ReportEncoding::Utf8);
        return true;
    }
    ReportEncoding Encoding() const override { return ReportEncoding::Utf8; }
};

class NoProgress : public ProgressStepper {
public:
    void Step() override {}
};

// One whole report's text (line feeds), as the program composes it; appended puts the separator in front.
inline std::wstring ComposedReport(const SupportFacts& facts, const std::wstring& date, const std::wstring& title,
                                   bool appended = false)
{
    ReportSubject subject;
    subject.platform = facts.platform;
    subject.simName = L"Microsoft Flight Simulator X";
    subject.simPath = facts.simPath;
    subject.titleName = title;
    subject.folders = {L"SimObjects\\Airplanes\\A"};
    subject.files = {L"Gauges\\One.dll"};
    subject.dateText = date;
    subject.appDir = L"D:\\Tools";
    FactsProbes probes(facts);
    TextSink sink;
    NoProgress progress;
    ComposeReport(subject, appended, probes, sink, progress);
    return sink.text;
}

// A healthy installation with twelve dll.xml entries whose files are missing (ten shown and "... and 2 more"),
// another account, and little free space on the report drive.
inline SupportFacts TroubledFacts()
{
    SupportFacts facts = HealthyFacts();
    for (int i = 0; i < 12; ++i) {
        LoaderEntryFacts entry =
            HealthyModule(L"Gone " + std::to_wstring(i), L"Modules\\gone" + std::to_wstring(i) + L".dll");
        entry.exists = false;
        facts.loaderLists[0].entries.push_back(entry);
    }
    facts.account = {L"admin", L"pilot", L""};
    facts.drives[1].freeBytes = 200ull << 20;
    facts.toolVersion = L"1.0.0.0";
    return facts;
}
} // namespace desk

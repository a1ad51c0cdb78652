#include "checks/formats/ManifestDependencies.h"

#include <gtest/gtest.h>

namespace {
// The manifest an add-on built against the FSX SP2 SimConnect and the VC9 runtime carries.
const char kSimConnectManifest[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Example.Addon" version="1.2.0.0" processorArchitecture="x86"/>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.FlightSimulator.SimConnect" version="10.0.61259.0"
                        processorArchitecture="x86" publicKeyToken="67c7c14424d61b5b"></assemblyIdentity>
    </dependentAssembly>
  </dependency>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type='win32' name='Microsoft.VC90.CRT' version='9.0.21022.8' processorArchitecture='x86'
                        publicKeyToken='1fc8b3b9a1e18e3b' />
    </dependentAssembly>
  </dependency>
</assembly>
)";

std::string Utf16Le(const std::string& ascii, bool withByteOrderMark)
{
    std::string bytes = withByteOrderMark ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string CutInsideTheSecondIdentity()
{
    const std::string manifest = kSimConnectManifest;
    return manifest.substr(0, manifest.find("Microsoft.VC90.CRT") + 9);
}

std::string Describe(const std::vector<AssemblyDependency>& dependencies)
{
    std::string text;
    for (const auto& d : dependencies)
        text += "[" + d.name + "|" + d.version + "|" + d.processorArchitecture + "]";
    return text;
}
} // namespace

TEST(ManifestDependencies, ReadsTheDependentAssembliesOfAManifest)
{
    const struct {
        const char* what;
        std::string manifest;
        const char* expected;
    } cases[] = {
        {"double and single quotes, the module's own identity left out", kSimConnectManifest,
         "[Microsoft.FlightSimulator.SimConnect|10.0.61259.0|x86][Microsoft.VC90.CRT|9.0.21022.8|x86]"},
        {"attributes in any order, spaces around '=', line breaks",
         "<dependentAssembly><assemblyIdentity\r\n\tprocessorArchitecture = \"x86\"\n version\t=\t'10.0.60905.0' "
         "name=\"Microsoft.FlightSimulator.SimConnect\"/></dependentAssembly>",
         "[Microsoft.FlightSimulator.SimConnect|10.0.60905.0|x86]"},
        {"names as written, whatever their case",
         "<DependentAssembly><AssemblyIdentity NAME=\"microsoft.flightsimulator.simconnect\" Version=\"10.0.61242.0\"/>"
         "</DependentAssembly>",
         "[microsoft.flightsimulator.simconnect|10.0.61242.0|]"},
        {"namespace prefixes",
         "<asmv1:assembly xmlns:asmv1=\"urn:schemas-microsoft-com:asm.v1\"><asmv1:dependency><asmv1:dependentAssembly>"
         "<asmv1:assemblyIdentity name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
         "processorArchitecture=\"*\"/></asmv1:dependentAssembly></asmv1:dependency></asmv1:assembly>",
         "[Microsoft.Windows.Common-Controls|6.0.0.0|*]"},
        {"a commented-out dependency does not count",
         "<!-- <dependentAssembly><assemblyIdentity name=\"Old\" version=\"1.0.0.0\"/></dependentAssembly> -->"
         "<dependentAssembly><assemblyIdentity name=\"New\" version=\"2.0.0.0\"/></dependentAssembly>",
         "[New|2.0.0.0|]"},
        {"'>' and '/' inside a quoted value",
         "<dependentAssembly><assemblyIdentity name=\"a>b/c\" version=\"1\"/></dependentAssembly>", "[a>b/c|1|]"},
        {"only the first identity of one dependentAssembly",
         "<dependentAssembly><assemblyIdentity name=\"A\"/><assemblyIdentity name=\"B\"/></dependentAssembly>",
         "[A||]"},
        {"an identity after the dependentAssembly closed is the module's, not a dependency",
         "<dependentAssembly></dependentAssembly><assemblyIdentity name=\"Self\"/>"
         "<dependentAssembly/><assemblyIdentity name=\"Self too\"/>",
         ""},
        {"an attribute without a value and one without quotes",
         "<dependentAssembly><assemblyIdentity optional name=SimConnect version=10.0.61259.0 /></dependentAssembly>",
         "[SimConnect|10.0.61259.0|]"},
        {"cut off inside the second identity: the first stays", CutInsideTheSecondIdentity(),
         "[Microsoft.FlightSimulator.SimConnect|10.0.61259.0|x86]"},
        {"cut off inside a quoted value", "<dependentAssembly><assemblyIdentity name=\"Microsoft.Flight", ""},
        {"cut off inside a comment", "<dependentAssembly><!-- <assemblyIdentity name=\"A\"/>", ""},
        {"UTF-16 with a byte-order mark", Utf16Le(kSimConnectManifest, true),
         "[Microsoft.FlightSimulator.SimConnect|10.0.61259.0|x86][Microsoft.VC90.CRT|9.0.21022.8|x86]"},
        {"UTF-16 without one",
         Utf16Le("<dependentAssembly><assemblyIdentity name=\"A\" version=\"1.0\"/></dependentAssembly>", false),
         "[A|1.0|]"},
        {"no manifest at all", "", ""},
        {"not XML", std::string("MZ\x90\0\x03\0\0\0<<<>>>\"'", 16), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(ManifestDependencies(c.manifest)), c.expected) << c.what;
}

TEST(RequestedExecutionLevel, AsWrittenOrNone)
{
    const struct {
        const char* name;
        std::string manifest;
        std::string level;
    } cases[] = {
        {"as invoker",
         "<assembly><trustInfo><security><requestedPrivileges><requestedExecutionLevel level=\"asInvoker\" "
         "uiAccess=\"false\"/></requestedPrivileges></security></trustInfo></assembly>",
         "asInvoker"},
        {"prefixed, single quotes, attribute order",
         "<asm:assembly><v3:requestedExecutionLevel uiAccess='false' level='requireAdministrator'/></asm:assembly>",
         "requireAdministrator"},
        {"commented out", "<assembly><!-- <requestedExecutionLevel level=\"asInvoker\"/> --></assembly>", ""},
        {"dependencies only",
         "<assembly><dependency><dependentAssembly><assemblyIdentity name=\"A\" version=\"1.0.0.0\"/>"
         "</dependentAssembly></dependency></assembly>",
         ""},
        {"cut inside the tag", "<assembly><requestedExecutionLevel level=\"asInv", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequestedExecutionLevel(c.manifest), c.level) << c.name;
}

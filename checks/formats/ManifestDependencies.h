#pragma once
#include <string>
#include <string_view>
#include <vector>

// The identity of an assembly a module's manifest depends on, such as
// Microsoft.FlightSimulator.SimConnect 10.0.61259.0 x86. Attributes the manifest leaves out stay empty.
struct AssemblyDependency {
    std::string name;
    std::string version;
    std::string processorArchitecture;
};

// The assemblyIdentity of each dependentAssembly of a manifest, in the order written, their values
// as written (names are compared without regard to case later). A tolerant scan of the text rather
// than an XML parse: either quote style, any attribute order or spacing, namespace prefixes, comments;
// a manifest cut off or malformed yields the dependencies read before the fault. UTF-16 text (with a
// byte-order mark) is read too, its non-ASCII characters as '?'.
std::vector<AssemblyDependency> ManifestDependencies(std::string_view manifestXml);

// The level of the manifest's requestedExecutionLevel ("asInvoker", "highestAvailable",
// "requireAdministrator") as written, read by the same scan; empty when the manifest asks for none.
// A program with such a request is never virtualised: Windows fails its denied writes instead of
// redirecting them into the user's VirtualStore.
std::string RequestedExecutionLevel(std::string_view manifestXml);

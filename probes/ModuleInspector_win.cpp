#include "probes/ModuleInspector_win.h"

#include "checks/formats/ManifestDependencies.h"
#include "core/TextFormat.h"
#include "probes/PeFile_win.h"
#include "probes/SystemProbes.h"

ModuleInspector::ModuleInspector(const std::wstring& programFolder, const std::atomic<bool>& stop)
    : m_search(ReadImportSearch(programFolder)), m_stop(stop)
{
}

ModuleFacts ModuleInspector::Read(const std::wstring& path)
{
    ModuleFacts module;
    const PeImageFacts image = ReadPeFile(path);
    if (!image.fileRead) {
        module.readError = image.systemError ? FormatErrorText(image.systemError) : WidenLatin1(image.reason);
        return module;
    }
    module.kind = ModuleKindOf(image);
    for (const std::string& dll : image.importedDlls)
        module.imports.push_back(WidenLatin1(dll));
    for (const AssemblyDependency& dependency : ManifestDependencies(image.manifest))
        module.dependencies.push_back({WidenLatin1(dependency.name), WidenLatin1(dependency.version)});
    if (image.hasClrHeader)
        module.clrRuntime = WidenLatin1(image.runtimeVersion);
    ResolveModuleImports(path, m_search, m_lookup, m_stop, module);
    return module;
}

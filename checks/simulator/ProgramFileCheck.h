#pragma once
#include "checks/common/SupportFacts.h"

// The simulator's program file in its root: fs9.exe, fsx.exe or Prepar3D.exe.
const wchar_t* SimProgramFile(int platform);

// The release a program file version belongs to; empty when it is not one we know for certain.
const wchar_t* SimProgramRelease(const std::wstring& fileName, const std::wstring& version);

// The program file must be there; its version names the release where we know it.
void CheckProgramFile(const SupportFacts& facts, SupportFindings& findings);

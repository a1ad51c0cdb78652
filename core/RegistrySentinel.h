#pragma once

// What a registry text read yields when no value could be read. Callers compare with it exactly.
inline constexpr const wchar_t* kNoStringFound = L"No string found";

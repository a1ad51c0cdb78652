#pragma once
#include <string>

// A few plain words for an XmlLite error code (an HRESULT of xmllite.h's MX_E_, WC_E_, NC_E_ and SC_E_
// families), lower case and without a full stop, so they read inside a sentence; "error 0xC00CEE99"
// for a code without words of its own.
std::wstring XmlErrorWords(long hresult);

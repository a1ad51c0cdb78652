#pragma once
#include <string>
#include <string_view>

// What an XML reader gives for the text between a field's tags as the customer wrote them, read on its own, apart
// from the lenient reading: every CR LF and CR a LF; inside a CDATA section the characters as written; elsewhere
// the five named references and the character references replaced, and anything else as written (a '<', a
// reference that is malformed or names no character). A rewrite is held to give each field exactly this text.
std::wstring FieldSpanText(std::wstring_view span);

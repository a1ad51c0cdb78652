#pragma once
#include <string>
#include <string_view>

// Text that came from a customer's machine, made safe for where it is shown. Each takes and gives UTF-8.

// A JSON string with its quotes; control characters, the line and paragraph separators and the marks and
// overrides of the text's direction escaped.
std::string JsonString(std::string_view text);
void AppendJsonString(std::string_view text, std::string& out);
// The same for JSON laid in a page's <script> element: each < as \u003c too, so that no text closes it.
void AppendScriptJsonString(std::string_view text, std::string& out);

// A cell of a comma-separated sheet: quoted when it holds a comma, a semicolon, a quote or a line end, and one beginning
// with =, +, -, @, a tab or a CR led by an apostrophe, which a spreadsheet shows as text, never as a formula.
std::string CsvCell(std::string_view text);
void AppendCsvCell(std::string_view text, std::string& out);

// Text for an HTML page's content or a quoted attribute: & < > " ' as character references.
std::string HtmlText(std::string_view text);

// Text for a terminal: every control character, the line and paragraph separators and the marks and overrides
// of the text's direction, as <U+XXXX>, as the report writes them, so that no name moves the cursor, changes
// the terminal's state or turns the text after it around.
std::string TerminalText(std::string_view text);

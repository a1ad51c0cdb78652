#pragma once
#include <optional>
#include <string>
#include <string_view>

// When a report was written, from its "Created on:" value ("on Sunday December 13, 2026 at 19:40:12").
struct CreatedDate {
    std::string sortable; // "2026-12-13 19:40:12": ordered as text
    std::string week;     // its ISO week, "2026-W50"
};

std::optional<CreatedDate> ReadCreatedDate(std::string_view created);

#pragma once

#include "formats/report/report.hpp"

#include <string>
#include <vector>

namespace belvarn_formats {

// What a writer gives back: the XML text and what it could not write as given.
struct Written {
    std::string text;
    std::vector<report::Entry> entries;  // the writer's, then those rendering added
};

}  // namespace belvarn_formats

// SentenceFields.h: a sentence line cut into its fields, for tests that
// decode what a logged sentence says on their own, apart from the parsers.
#pragma once

#include <string>
#include <vector>

// The comma-separated fields between the line's first character ("$") and
// its "*": the address field ("GPRMC") first, then the data fields.
inline std::vector<std::string> SplitSentenceFields(const std::string& line)
{
    const std::string body = line.substr(1, line.find('*') - 1);
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

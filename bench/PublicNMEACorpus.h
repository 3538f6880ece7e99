// PublicNMEACorpus.h: the public receiver and instrument logs of
// tests/fixtures/nmea (comment and blank lines dropped), concatenated and
// repeated to about `targetSentences` sentences: the byte stream the NMEA
// benchmarks feed through the receiver.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

// Sentence starts ('$' or '!') in the text.
inline std::size_t CountSentenceStarts(const std::string& text)
{
    std::size_t n = 0;
    for (char c : text) n += (c == '$' || c == '!') ? 1 : 0;
    return n;
}

inline std::string MakePublicNMEACorpus(std::size_t targetSentences)
{
    std::string once;
    const std::filesystem::path root = std::filesystem::path(QV_SOURCE_DIR) / "tests/fixtures/nmea";
    for (const char* folder : {"receivers", "instruments"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() != ".log") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                if (line.empty() || line[0] == '#') continue;
                once += line;
                once += '\n';
            }
        }
    }
    std::string all;
    const std::size_t perPass = CountSentenceStarts(once);
    for (std::size_t n = 0; n < targetSentences && perPass > 0; n += perPass) all += once;
    return all;
}

// Writes a score file as the native program writes it, for comparing with
// the one the web page keeps:
//
//   tw_write_score_file OUT "SCORE|NAME|DATE" ...   (entries 1, 2, ... in order)
//
// Entries not given are empty.
#include "scores/Scores.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 12) {
        std::fprintf(stderr, "usage: %s OUT [SCORE|NAME|DATE ...]\n", argv[0]);
        return 2;
    }
    tw::TopTenList list{};
    for (int i = 2; i < argc; ++i) {
        std::string entry = argv[i];
        auto first = entry.find('|'), second = entry.find('|', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            std::fprintf(stderr, "%s: not SCORE|NAME|DATE: %s\n", argv[0], argv[i]);
            return 2;
        }
        auto& e = list[i - 1];
        e.Score = static_cast<int16_t>(std::atoi(entry.substr(0, first).c_str()));
        e.Name = entry.substr(first + 1, second - first - 1);
        e.Date = entry.substr(second + 1);
    }
    std::vector<uint8_t> bytes = tw::EncodeTopTen(list);
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

// The block art and fixed texts of the show screens, for the screens
// themselves and for their tests.
#pragma once

#include <array>
#include <string_view>

namespace tw {

// 4 rows of 65 cells showing the group's name.
extern const std::array<std::string_view, 4> PublisherBanner;

// One letter of the publisher banner: its first cell and its width.
struct BannerLetter {
    int Offset;
    int Width;
};
extern const std::array<BannerLetter, 10> BannerLetters;  // letters 1..9

extern const std::string_view Subtitle;

// 4 rows of 73 cells showing the program's title.
extern const std::array<std::string_view, 4> TitleBanner;

extern const std::string_view BbsLine;

}  // namespace tw

// The option questions, for the option commands and their tests.
#pragma once

#include <string>
#include <string_view>

namespace tw {

extern const std::string_view SoundQuestion;
extern const std::string_view FastQuestion;
extern const std::string_view DemoQuestion;
extern const std::string_view PipsQuestion;
extern const std::string RollQuestion;
extern const std::string NextQuestion;
extern const std::string CantUseQuestion;

}  // namespace tw

// Code page 437, the PC's character set: the glyph of each of the 256 codes,
// and a compile-time conversion so that game texts can be written in readable
// UTF-8 ("Press ◄┘ to roll!"_cp) and stored as CP437 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

// Unicode code point shown for each CP437 code. 0 and 255 are blanks.
inline constexpr std::array<char32_t, 256> Cp437Glyph = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►',    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ',    U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0',    U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@',    U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P',    U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`',    U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p',    U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç',    U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É',    U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á',    U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░',    U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└',    U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨',    U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α',    U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡',    U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U' ',
};

// Appends the UTF-8 form of a code point.
std::string& AppendUtf8(std::string& out, char32_t cp);

// UTF-8 text of a run of CP437 codes, for tests and diagnostics.
std::string Cp437ToUtf8(std::string_view cp437);

namespace detail {

// Decodes one UTF-8 sequence at s[i], advancing i. Malformed input yields an
// impossible code point so that the conversion below fails to compile.
constexpr char32_t DecodeUtf8(const char* s, std::size_t n, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0) return 0x110000;
    char32_t cp = b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= n) return 0x110000;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// CP437 code of a code point; code points that stand for themselves in the
// control range (the literal "\x11" etc.) map through unchanged.
constexpr int Cp437Code(char32_t cp) {
    if (cp < 0x80 && cp != 0x7F) return static_cast<int>(cp);
    for (int c = 1; c < 255; ++c)
        if (Cp437Glyph[static_cast<std::size_t>(c)] == cp) return c;
    return -1;
}

template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <std::size_t N>
struct Cp437Text {
    char bytes[N]{};
    std::size_t size = 0;
};

template <Utf8Literal L>
constexpr auto ConvertLiteral() {
    constexpr std::size_t n = sizeof(L.text) - 1;
    Cp437Text<sizeof(L.text)> out{};
    std::size_t i = 0;
    while (i < n) {
        int code = Cp437Code(DecodeUtf8(L.text, n, i));
        if (code < 0) throw "character has no code-page-437 form";  // compile-time error
        out.bytes[out.size++] = static_cast<char>(code);
    }
    return out;
}

template <Utf8Literal L>
inline constexpr auto Cp437Of = ConvertLiteral<L>();

}  // namespace detail

// "Press ◄┘ to roll!"_cp is the CP437 text, converted when compiling.
template <detail::Utf8Literal L>
constexpr std::string_view operator""_cp() {
    return {detail::Cp437Of<L>.bytes, detail::Cp437Of<L>.size};
}

}  // namespace tw

// What a page asks a terminal to show, cell by cell, in the terms of the
// strict model: the glyph (or ASCII look-alike, or blank, with its colours
// exchanged where the renderer draws a block so) and the rendition of the
// attribute. Made once per colour mode and glyph set.
#pragma once

#include "StrictTerminal.h"

#include "platform/Platform.h"
#include "platform/terminal/Colours.h"
#include "platform/terminal/Renderer.h"

#include <array>
#include <string>

namespace tw {

class PageLooks {
public:
    PageLooks(ColourMode mode, bool utf8) {
        for (int i = 0; i < 256; ++i) {
            glyphs_[static_cast<size_t>(i)] = GlyphOf(static_cast<uint8_t>(i), utf8);
            blocks_[static_cast<size_t>(i)] = CellGlyph(Cell{FullBlock, static_cast<uint8_t>(i)}, mode, utf8);
        }
        for (int swapped = 0; swapped < 2; ++swapped)
            for (int attr = 0; attr < 256; ++attr) {
                Style s = StyleOf(static_cast<uint8_t>(attr), mode, swapped != 0);
                Rendition& r = renditions_[static_cast<size_t>(swapped)][static_cast<size_t>(attr)];
                auto colour = [mode](uint32_t v) {
                    return TermColour{mode == ColourMode::TrueColour ? TermColour::Kind::Rgb : TermColour::Kind::Index, v};
                };
                if (mode != ColourMode::Monochrome) {
                    r.rendition.fg = colour(s.fg);
                    r.rendition.bg = colour(s.bg);
                }
                r.rendition.bold = s.bold;
                r.rendition.reverse = s.reverse;
                r.hidden = s.hidden;
            }
    }

    CellLook Of(const Cell& cell) const {
        const Glyph& g = cell.ch == FullBlock ? blocks_[cell.attr] : glyphs_[cell.ch];
        const Rendition& r = renditions_[g.swapped ? 1 : 0][cell.attr];
        return LookOf(r.hidden ? " " : g.text, r.rendition);
    }

private:
    struct Rendition {
        TermRendition rendition;
        bool hidden = false;
    };
    static constexpr uint8_t FullBlock = 219;
    std::array<Glyph, 256> glyphs_;  // by code
    std::array<Glyph, 256> blocks_;  // the full block, by attribute
    std::array<std::array<Rendition, 256>, 2> renditions_;
};

}  // namespace tw

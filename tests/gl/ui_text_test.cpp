/*
 * Checks how marked-up text becomes styled characters and how those are placed in a box, comparing
 * values rather than pixels. A UTF-8 string goes through parseRichText, which gives each shown
 * character its own size, colour and weight; layoutText then places these characters using the
 * loaded fonts. The layout tests share a fixture that loads real font files from the data folder,
 * while the parser tests need no font at all. The last tests cover the way to those files: the
 * error for a file that cannot be used, and the choice of the folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "backends/gl/font_face.hpp"
#include "backends/gl/ui_text.hpp"

namespace {

using sc::Color;
using sc::gl::parseRichText;
using sc::gl::StyledChar;

const std::filesystem::path kFonts = std::filesystem::path(STUNTCAR_DATA_DIR) / "fonts";

// Drops the styling so that the shown characters can be compared alone. The styling tests assert
// this first, because their indices into chars are only valid when the text has the expected
// length.
std::u32string codepoints(const std::vector<StyledChar>& chars) {
    std::u32string s;
    for (const auto& c : chars) s += char32_t(c.codepoint);
    return s;
}

TEST(RichText, TagsStyleTheCharactersTheyEncloseAndAreNotShown) {
    auto chars = parseRichText("a<b>b</b><color=#ff0000>c</color><size=50>d</size>e", true, 20, Color::white());
    ASSERT_EQ(codepoints(chars), U"abcde");
    EXPECT_FALSE(chars[0].bold);
    EXPECT_TRUE(chars[1].bold);
    EXPECT_EQ(chars[2].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(chars[3].size, 50);
    // Size 20 and white are the base values given to the parser. The 'e' follows all three closing
    // tags, so it must be back at both.
    EXPECT_EQ(chars[4].size, 20);
    EXPECT_EQ(chars[4].color, Color::white());
    EXPECT_FALSE(chars[4].bold);
}

TEST(RichText, NestedTagsCloseInnermostFirst) {
    auto chars = parseRichText("<color=red>a<color=#00ff00>b</color>c</color>d", true, 20, Color::black());
    ASSERT_EQ(codepoints(chars), U"abcd");
    EXPECT_EQ(chars[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(chars[1].color, (Color{0, 1, 0, 1}));
    // The first closing tag ends green only, so 'c' is red again; the second ends red and leaves
    // 'd' with the base black.
    EXPECT_EQ(chars[2].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(chars[3].color, Color::black());
}

TEST(RichText, WhatIsNotAKnownTagIsShownAsWritten) {
    // The literal with the invalid byte is written in two pieces because a hex escape takes in
    // every hex digit after it, and 'b' is one.
    struct Case {
        const char* text;
        bool rich;
        // Expected code points, not bytes: the three bytes E2 82 AC must come out as one
        // character.
        const char32_t* shown;
    } cases[] = {
        {"<b>x</b>", false, U"<b>x</b>"},            // rich text off
        {"a < b", true, U"a < b"},                    // a lone '<'
        {"<blink>x", true, U"<blink>x"},              // a tag the labels do not use
        {"x</b>", true, U"x</b>"},                    // closing what was never opened
        {"<color=#12>x", true, U"<color=#12>x"},      // malformed colour
        {"<size=big>x", true, U"<size=big>x"},        // malformed size
        {"<size=-3>x", true, U"<size=-3>x"},          // no negative sizes
        {"<<b>x", true, U"<x"},                       // the '<' before a tag is text
        {"caf\xC3\xA9 \xE2\x82\xAC", true, U"café €"},  // UTF-8
        {"a\xFF" "b", true, U"a\uFFFDb"},             // an invalid byte
        {"a\r\nb", true, U"a\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codepoints(parseRichText(c.text, c.rich, 20, Color::white())), std::u32string(c.shown)) << c.text;
}

TEST(RichText, ColoursByHexAndName) {
    // A channel is its byte over 255, so hex 80 gives 128 / 255, about 0.502, and alpha is 1 when
    // no digits give it. Three, six and eight digits are accepted, four are not, and quotes around
    // the value are ignored.
    struct Case {
        const char* value;
        bool ok;
        Color colour;
    } cases[] = {
        {"#ff8000", true, {1, 128 / 255.0f, 0, 1}}, {"#FF800080", true, {1, 128 / 255.0f, 0, 128 / 255.0f}},
        {"#f00", true, {1, 0, 0, 1}},               {"\"#00ff00\"", true, {0, 1, 0, 1}},
        {"yellow", true, {1, 0.92f, 0.016f, 1}},    {"#ggg", false, {}},
        {"#1234", false, {}},                       {"chartreuse-ish", false, {}},
    };
    for (const Case& c : cases) {
        Color out;
        EXPECT_EQ(sc::gl::parseColour(c.value, &out), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(out, c.colour) << c.value;
        }
    }
}

class TextLayoutTest : public ::testing::Test {
protected:
    // gtest makes a new fixture object for every test, so the fonts are loaded again each time.
    sc::gl::Fonts fonts{kFonts};
    sc::gl::TextLayout lay(const char* s, float w, sc::TextAlign align = sc::TextAlign::Left, float scale = 1) {
        return sc::gl::layoutText(fonts, parseRichText(s, true, 20, Color::white()), 0, 0, w, 200, align, scale);
    }
};

TEST_F(TextLayoutTest, WordsWrapAtTheBoxWidthAndLongWordsBreak) {
    // Widths are measured, not written down, so the line counts hold without knowing the font's
    // metrics. A box of 2.5 words takes two words and the space between them, leaving the third
    // for line two; a box of 1.2 words takes one word a line.
    const float one = lay("WORD", 1000).width;
    EXPECT_EQ(lay("WORD WORD WORD", 1000).lines, 1);
    EXPECT_EQ(lay("WORD WORD WORD", one * 2.5f).lines, 2);
    EXPECT_EQ(lay("WORD WORD WORD", one * 1.2f).lines, 3);
    EXPECT_EQ(lay("WORD\nWORD", 1000).lines, 2);
    // A box 1.6 times as wide as four letters has room for about 6.4, so six stay on the first
    // line and two go to the second.
    const float four = lay("OOOO", 1000).width;
    EXPECT_EQ(lay("OOOOOOOO", four * 1.6f).lines, 2) << "a word wider than the box breaks between characters";
    for (float w : {one * 1.2f, one * 2.5f}) EXPECT_LE(lay("WORD WORD WORD", w).width, w + 0.5f);
}

TEST_F(TextLayoutTest, LinesAlignInTheBoxAndTheBlockIsCentredVertically) {
    const float w = 400;
    auto left = lay("Hi", w, sc::TextAlign::Left), centre = lay("Hi", w, sc::TextAlign::Center),
         right = lay("Hi", w, sc::TextAlign::Right);
    const float textW = left.width;
    EXPECT_NEAR(left.glyphs[0].x, 0, 0.01);
    EXPECT_NEAR(centre.glyphs[0].x, (w - textW) / 2, 0.01);
    EXPECT_NEAR(right.glyphs[0].x, w - textW, 0.01);
    // A glyph's y is its baseline, not its top. A block 24 high would start at (200 - 24) / 2 =
    // 88, and the first baseline lies one ascent below that.
    EXPECT_NEAR(left.glyphs[0].y, (200 - left.height) / 2 + fonts.regular.line(20).ascent, 1.0);
}

TEST_F(TextLayoutTest, ScaleLaysOutAtThePixelSizeOnScreen) {
    auto one = lay("Stunt car", 1000, sc::TextAlign::Left, 1), two = lay("Stunt car", 2000, sc::TextAlign::Left, 2);
    // Metrics at 40 pixels need not be exactly twice those at 20, hence the tolerance of two
    // percent of the width.
    EXPECT_NEAR(two.width, one.width * 2, one.width * 0.02);
    EXPECT_EQ(two.glyphs[0].px, 40);
    auto big = sc::gl::layoutText(fonts, parseRichText("a<size=40>b</size>", true, 20, Color::white()), 0, 0, 500, 200,
                                  sc::TextAlign::Left, 1);
    EXPECT_EQ(big.glyphs[1].px, 40);
    EXPECT_NEAR(big.height, fonts.regular.line(40).height(), 0.5) << "the line is as tall as its largest character";
}

TEST(FontFace, AFileThatIsNotAFontIsNamedInTheError) {
    const auto bogus = std::filesystem::path(STUNTCAR_DATA_DIR) / "ads.json";
    try {
        sc::gl::FontFace face(bogus);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("ads.json"), std::string::npos) << e.what();
    }
    EXPECT_THROW(sc::gl::FontFace("/nonexistent/font.ttf"), std::runtime_error);
}

// The package leaves the faces to the system's font package; a build from source brings its own.
TEST(LocateFonts, TheContentsOwnFacesElseTheFirstSystemFolderWithBothElseAnErrorNamingEach) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const auto root = std::filesystem::temp_directory_path() / ("stuntcar-fonts-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto content = root / "content", onlyRegular = root / "half", system = root / "system";
    // The content's own fonts folder exists from the start but stays empty, so the first checks
    // also show that an empty folder is not chosen.
    for (const auto& dir : {content / "fonts", onlyRegular, system}) std::filesystem::create_directories(dir);
    auto put = [](const std::filesystem::path& dir, const char* name) {
        std::filesystem::copy_file(kFonts / name, dir / name);
    };
    put(onlyRegular, sc::gl::Fonts::kRegularFile);
    put(system, sc::gl::Fonts::kRegularFile);
    put(system, sc::gl::Fonts::kBoldFile);

    EXPECT_EQ(sc::gl::locateFonts(content, {onlyRegular, system}), system) << "a folder with one face is passed over";
    // Loading from the returned folder shows that its faces can be used, not just that the path is
    // right.
    sc::gl::Fonts fromSystem{sc::gl::locateFonts(content, {system})};
    EXPECT_TRUE(fromSystem.bold.has('A'));

    // These copies must come after the checks above: once the content has both faces, its folder
    // wins and the system folders no longer decide the result.
    put(content / "fonts", sc::gl::Fonts::kRegularFile);
    put(content / "fonts", sc::gl::Fonts::kBoldFile);
    EXPECT_EQ(sc::gl::locateFonts(content, {system}), content / "fonts");

    try {
        sc::gl::locateFonts(root / "elsewhere", {onlyRegular});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find((root / "elsewhere" / "fonts").string()), std::string::npos) << what;
        EXPECT_NE(what.find(onlyRegular.string()), std::string::npos) << what;
        EXPECT_NE(what.find("fonts-dejavu-core"), std::string::npos) << what;
    }
    std::filesystem::remove_all(root);
}

}  // namespace

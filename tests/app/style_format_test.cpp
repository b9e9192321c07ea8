// The text form of a style and its zlib packing: what is taken, and that
// damaged or hostile data is refused rather than half read.
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/vcl/style_format.h"
#include "platform/vcl/style_inflate.h"
#include "platform/vcl/style_manager.h"

namespace {

// Reads a style source from VANTELLE_STYLES_DIR in binary mode. If the file cannot be opened the
// result is empty, which ParseStyle refuses, so the test fails instead of crashing.
std::string ReadSource(const char* name) {
    std::ifstream in(std::string(VANTELLE_STYLES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// compressBound gives the most that compress can write for this input. The buffer is then shrunk
// to the size that compress reports back through size.
std::string Pack(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()));
    packed.resize(size);
    return packed;
}

TEST(StyleFormat, BothSourcesAreCompleteStyles) {
    const auto amethyst = vcl::ParseStyle(ReadSource("amethyst-kamri.style"));
    ASSERT_TRUE(amethyst.has_value());
    EXPECT_EQ(amethyst->name, u"Amethyst Kamri");
    EXPECT_EQ(amethyst->Color(vcl::TStyleColor::Surface), 0xF8ECF1u);  // #F1ECF8 as 0x00BBGGRR
    const auto obsidian = vcl::ParseStyle(ReadSource("obsidian.style"));
    ASSERT_TRUE(obsidian.has_value());
    EXPECT_EQ(obsidian->name, u"Obsidian");
}

TEST(StyleFormat, RefusesTextThatIsNotACompleteStyle) {
    const std::string good = ReadSource("obsidian.style");
    struct Case {
        const char* what;
        std::string text;
    };
    // Each case starts from the good Obsidian source and breaks exactly one rule, so a refusal
    // points at that rule. The edits rely on the source containing "#1E1F24", "corner = 3", "name
    // = Obsidian" and a caption.text key.
    const Case cases[] = {
        {"empty", ""},
        {"no name", good.substr(good.find("corner"))},
        {"a line without =", good + "surface #FFFFFF\n"},
        {"an unknown key", good + "glow = #FFFFFF\n"},
        {"a key given twice", good + "surface = #FFFFFF\n"},
        {"a short colour",
         [&] {
             std::string text = good;
             // Replaces the seven characters of "#1E1F24" with six, leaving a colour one digit
             // short.
             text.replace(text.find("#1E1F24"), 7, "#1E1F2");
             return text;
         }()},
        {"a colour not hex",
         [&] {
             std::string text = good;
             text.replace(text.find("#1E1F24"), 7, "#1E1G24");
             return text;
         }()},
        {"a colour missing",
         [&] {
             std::string text = good;
             // Erasing from caption.text to the end removes that colour and every key after it.
             text.erase(text.find("caption.text"));
             return text;
         }()},
        {"a radius out of range",
         [&] {
             std::string text = good;
             // Ten is the length of "corner = 3", so only that value changes, from 3 to 99.
             text.replace(text.find("corner = 3"), 10, "corner = 99");
             return text;
         }()},
        {"a name of control characters",
         [&] {
             std::string text = good;
             // Fifteen is the length of "name = Obsidian"; a 0x01 byte is put inside the name.
             text.replace(text.find("name = Obsidian"), 15, "name = Obs\x01idian");
             return text;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(vcl::ParseStyle(c.text).has_value()) << c.what;
    }
}

TEST(StyleInflate, UnpacksAWholeStreamAndRefusesDamagedOnes) {
    const std::string text = ReadSource("amethyst-kamri.style");
    const std::string packed = Pack(text);
    EXPECT_EQ(vcl::InflateZlib(packed), text);

    std::string flipped = packed;
    // XOR with 0x55 flips four bits of the middle byte, so the data or its checksum no longer
    // matches.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    EXPECT_FALSE(vcl::InflateZlib(flipped).has_value()) << "damaged";
    // Dropping the last six bytes removes the four-byte Adler-32 trailer and the end of the
    // compressed data.
    EXPECT_FALSE(vcl::InflateZlib(packed.substr(0, packed.size() - 6)).has_value()) << "cut short";
    EXPECT_FALSE(vcl::InflateZlib(packed + "x").has_value()) << "trailing bytes";
    EXPECT_FALSE(vcl::InflateZlib("").has_value()) << "empty";
    EXPECT_FALSE(vcl::InflateZlib("not zlib at all").has_value()) << "garbage";
    // A small stream that unpacks far beyond what a style can be.
    EXPECT_FALSE(vcl::InflateZlib(Pack(std::string(4 * 1024 * 1024, 'a'))).has_value())
        << "over the limit";
}

TEST(StyleManager, NamesCompareWithoutRegardToCase) {
    // Letter case alone may differ. A trailing space or a different letter makes the names
    // unequal.
    EXPECT_TRUE(vcl::SameStyleName(u"Amethyst Kamri", u"aMETHYST kamri"));
    EXPECT_FALSE(vcl::SameStyleName(u"Amethyst Kamri", u"Amethyst Kamri "));
    EXPECT_FALSE(vcl::SameStyleName(u"Obsidian", u"Obsidiam"));
}

}  // namespace

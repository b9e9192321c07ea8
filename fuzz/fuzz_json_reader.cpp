// The JSON reader and the entry texts rendered from what it read. The first
// byte chooses how the rest becomes text: even, as UTF-8 (the common shape of
// a reply); odd, as raw UTF-16 code units, unpaired surrogates included.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/rtl/json.h"
#include "platform/rtl/text.h"

namespace {

std::u16string TextOf(std::span<const std::uint8_t> input) {
    const std::span<const std::uint8_t> rest = input.subspan(1);
    if (input[0] % 2 == 1) {
        return fuzzing::CodeUnitsOf(rest);
    }
    return rtl::Utf8ToUtf16(
        std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
}

// Renders what the conversion query would: the entry text of every member or
// element of the value, and of the value as a whole.
void RenderEntries(rtl::JsonValue value) {
    const std::u16string whole = rtl::JsonText(value);
    std::size_t rendered = 0;
    for (std::size_t i = 0; i < value.Count(); ++i) {
        const std::u16string entry =
            value.Kind() == rtl::JsonKind::Object
                ? rtl::JsonMemberText(value.MemberName(i), value.MemberValue(i))
                : rtl::JsonText(value.Element(i));
        rendered += entry.size();
    }
    // The container's text holds each entry's text and one separator between
    // two of them, inside its brackets.
    if (value.Count() > 0) {
        fuzzing::Require(whole.size() == rendered + value.Count() + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::u16string text = TextOf(std::span<const std::uint8_t>(data, size));
    const auto document = rtl::JsonDocument::Parse(text);
    if (!document) {
        return 0;
    }
    const rtl::JsonValue root = document->Root();
    RenderEntries(root);
    if (const auto retData = root.Find(u"retData")) {
        RenderEntries(*retData);
    }
    if (root.Kind() == rtl::JsonKind::Number) {
        // A number keeps its text exactly as written.
        fuzzing::Require(text.find(root.NumberText()) != std::u16string::npos);
    }
    return 0;
}

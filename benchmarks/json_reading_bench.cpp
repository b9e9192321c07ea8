// JSON reading of reply bodies against RapidJSON on the same text. The client
// hands the query its body already decoded to UTF-16, so both readers parse
// that UTF-16 text; RapidJSON keeps member order by nature and number text
// with kParseNumbersAsStringsFlag, as ours does. RapidJSON on the UTF-8
// bytes is shown beside them for reference.
#include <rapidjson/document.h>

#include <string>

#include <benchmark/benchmark.h>

#include "benchmarks/reply_bodies.h"
#include "platform/rtl/json.h"
#include "platform/rtl/text.h"

namespace bench {

namespace {

using Utf16Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
constexpr unsigned kKeepNumberText = rapidjson::kParseNumbersAsStringsFlag;

void Ours(benchmark::State& state, const std::u16string& text) {
    for (auto _ : state) {
        auto document = rtl::JsonDocument::Parse(text);
        if (!document) {
            state.SkipWithError("not parsed");
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void RapidJsonUtf16(benchmark::State& state, const std::u16string& text) {
    for (auto _ : state) {
        Utf16Document document;
        document.Parse<kKeepNumberText>(text.c_str());
        if (document.HasParseError()) {
            state.SkipWithError("not parsed");
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void RapidJsonUtf8(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse<kKeepNumberText>(bytes.data(), bytes.size());
        if (document.HasParseError()) {
            state.SkipWithError("not parsed");
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

struct Size {
    const char* name;
    std::size_t bytes;
};

const bool registered = [] {
    for (const Size size :
         {Size{"1KiB", 1024}, Size{"64KiB", 64 * 1024}, Size{"4MiB", 4 * 1024 * 1024}}) {
        const std::string bytes = ConversionReplyBody(size.bytes);
        const std::u16string text = rtl::Utf8ToUtf16(bytes);
        const std::string tail = std::string("/") + size.name;
        benchmark::RegisterBenchmark(("Json/Vantelle" + tail).c_str(), Ours, text);
        benchmark::RegisterBenchmark(("Json/RapidJSON" + tail).c_str(), RapidJsonUtf16, text);
        benchmark::RegisterBenchmark(("Json/RapidJSON-UTF8" + tail).c_str(), RapidJsonUtf8, bytes);
    }
    return true;
}();

}  // namespace

}  // namespace bench

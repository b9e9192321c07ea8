// Reading a large reply, 16 MiB of body in each framing, through the client
// on loopback against a plain recv loop into a buffer reading the same bytes
// from the same server. The client's figure includes turning the body into
// text (application/json without charset: one character per byte), which
// is part of every reply it reads. Both sides are measured warm, each
// keeping its memory from one reply to the next (the client its text, the
// loop its buffer), and fresh, each taking new memory for every reply.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchmarks/canned_server.h"
#include "benchmarks/plain_receive.h"
#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"

namespace bench {

namespace {

const std::string kRequest =
    "GET /large HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nUser-Agent: bench\r\n\r\n";

std::string Body() {
    std::string body(indy::kMaxBodyBytes, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    return body;
}

std::string Reply(const std::string& framing) {
    const std::string body = Body();
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    if (framing == "length") {
        return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    if (framing == "close") {
        return head + "\r\n" + body;
    }
    std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    constexpr std::size_t kChunk = 64 * 1024;
    for (std::size_t at = 0; at < body.size(); at += kChunk) {
        chunked += "10000\r\n" + body.substr(at, kChunk) + "\r\n";
    }
    return chunked + "0\r\n\r\n";
}

// A new client for every reply, as every command of the tool makes its own.
// Warm, it reads each reply into the same text, which lives as long as the
// program and was written all over before the first reply, as the warm
// loop's buffer was; fresh, each reply is a new text (Get(url)).
std::u16string& WarmText() {
    static std::u16string text(indy::kMaxBodyBytes, u'\0');
    return text;
}

void Ours(benchmark::State& state, CannedServer* server, bool fresh) {
    const std::string url = server->Url("/large");
    const std::u16string address(url.begin(), url.end());
    for (auto _ : state) {
        indy::TIdHTTP http;
        std::u16string own;
        std::u16string& text = fresh ? own : WarmText();
        if (fresh) {
            own = http.Get(address);
        } else {
            http.Get(address, text);
        }
        if (text.size() != indy::kMaxBodyBytes) {
            state.SkipWithError("short body");
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(indy::kMaxBodyBytes));
}

// The warm loop reads into one buffer that lives as long as the program and
// was written all over before the first reply, the limit of the machine;
// `recv-fresh` gets a new buffer per reply that grows as bytes come, which is
// what any reader that hands a body on has to do.
std::vector<char>& WarmBuffer() {
    static std::vector<char> buffer(indy::kMaxBodyBytes + 1024 * 1024, '\0');
    return buffer;
}

void PlainRecv(benchmark::State& state, CannedServer* server, bool fresh) {
    for (auto _ : state) {
        std::vector<char> own;
        benchmark::DoNotOptimize(ReceiveAll(server->Port(), kRequest, fresh ? own : WarmBuffer()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(indy::kMaxBodyBytes));
}

const bool registered = [] {
    for (const char* framing : {"length", "chunked", "close"}) {
        auto* server = new CannedServer(Reply(framing));  // lives as long as the program
        const std::string tail = std::string("/") + framing;
        benchmark::RegisterBenchmark(("Large16MiB/Vantelle" + tail).c_str(), Ours, server, false)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Large16MiB/Vantelle-fresh" + tail).c_str(), Ours, server,
                                     true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Large16MiB/recv" + tail).c_str(), PlainRecv, server, false)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Large16MiB/recv-fresh" + tail).c_str(), PlainRecv, server,
                                     true)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

}  // namespace bench

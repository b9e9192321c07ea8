// One whole exchange on loopback, connect, request, reply and close, by the
// client against libcurl doing the same GET to the same local server. Each
// iteration makes a client of its own, as each command of the tool does.
#include <curl/curl.h>

#include <string>

#include <benchmark/benchmark.h>

#include "benchmarks/canned_server.h"
#include "benchmarks/reply_bodies.h"
#include "platform/indy/id_http.h"

namespace bench {

namespace {

constexpr const char* kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0)";
const std::string kPath = "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100";

// A whole reply whose Content-Length matches its body; size 0 gives the base object with an empty
// history, and the reply says Connection: close.
std::string ConversionReply() {
    const std::string body = ConversionReplyBody(0);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Built on the first call and shared by both benchmarks, so each reads the same reply from the
// same port.
CannedServer& Server() {
    static CannedServer server(ConversionReply());
    return server;
}

void Ours(benchmark::State& state) {
    const std::string url = Server().Url(kPath);
    // Widens each byte to one char16_t, which keeps the text as it is only while every character
    // of the URL is ASCII.
    const std::u16string address(url.begin(), url.end());
    for (auto _ : state) {
        indy::TIdHTTP http;
        http.Request.UserAgent =
            u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0)";
        benchmark::DoNotOptimize(http.Get(address));
    }
}

// libcurl write callback: returning fewer bytes than size * count would make the transfer fail.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void Curl(benchmark::State& state) {
    const std::string url = Server().Url(kPath);
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        std::string body;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
        // An empty proxy turns off any proxy, including one set in the environment, so the request
        // goes straight to the local server.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        if (curl_easy_perform(curl) != CURLE_OK) {
            state.SkipWithError("curl failed");
        }
        // Cleaned up in every iteration, so no connection carries over and each exchange connects
        // anew, as a fresh TIdHTTP does.
        curl_easy_cleanup(curl);
        benchmark::DoNotOptimize(body);
    }
}

const bool registered = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::RegisterBenchmark("Exchange/Vantelle/loopback", Ours)->UseRealTime();
    benchmark::RegisterBenchmark("Exchange/libcurl/loopback", Curl)->UseRealTime();
    return true;
}();

}  // namespace

}  // namespace bench

// Downloads a rates file over HTTP or HTTPS, conditionally: the validators of
// the last file taken (ETag, Last-Modified) go with the request, and a source
// with nothing newer answers 304 without the file. libcurl on POSIX systems
// (rates_fetcher_posix.cpp), WinHTTP on Windows (rates_fetcher_win.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace rates {

// A downloaded daily file is under 2 KiB; nothing near this size is one.
inline constexpr std::size_t kMaxDownloadBytes = 1024 * 1024;
inline constexpr std::chrono::seconds kFetchConnectTime{10};
inline constexpr std::chrono::seconds kFetchTotalTime{60};
// A source may send the request on this many times at most, each time to an
// http:// or https:// address, and never from https:// down to http://.
inline constexpr int kMaxFetchRedirects = 5;

struct FetchValidators {
    std::string etag;
    std::string lastModified;

    bool Empty() const { return etag.empty() && lastModified.empty(); }
};

struct FetchRequest {
    // http:// or https://
    std::string url;
    FetchValidators validators;
    std::size_t maxBytes = kMaxDownloadBytes;
    std::chrono::milliseconds connectTime = kFetchConnectTime;
    std::chrono::milliseconds totalTime = kFetchTotalTime;
};

enum class FetchOutcome {
    // 200 with a body of at most maxBytes.
    Fetched,
    // 304: the file taken last is still the source's.
    NotModified,
    // Anything else; `problem` says what.
    Failed,
};

struct FetchResult {
    FetchOutcome outcome = FetchOutcome::Failed;
    std::string body;
    // The source's validators for this body (Fetched only).
    FetchValidators validators;
    std::string problem;
};

class RatesFetcher {
  public:
    virtual ~RatesFetcher() = default;
    // Blocks for one exchange, at most request.totalTime. Once `cancelled`
    // turns true the exchange ends soon (a failure). Never throws.
    virtual FetchResult Fetch(const FetchRequest& request, const std::atomic<bool>& cancelled) = 0;
};

// The system's fetcher. Throws std::runtime_error when it cannot be set up.
std::unique_ptr<RatesFetcher> MakeRatesFetcher();

}  // namespace rates

// The fetcher on libcurl (Debian's libcurl4-openssl-dev): one easy handle per
// exchange, http and https only, redirects followed by hand within those.
#include <curl/curl.h>

#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/rates/fetching/rates_fetcher.h"

namespace rates {

namespace {

struct Exchange {
    const FetchRequest* request = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    std::string body;
    FetchValidators validators;
    bool tooLarge = false;
};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t bytes = size * count;
    if (exchange.body.size() + bytes > exchange.request->maxBytes) {
        exchange.tooLarge = true;
        return 0;
    }
    exchange.body.append(data, bytes);
    return bytes;
}

// Each header line of each response, redirects among them: the validators
// of the last response count, so a new status line forgets the earlier ones.
std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        exchange.validators = {};
        return line.size();
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return line.size();
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (SameNameIgnoringCase(name, "ETag")) {
        exchange.validators.etag = std::string(value);
    } else if (SameNameIgnoringCase(name, "Last-Modified")) {
        exchange.validators.lastModified = std::string(value);
    }
    return line.size();
}

int CheckCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& exchange = *static_cast<Exchange*>(user);
    return exchange.cancelled->load() ? 1 : 0;
}

// A validator goes into a header line as it came; one with a line break
// in it would make a second header line, so none such is sent.
bool FitsOnALine(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

// The scheme of an absolute address, in small letters ("https").
std::string SchemeOf(std::string_view url) {
    std::string scheme(url.substr(0, url.find(':')));
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Why the hop from `from` to `to` is not taken, or nothing when it is.
std::optional<std::string> RedirectRefusal(std::string_view from, std::string_view to) {
    const std::string scheme = SchemeOf(to);
    if (scheme != "http" && scheme != "https") {
        return "redirected to an address that is neither http:// nor https://";
    }
    if (SchemeOf(from) == "https" && scheme == "http") {
        return "redirected from https:// to http://";
    }
    return std::nullopt;
}

class CurlFetcher : public RatesFetcher {
  public:
    CurlFetcher() {
        static std::once_flag once;
        static CURLcode global = CURLE_OK;
        std::call_once(once, [] { global = curl_global_init(CURL_GLOBAL_DEFAULT); });
        if (global != CURLE_OK) {
            throw std::runtime_error(std::string("libcurl cannot start: ") +
                                     curl_easy_strerror(global));
        }
    }

    // Redirects are followed here rather than by libcurl, so that each hop's
    // address is looked at before it is asked: http and https only, never
    // from https down to http, at most kMaxFetchRedirects of them, all within
    // the one total time.
    FetchResult Fetch(const FetchRequest& request, const std::atomic<bool>& cancelled) override {
        FetchResult result;
        CURL* curl = curl_easy_init();
        if (curl == nullptr) {
            result.problem = "libcurl cannot make a request";
            return result;
        }
        Exchange exchange;
        exchange.request = &request;
        exchange.cancelled = &cancelled;
        curl_slist* headers = nullptr;
        if (!request.validators.etag.empty() && FitsOnALine(request.validators.etag)) {
            headers =
                curl_slist_append(headers, ("If-None-Match: " + request.validators.etag).c_str());
        }
        if (!request.validators.lastModified.empty() &&
            FitsOnALine(request.validators.lastModified)) {
            headers = curl_slist_append(
                headers, ("If-Modified-Since: " + request.validators.lastModified).c_str());
        }
        char error[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Time-outs without signals: this runs beside the server's threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(request.connectTime.count()));
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(request.maxBytes));
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "vantelle-rates");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        const auto deadline = std::chrono::steady_clock::now() + request.totalTime;
        std::string url = request.url;
        for (int redirects = 0;; ++redirects) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                result.problem =
                    "took longer than " + std::to_string(request.totalTime.count() / 1000) + " s";
                break;
            }
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
            exchange.body.clear();
            error[0] = '\0';
            const CURLcode code = curl_easy_perform(curl);
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            char* location = nullptr;
            if (code == CURLE_OK && IsRedirect(status) &&
                curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
                location != nullptr) {
                if (redirects == kMaxFetchRedirects) {
                    result.problem =
                        "more than " + std::to_string(kMaxFetchRedirects) + " redirects";
                    break;
                }
                if (const std::optional<std::string> refusal = RedirectRefusal(url, location)) {
                    result.problem = *refusal;
                    break;
                }
                url = location;
                continue;
            }
            result = Outcome(request, code, status, error, exchange);
            break;
        }
        curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
        return result;
    }

  private:
    static FetchResult Outcome(const FetchRequest& request, CURLcode code, long status,
                               const char* error, Exchange& exchange) {
        FetchResult result;
        if (exchange.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            result.problem = "larger than " + std::to_string(request.maxBytes) + " bytes";
        } else if (code == CURLE_ABORTED_BY_CALLBACK) {
            result.problem = "given up: the service stops";
        } else if (code != CURLE_OK) {
            result.problem = error[0] != '\0' ? error : curl_easy_strerror(code);
        } else if (status == 304) {
            result.outcome = FetchOutcome::NotModified;
        } else if (status == 200) {
            result.outcome = FetchOutcome::Fetched;
            result.body = std::move(exchange.body);
            result.validators = std::move(exchange.validators);
        } else {
            result.problem = "HTTP status " + std::to_string(status);
        }
        return result;
    }
};

}  // namespace

std::unique_ptr<RatesFetcher> MakeRatesFetcher() {
    return std::make_unique<CurlFetcher>();
}

}  // namespace rates

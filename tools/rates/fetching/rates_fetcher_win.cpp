// The fetcher on WinHTTP, part of Windows: synchronous calls on the
// refresher's own thread, each bounded by WinHTTP's time-outs, and the
// transfer given up between reads once cancelled or past the total time.
#include <windows.h>
#include <winhttp.h>

#include <string_view>
#include <vector>

#include "tools/rates/fetching/rates_fetcher.h"

namespace rates {

namespace {

constexpr DWORD kReadPieceBytes = 16 * 1024;

class InternetHandle {
  public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() {
        if (handle_ != nullptr) {
            WinHttpCloseHandle(handle_);
        }
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;

    HINTERNET Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HINTERNET handle_;
};

// The user's proxy and its automatic configuration where the system knows
// them (Windows 8.1 and later); before that WinHttpOpen refuses the access
// type, and the machine-wide WinHTTP setting is what there is.
HINTERNET OpenSession() {
    if (HINTERNET session = WinHttpOpen(L"vantelle-rates", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)) {
        return session;
    }
    return WinHttpOpen(L"vantelle-rates", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                       WINHTTP_NO_PROXY_BYPASS, 0);
}

std::wstring Widened(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
    }
    return wide;
}

// Header values are ASCII; anything else is dropped rather than guessed at.
std::string Narrowed(std::wstring_view text) {
    std::string narrow;
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            narrow += static_cast<char>(c);
        }
    }
    return narrow;
}

std::string SystemProblem(std::string_view step) {
    return std::string(step) + " failed (error " + std::to_string(GetLastError()) + ")";
}

std::string HeaderValue(HINTERNET request, DWORD which) {
    DWORD bytes = 0;
    WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &bytes, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) {
        return {};
    }
    std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &bytes,
                             WINHTTP_NO_HEADER_INDEX)) {
        return {};
    }
    return Narrowed(std::wstring_view(value.data(), bytes / sizeof(wchar_t)));
}

bool FitsOnALine(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

class WinHttpFetcher : public RatesFetcher {
  public:
    FetchResult Fetch(const FetchRequest& request, const std::atomic<bool>& cancelled) override {
        FetchResult result;
        const auto deadline = std::chrono::steady_clock::now() + request.totalTime;
        const std::wstring url = Widened(request.url);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwHostNameLength = static_cast<DWORD>(-1);
        parts.dwUrlPathLength = static_cast<DWORD>(-1);
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
        if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
            (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
            result.problem = "not an http:// or https:// address";
            return result;
        }
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
        path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        if (path.empty()) {
            path = L"/";
        }
        const InternetHandle session(OpenSession());
        if (!session) {
            result.problem = SystemProblem("WinHttpOpen");
            return result;
        }
        const int connectMs = static_cast<int>(request.connectTime.count());
        const int totalMs = static_cast<int>(request.totalTime.count());
        WinHttpSetTimeouts(session.Get(), connectMs, connectMs, totalMs, totalMs);
        const InternetHandle connection(
            WinHttpConnect(session.Get(), host.c_str(), parts.nPort, 0));
        if (!connection) {
            result.problem = SystemProblem("WinHttpConnect");
            return result;
        }
        const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
        const InternetHandle exchange(WinHttpOpenRequest(connection.Get(), L"GET", path.c_str(),
                                                         nullptr, WINHTTP_NO_REFERER,
                                                         WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
        if (!exchange) {
            result.problem = SystemProblem("WinHttpOpenRequest");
            return result;
        }
        // WinHTTP follows redirects itself, only to http:// and https://; these
        // bound how many and keep it from going down from https to http, and
        // the exchange does not go on without them.
        DWORD redirectPolicy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
        DWORD redirects = kMaxFetchRedirects;
        if (!WinHttpSetOption(exchange.Get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirectPolicy,
                              sizeof redirectPolicy) ||
            !WinHttpSetOption(exchange.Get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS,
                              &redirects, sizeof redirects)) {
            result.problem = SystemProblem("bounding the redirects");
            return result;
        }
        std::wstring headers;
        if (!request.validators.etag.empty() && FitsOnALine(request.validators.etag)) {
            headers += L"If-None-Match: " + Widened(request.validators.etag) + L"\r\n";
        }
        if (!request.validators.lastModified.empty() &&
            FitsOnALine(request.validators.lastModified)) {
            headers += L"If-Modified-Since: " + Widened(request.validators.lastModified) + L"\r\n";
        }
        if (!headers.empty()) {
            WinHttpAddRequestHeaders(exchange.Get(), headers.c_str(),
                                     static_cast<DWORD>(headers.size()), WINHTTP_ADDREQ_FLAG_ADD);
        }
        if (cancelled) {
            result.problem = "given up: the service stops";
            return result;
        }
        if (!WinHttpSendRequest(exchange.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
            result.problem = SystemProblem("sending the request");
            return result;
        }
        if (!WinHttpReceiveResponse(exchange.Get(), nullptr)) {
            result.problem = GetLastError() == ERROR_WINHTTP_REDIRECT_FAILED
                                 ? "a redirect not followed: more than " +
                                       std::to_string(kMaxFetchRedirects) +
                                       ", or to an address that is neither http:// nor https://"
                                 : SystemProblem("receiving the reply");
            return result;
        }
        DWORD status = 0;
        DWORD statusBytes = sizeof status;
        if (!WinHttpQueryHeaders(
                exchange.Get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusBytes, WINHTTP_NO_HEADER_INDEX)) {
            result.problem = SystemProblem("reading the status");
            return result;
        }
        if (status == 304) {
            result.outcome = FetchOutcome::NotModified;
            return result;
        }
        if (status != 200) {
            result.problem = "HTTP status " + std::to_string(status);
            return result;
        }
        std::string body;
        std::vector<char> piece(kReadPieceBytes);
        while (true) {
            if (cancelled) {
                result.problem = "given up: the service stops";
                return result;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                result.problem = "took longer than " + std::to_string(totalMs / 1000) + " s";
                return result;
            }
            DWORD read = 0;
            if (!WinHttpReadData(exchange.Get(), piece.data(), kReadPieceBytes, &read)) {
                result.problem = SystemProblem("reading the file");
                return result;
            }
            if (read == 0) {
                break;
            }
            if (body.size() + read > request.maxBytes) {
                result.problem = "larger than " + std::to_string(request.maxBytes) + " bytes";
                return result;
            }
            body.append(piece.data(), read);
        }
        result.outcome = FetchOutcome::Fetched;
        result.body = std::move(body);
        result.validators.etag = HeaderValue(exchange.Get(), WINHTTP_QUERY_ETAG);
        result.validators.lastModified = HeaderValue(exchange.Get(), WINHTTP_QUERY_LAST_MODIFIED);
        return result;
    }
};

}  // namespace

std::unique_ptr<RatesFetcher> MakeRatesFetcher() {
    return std::make_unique<WinHttpFetcher>();
}

}  // namespace rates

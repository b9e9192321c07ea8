// The fetcher on WinHTTP, part of Windows: synchronous calls on the
// refresher's own thread, each bounded by WinHTTP's time-outs, and the
// transfer given up between reads once cancelled or past the total time.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tools/rates/fetching/rates_fetcher.h"

namespace rates {

namespace {

constexpr DWORD kReadPieceBytes = 16 * 1024;
constexpr const char* kStopping = "given up: the service stops";

using Deadline = std::chrono::steady_clock::time_point;

// Closes its handle when it goes; moved, the handle goes with it.
class InternetHandle {
  public:
    InternetHandle() = default;
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() { Close(); }
    InternetHandle(InternetHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    InternetHandle& operator=(InternetHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }

    HINTERNET Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    void Close() {
        if (handle_ != nullptr) {
            WinHttpCloseHandle(handle_);
        }
    }

    HINTERNET handle_ = nullptr;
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

FetchResult Failure(std::string problem) {
    FetchResult result;
    result.problem = std::move(problem);
    return result;
}

// An http:// or https:// address taken apart.
struct Address {
    std::wstring host;
    INTERNET_PORT port = 0;
    // With its query; "/" for none.
    std::wstring path;
    bool secure = false;
};

std::optional<Address> AddressOf(std::string_view text) {
    const std::wstring url = Widened(text);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
        return std::nullopt;
    }
    Address address;
    address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    address.port = parts.nPort;
    address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (address.path.empty()) {
        address.path = L"/";
    }
    address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return address;
}

// The handles of one GET; the request's is closed first, the session's last.
struct OpenedRequest {
    InternetHandle session;
    InternetHandle connection;
    InternetHandle request;
};

// WinHTTP follows redirects itself, only to http:// and https://; these
// bound how many and keep it from going down from https to http, and the
// exchange does not go on without them.
bool BoundRedirects(HINTERNET request) {
    DWORD redirectPolicy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    DWORD redirects = kMaxFetchRedirects;
    return WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &redirectPolicy,
                            sizeof redirectPolicy) &&
           WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                            sizeof redirects);
}

// A session with the fetch's time-outs, connected to the address's host,
// and its GET opened with the redirects bounded; or why not.
std::variant<OpenedRequest, std::string> OpenRequest(const Address& address,
                                                     const FetchRequest& fetch) {
    OpenedRequest opened;
    opened.session = InternetHandle(OpenSession());
    if (!opened.session) {
        return SystemProblem("WinHttpOpen");
    }
    const int connectMs = static_cast<int>(fetch.connectTime.count());
    const int totalMs = static_cast<int>(fetch.totalTime.count());
    WinHttpSetTimeouts(opened.session.Get(), connectMs, connectMs, totalMs, totalMs);
    opened.connection =
        InternetHandle(WinHttpConnect(opened.session.Get(), address.host.c_str(), address.port, 0));
    if (!opened.connection) {
        return SystemProblem("WinHttpConnect");
    }
    opened.request = InternetHandle(WinHttpOpenRequest(
        opened.connection.Get(), L"GET", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, address.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!opened.request) {
        return SystemProblem("WinHttpOpenRequest");
    }
    if (!BoundRedirects(opened.request.Get())) {
        return SystemProblem("bounding the redirects");
    }
    return opened;
}

// If-None-Match and If-Modified-Since for the validators that fit on a line.
// The validators and the source's own header lines, each only when it fits
// on one line.
void AddHeaders(HINTERNET request, const FetchRequest& fetch) {
    std::wstring headers;
    const FetchValidators& validators = fetch.validators;
    if (!validators.etag.empty() && FitsOnALine(validators.etag)) {
        headers += L"If-None-Match: " + Widened(validators.etag) + L"\r\n";
    }
    if (!validators.lastModified.empty() && FitsOnALine(validators.lastModified)) {
        headers += L"If-Modified-Since: " + Widened(validators.lastModified) + L"\r\n";
    }
    for (const std::string& line : fetch.headers) {
        if (FitsOnALine(line)) {
            headers += Widened(line) + L"\r\n";
        }
    }
    if (!headers.empty()) {
        WinHttpAddRequestHeaders(request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                 WINHTTP_ADDREQ_FLAG_ADD);
    }
}

// Sends the request with its header lines and waits for the reply's head,
// through the redirects; why not, when it does not come.
std::optional<std::string> Send(HINTERNET request, const FetchRequest& fetch,
                                const std::atomic<bool>& cancelled) {
    AddHeaders(request, fetch);
    if (cancelled) {
        return kStopping;
    }
    if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                            0, 0)) {
        return SystemProblem("sending the request");
    }
    if (!WinHttpReceiveResponse(request, nullptr)) {
        return GetLastError() == ERROR_WINHTTP_REDIRECT_FAILED
                   ? "a redirect not followed: more than " + std::to_string(kMaxFetchRedirects) +
                         ", or to an address that is neither http:// nor https://"
                   : SystemProblem("receiving the reply");
    }
    return std::nullopt;
}

std::variant<DWORD, std::string> StatusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD statusBytes = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &statusBytes,
                             WINHTTP_NO_HEADER_INDEX)) {
        return SystemProblem("reading the status");
    }
    return status;
}

// A 200's body, read a piece at a time: given up once cancelled, past the
// deadline or beyond the bound.
FetchResult ReadBody(HINTERNET request, const FetchRequest& fetch,
                     const std::atomic<bool>& cancelled, Deadline deadline) {
    std::string body;
    std::vector<char> piece(kReadPieceBytes);
    while (true) {
        if (cancelled) {
            return Failure(kStopping);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            const int totalMs = static_cast<int>(fetch.totalTime.count());
            return Failure("took longer than " + std::to_string(totalMs / 1000) + " s");
        }
        DWORD read = 0;
        if (!WinHttpReadData(request, piece.data(), kReadPieceBytes, &read)) {
            return Failure(SystemProblem("reading the file"));
        }
        if (read == 0) {
            break;
        }
        if (body.size() + read > fetch.maxBytes) {
            return Failure("larger than " + std::to_string(fetch.maxBytes) + " bytes");
        }
        body.append(piece.data(), read);
    }
    FetchResult result;
    result.outcome = FetchOutcome::Fetched;
    result.body = std::move(body);
    return result;
}

// The reply whose head is in: 304, a 200's body with its validators, or why
// neither.
FetchResult ReadReply(HINTERNET request, const FetchRequest& fetch,
                      const std::atomic<bool>& cancelled, Deadline deadline) {
    const std::variant<DWORD, std::string> status = StatusOf(request);
    if (const std::string* problem = std::get_if<std::string>(&status)) {
        return Failure(*problem);
    }
    if (std::get<DWORD>(status) == 304) {
        FetchResult result;
        result.outcome = FetchOutcome::NotModified;
        return result;
    }
    if (std::get<DWORD>(status) != 200) {
        return Failure("HTTP status " + std::to_string(std::get<DWORD>(status)));
    }
    FetchResult result = ReadBody(request, fetch, cancelled, deadline);
    if (result.outcome == FetchOutcome::Fetched) {
        result.validators.etag = HeaderValue(request, WINHTTP_QUERY_ETAG);
        result.validators.lastModified = HeaderValue(request, WINHTTP_QUERY_LAST_MODIFIED);
    }
    return result;
}

class WinHttpFetcher : public RatesFetcher {
  public:
    FetchResult Fetch(const FetchRequest& fetch, const std::atomic<bool>& cancelled) override {
        const Deadline deadline = std::chrono::steady_clock::now() + fetch.totalTime;
        const std::optional<Address> address = AddressOf(fetch.url);
        if (!address) {
            return Failure("not an http:// or https:// address");
        }
        std::variant<OpenedRequest, std::string> opened = OpenRequest(*address, fetch);
        if (const std::string* problem = std::get_if<std::string>(&opened)) {
            return Failure(*problem);
        }
        const HINTERNET request = std::get<OpenedRequest>(opened).request.Get();
        if (const std::optional<std::string> problem = Send(request, fetch, cancelled)) {
            return Failure(*problem);
        }
        return ReadReply(request, fetch, cancelled, deadline);
    }
};

}  // namespace

std::unique_ptr<RatesFetcher> MakeRatesFetcher() {
    return std::make_unique<WinHttpFetcher>();
}

}  // namespace rates

#include "tests/rates/support/rates_source.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

namespace rates::testing_support {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr auto kAwaitable = net::as_tuple(net::use_awaitable);

// The value of a header line named `name` (as sent, one letter case) in `head`.
std::string HeaderValue(const std::string& head, const std::string& name) {
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = at + name.size() + 4;
    return head.substr(begin, head.find("\r\n", begin) - begin);
}

}  // namespace

struct RatesSource::Server {
    net::io_context io;
    tcp::acceptor acceptor{io, {net::ip::make_address("127.0.0.1"), 0}};
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable requested;
    struct Offered {
        std::string file;
        SourceManner manner = SourceManner::Whole;
        int version = 0;
    };
    Offered offered;
    std::map<std::string, Offered, std::less<>> offeredAt;
    int versions = 0;
    std::vector<std::string> conditions;
    std::vector<std::string> targets;

    net::awaitable<void> Accept() {
        while (true) {
            auto [error, socket] = co_await acceptor.async_accept(kAwaitable);
            if (error) {
                co_return;
            }
            net::co_spawn(io, Answer(std::move(socket)), net::detached);
        }
    }

    net::awaitable<void> Answer(tcp::socket socket) {
        std::string head;
        auto [error, size] = co_await net::async_read_until(socket, net::dynamic_buffer(head),
                                                            "\r\n\r\n", kAwaitable);
        if (error) {
            co_return;
        }
        std::string reply;
        SourceManner now = SourceManner::Whole;
        {
            const std::lock_guard lock(mutex);
            const std::size_t targetAt = head.find(' ') + 1;
            const std::string target = head.substr(targetAt, head.find(' ', targetAt) - targetAt);
            const auto at = offeredAt.find(target);
            const Offered& answer = at != offeredAt.end() ? at->second : offered;
            const std::string& file = answer.file;
            const SourceManner manner = answer.manner;
            const std::string etag = "\"v" + std::to_string(answer.version) + "\"";
            const std::string condition = HeaderValue(head, "If-None-Match");
            conditions.push_back(condition);
            targets.push_back(target);
            now = manner;
            if (manner == SourceManner::Missing) {
                reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            } else if (condition == etag && manner == SourceManner::Whole) {
                reply =
                    "HTTP/1.1 304 Not Modified\r\nETag: " + etag + "\r\nConnection: close\r\n\r\n";
            } else {
                const std::string sent =
                    manner == SourceManner::CutShort ? file.substr(0, file.size() / 2) : file;
                reply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nETag: " + etag +
                        "\r\nContent-Length: " + std::to_string(file.size()) +
                        "\r\nConnection: close\r\n\r\n" + sent;
            }
        }
        requested.notify_all();
        if (now == SourceManner::Silent) {
            // Holds the connection open until the source ends.
            net::steady_timer wait(io, std::chrono::hours(1));
            co_await wait.async_wait(kAwaitable);
            co_return;
        }
        co_await net::async_write(socket, net::buffer(reply), kAwaitable);
        boost::system::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_send, ignored);
        // Waits for the client to close, so that it reads all before the end.
        char byte = 0;
        co_await socket.async_read_some(net::buffer(&byte, 1), kAwaitable);
    }
};

RatesSource::RatesSource() : server_(std::make_unique<Server>()) {
    net::co_spawn(server_->io, server_->Accept(), net::detached);
    server_->thread = std::thread([this] { server_->io.run(); });
}

RatesSource::~RatesSource() {
    server_->io.stop();
    server_->thread.join();
}

void RatesSource::Offer(std::string file, SourceManner manner) {
    const std::lock_guard lock(server_->mutex);
    server_->offered = {std::move(file), manner, ++server_->versions};
}

void RatesSource::OfferAt(std::string target, std::string file, SourceManner manner) {
    const std::lock_guard lock(server_->mutex);
    server_->offeredAt[std::move(target)] = {std::move(file), manner, ++server_->versions};
}

std::string RatesSource::Root() const {
    return "http://127.0.0.1:" + std::to_string(server_->acceptor.local_endpoint().port());
}

std::vector<std::string> RatesSource::Targets() const {
    const std::lock_guard lock(server_->mutex);
    return server_->targets;
}

bool RatesSource::WaitForTarget(const std::string& target, std::size_t times) const {
    std::unique_lock lock(server_->mutex);
    return server_->requested.wait_for(lock, std::chrono::seconds(20), [&] {
        return static_cast<std::size_t>(
                   std::count(server_->targets.begin(), server_->targets.end(), target)) >= times;
    });
}

std::string RatesSource::Address() const {
    return Root() + "/eurofxref-daily.xml";
}

std::vector<std::string> RatesSource::WaitForRequests(std::size_t count) const {
    std::unique_lock lock(server_->mutex);
    server_->requested.wait_for(lock, std::chrono::seconds(20),
                                [&] { return server_->conditions.size() >= count; });
    return server_->conditions;
}

std::string UnreachableSource::Address() const {
    return "http://127.0.0.1:" + std::to_string(port_.Port()) + "/eurofxref-daily.xml";
}

std::string FixtureText(const std::string& name) {
    std::ifstream file(std::string(VANTELLE_RATES_FIXTURES) + "/" + name, std::ios::binary);
    if (!file) {
        throw std::runtime_error("no fixture " + name);
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

ScratchDirectory::ScratchDirectory() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = std::filesystem::temp_directory_path() /
                ("vantelle-rates-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(path_)) {
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be made");
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace rates::testing_support

// Test support: a rates source on loopback, the stand-in for a source's web
// server. It answers every GET with the file it is given, with an ETag, and
// 304 to a request that names that ETag; or it sends a file cut short, or
// never answers at all, or answers 404. Files offered for one target (path
// and query) go to requests of that target alone, as a scripted peer.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/refusing_port.h"

namespace rates::testing_support {

enum class SourceManner {
    // 200 with the file and its ETag, 304 for If-None-Match of that ETag.
    Whole,
    // A Content-Length of the whole file, half of it, then the end.
    CutShort,
    // Reads the request and waits, answering nothing, until it ends.
    Silent,
    // 404 Not Found.
    Missing,
};

class RatesSource {
  public:
    RatesSource();
    ~RatesSource();
    RatesSource(const RatesSource&) = delete;
    RatesSource& operator=(const RatesSource&) = delete;

    // Thread-safe: what the next requests get; the ETag changes with the file.
    void Offer(std::string file, SourceManner manner = SourceManner::Whole);
    // Thread-safe: what requests of `target` ("/path?query") get, before
    // anything Offer gave.
    void OfferAt(std::string target, std::string file, SourceManner manner = SourceManner::Whole);
    // "http://127.0.0.1:PORT/eurofxref-daily.xml"
    std::string Address() const;
    // "http://127.0.0.1:PORT"
    std::string Root() const;
    // The target of each request so far.
    std::vector<std::string> Targets() const;
    // Whether `times` requests of `target` have come within 20 s.
    bool WaitForTarget(const std::string& target, std::size_t times = 1) const;
    // The If-None-Match of each request so far ("" when it had none), once
    // there are `count` of them or 20 s have passed.
    std::vector<std::string> WaitForRequests(std::size_t count) const;

  private:
    struct Server;
    std::unique_ptr<Server> server_;
};

// A source on loopback that is not there: every connection to its address
// is refused, for as long as this object lives.
class UnreachableSource {
  public:
    // "http://127.0.0.1:PORT/eurofxref-daily.xml"
    std::string Address() const;

  private:
    ::testing_support::RefusingPort port_;
};

// A file of the test fixtures (tests/rates/fixtures), whole.
std::string FixtureText(const std::string& name);

// A directory of its own under the system's temporary one, removed with
// everything in it at the end.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The names of the files in it, sorted.
    std::vector<std::string> FileNames() const;

  private:
    std::filesystem::path path_;
};

}  // namespace rates::testing_support

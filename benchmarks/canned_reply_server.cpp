// A loopback server for whole-process benchmarks: it answers every request
// with one conversion reply of the size given (retData first, then a long
// history of records), with Content-Length and the service's Content-Type.
// It prints "port N" once it listens and ends when its standard input does.
//
//   canned_reply_server BODY_BYTES
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchmarks/canned_server.h"
#include "benchmarks/reply_bodies.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: canned_reply_server BODY_BYTES\n");
        return 2;
    }
    const std::string body = bench::ConversionReplyBody(std::strtoull(argv[1], nullptr, 10));
    bench::CannedServer server(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body);
    std::printf("port %u\n", static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

// The bytes of a file of tests/rates/fixtures, as they are or packed with
// gzip, for the readers' tests.
#pragma once

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

namespace rates::testing_support {

inline std::string FixturePath(const std::string& name) {
    return std::string(VANTELLE_RATES_FIXTURES) + "/" + name;
}

inline std::string FixtureBytes(const std::string& name) {
    std::ifstream file(FixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// `text` as one gzip member.
inline std::string Gzip(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return packed;
}

}  // namespace rates::testing_support

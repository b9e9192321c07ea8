// Reply bodies of a chosen size in the shape the conversion service answers:
// the retData object, then a history of daily records with numbers written
// as the service writes them, Chinese names and an escaped quote here and there.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// UTF-8, at least `size` bytes, at most one record more.
std::string ConversionReplyBody(std::size_t size);

}  // namespace bench

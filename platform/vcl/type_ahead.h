// Type-to-select for lists: the characters typed in quick succession form a
// run, and the first entry that begins with the run is the one to select.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vcl {

class TypeAheadSearch {
  public:
    // A pause longer than this between two characters starts a new run.
    static constexpr std::uint32_t kPauseMilliseconds = 500;

    // Takes one typed character at `timeMs` (a millisecond clock that may
    // wrap): backspace (8) takes back the run's last character, anything else
    // extends the run. Gives the first entry beginning with the run, ignoring
    // the case of ASCII letters, or nothing (no match, or an empty run).
    std::optional<std::size_t> Type(char16_t key, std::uint32_t timeMs,
                                    std::span<const std::u16string> entries);

    const std::u16string& Run() const { return run_; }

  private:
    std::u16string run_;
    std::uint32_t lastTimeMs_ = 0;
};

}  // namespace vcl

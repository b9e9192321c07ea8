// A port on 127.0.0.1 where every connection is refused, for tests of a
// service that is not there. The system picks the port for a socket that is
// bound but never listens: a connection to it is refused, and no other
// socket, of this program or another, gets the port while this object lives.
// A port that was free and is closed again might meanwhile serve another
// test; a fixed one might be taken.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace testing_support {

class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::uint16_t Port() const { return port_; }
    // "127.0.0.1:PORT"
    std::u16string Host() const;

  private:
    struct Holder;
    std::unique_ptr<Holder> holder_;
    std::uint16_t port_ = 0;
};

}  // namespace testing_support

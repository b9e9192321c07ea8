#include "tests/rates/support/child_process.h"

namespace rates::testing_support {

void PrintTo(StopRequest request, std::ostream* out) {
    *out << (request == StopRequest::Interrupt ? "Interrupt" : "Terminate");
}

std::optional<std::string> ChildProcess::NextErrorLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const size_t newline = errorBuffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = errorBuffer_.substr(0, newline);
            errorBuffer_.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadMoreError(left)) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> ChildProcess::WaitForErrorLine(const std::string& text,
                                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        std::optional<std::string> line = NextErrorLine(left);
        if (!line || line->find(text) != std::string::npos) {
            return line;
        }
    }
}

}  // namespace rates::testing_support

#include "tools/rates/book/source_health.h"

#include <utility>

namespace rates {

void SourceHealth::Failed(RatesSource source, std::string why) {
    const std::lock_guard lock(mutex_);
    failures_[IndexOf(source)] = std::move(why);
}

void SourceHealth::Succeeded(RatesSource source) {
    const std::lock_guard lock(mutex_);
    failures_[IndexOf(source)].clear();
}

std::string SourceHealth::LastFailure(RatesSource source) const {
    const std::lock_guard lock(mutex_);
    return failures_[IndexOf(source)];
}

void SourceHealth::SetUnsaved(RatesSource source, std::vector<std::string> unsaved) {
    const std::lock_guard lock(mutex_);
    unsaved_[IndexOf(source)] = std::move(unsaved);
}

std::vector<std::string> SourceHealth::Unsaved(RatesSource source) const {
    const std::lock_guard lock(mutex_);
    return unsaved_[IndexOf(source)];
}

void SourceHealth::SetFollowed(std::string directory) {
    const std::lock_guard lock(mutex_);
    followed_ = std::move(directory);
}

std::string SourceHealth::Followed() const {
    const std::lock_guard lock(mutex_);
    return followed_;
}

}  // namespace rates

#include "tools/rates/book/source_health.h"

#include <utility>

namespace rates {

namespace {

// The place of `source` in `places`, made when it is not there yet.
template <typename Value>
Value& PlaceOf(std::vector<Value>& places, RatesSource source) {
    if (places.size() <= source.index) {
        places.resize(source.index + 1);
    }
    return places[source.index];
}

template <typename Value>
Value ValueAt(const std::vector<Value>& places, RatesSource source) {
    return source.index < places.size() ? places[source.index] : Value{};
}

}  // namespace

void SourceHealth::Failed(RatesSource source, std::string why) {
    const std::lock_guard lock(mutex_);
    PlaceOf(failures_, source) = std::move(why);
}

void SourceHealth::Succeeded(RatesSource source) {
    const std::lock_guard lock(mutex_);
    PlaceOf(failures_, source).clear();
}

std::string SourceHealth::LastFailure(RatesSource source) const {
    const std::lock_guard lock(mutex_);
    return ValueAt(failures_, source);
}

void SourceHealth::Refused(RatesSource source, RefusedRate refused) {
    const std::lock_guard lock(mutex_);
    PlaceOf(refusals_, source) = std::move(refused);
}

std::optional<RefusedRate> SourceHealth::LastRefusal(RatesSource source) const {
    const std::lock_guard lock(mutex_);
    return ValueAt(refusals_, source);
}

void SourceHealth::SetUnsaved(RatesSource source, std::vector<std::string> unsaved) {
    const std::lock_guard lock(mutex_);
    PlaceOf(unsaved_, source) = std::move(unsaved);
}

std::vector<std::string> SourceHealth::Unsaved(RatesSource source) const {
    const std::lock_guard lock(mutex_);
    return ValueAt(unsaved_, source);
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

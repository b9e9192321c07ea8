// One source's fetching: its daily file by its publication schedule (or
// every refresh interval), and the pieces of history it lacks one after
// another in between, each with a backoff of its own, so that a failing
// fill never holds up the daily file.
#include <algorithm>
#include <deque>
#include <exception>
#include <optional>

#include "tools/rates/fetching/backoff.h"
#include "tools/rates/fetching/cross_check.h"
#include "tools/rates/fetching/fetched_rates_check.h"
#include "tools/rates/fetching/history_fill.h"
#include "tools/rates/fetching/judged_rates.h"
#include "tools/rates/fetching/keeper_core.h"
#include "tools/rates/fetching/left_out_record.h"
#include "tools/rates/fetching/publication_schedule.h"
#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/fetching/unsaved_files.h"

namespace rates {

namespace {

using Clock = std::chrono::steady_clock;

std::string Seconds(std::chrono::milliseconds time) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(time).count();
    return std::to_string(std::max<long long>(whole, 1)) + " s";
}

// Whether `fetched` brings nothing that `held` lacks: the same newest day
// with the same rates, and nothing newer.
bool BringsNothingNew(const RateHistory& fetched, const RateHistory* held) {
    return held != nullptr && !held->Empty() && fetched.NewestDate() == held->NewestDate() &&
           fetched.RatesOn(fetched.NewestDate()) == held->RatesOn(held->NewestDate());
}

// The address `settings` give `source`; empty for none.
std::string AddressOf(const KeeperSettings& settings, RatesSource source) {
    return source.index < settings.addresses.size() ? settings.addresses[source.index] : "";
}

// The publication facts `settings` give `source`; none for looking at it
// every refresh interval.
std::optional<PublicationFacts> PublicationOf(const KeeperSettings& settings, RatesSource source) {
    return source.index < settings.publications.size() ? settings.publications[source.index]
                                                       : std::nullopt;
}

class SourceKeeper {
  public:
    SourceKeeper(RatesSource source, const std::shared_ptr<RatesKeeper::Shared>& shared,
                 const std::shared_ptr<RatesFetcher>& fetcher)
        : source_(source),
          shared_(*shared),
          adapter_((*shared->settings.registry)[source]),
          fetcher_(*fetcher),
          address_(AddressOf(shared->settings, source)),
          publication_(PublicationOf(shared->settings, source)),
          daily_(shared->settings.interval),
          fill_(shared->settings.interval),
          unsaved_(std::min<std::chrono::milliseconds>(shared->settings.interval, kMaxSaveRetry)) {}

    void Run() {
        std::unique_lock lock(shared_.mutex);
        LoadSaved();
        std::optional<Clock::time_point> fillDue;
        while (!shared_.stopping) {
            Clock::time_point due = fillDue ? std::min(DailyDue(), *fillDue) : DailyDue();
            if (const std::optional<Clock::time_point> saveDue = unsaved_.Due()) {
                due = std::min(due, *saveDue);
            }
            due = std::min(due, Clock::now() + shared_.settings.clockRecheck);
            if (shared_.wake.wait_until(lock, due, [this] { return shared_.stopping; })) {
                break;
            }
            if (unsaved_.Due() && Clock::now() >= *unsaved_.Due()) {
                SaveUnsaved();
            } else if (DailyIsDue()) {
                const bool taken = FetchDaily(lock);
                if (shared_.stopping) {
                    break;
                }
                PlanDaily(taken);
                if (taken) {
                    PlanFill();
                    if (!pieces_.empty() && !fillDue) {
                        fillDue = Clock::now();
                    }
                }
            } else if (fillDue && Clock::now() >= *fillDue) {
                const bool taken = FetchPiece(lock);
                if (shared_.stopping) {
                    break;
                }
                if (taken) {
                    pieces_.pop_front();
                    fill_.Reset();
                    fillDue = pieces_.empty() ? std::nullopt
                                              : std::optional<Clock::time_point>(Clock::now());
                } else {
                    // Asked again after the others, so that a piece that
                    // keeps failing holds up none of them.
                    pieces_.push_back(pieces_.front());
                    pieces_.pop_front();
                    fillDue = Clock::now() + fill_.Take();
                }
            }
        }
    }

  private:
    // The saved files' days, and the validators of the newest when they are
    // of this source's newest day.
    void LoadSaved() {
        if (!shared_.settings.dataDirectory) {
            return;
        }
        covered_ = SavedFilesOf(*shared_.settings.dataDirectory, adapter_);
        if (const std::optional<SavedValidators> saved =
                LoadValidators(*shared_.settings.dataDirectory, adapter_)) {
            validators_ = *saved;
        }
    }

    // This source's rates as it quotes them, taken so far.
    const RateHistory* OwnQuoted() const { return shared_.quoted[source_].get(); }

    FetchRequest RequestOf(std::string url) const {
        FetchRequest request;
        request.url = std::move(url);
        request.headers = adapter_.RequestHeaders();
        return request;
    }

    std::string NewestOwnDay() const {
        const RateHistory* held = OwnQuoted();
        return held == nullptr ? std::string() : held->NewestDate();
    }

    // Whether the daily file is due: by the steady clock every refresh
    // interval, or by `clock` when the source has publication facts.
    bool DailyIsDue() const {
        return dailyDueByClock_ ? shared_.settings.clock() >= *dailyDueByClock_
                                : Clock::now() >= dailyDue_;
    }

    // When the daily file is due by the steady clock, which the waits go by.
    Clock::time_point DailyDue() const {
        if (!dailyDueByClock_) {
            return dailyDue_;
        }
        return Clock::now() + std::chrono::duration_cast<Clock::duration>(*dailyDueByClock_ -
                                                                          shared_.settings.clock());
    }

    // Plans the next look at the daily file after one that `taken` tells of:
    // after a failure the backoff's wait, but never later than the
    // publication facts would have it.
    void PlanDaily(bool taken) {
        if (taken) {
            daily_.Reset();
        }
        if (!publication_) {
            dailyDue_ = Clock::now() + (taken ? shared_.settings.interval : daily_.Take());
            return;
        }
        const std::optional<std::chrono::milliseconds> retry =
            taken ? std::nullopt : std::optional<std::chrono::milliseconds>(daily_.Take());
        dailyDueByClock_ = NextLook(*publication_, shared_.settings.clock(), NewestOwnDay(), retry);
    }

    // The wait before the next try after the daily file failed now.
    std::chrono::milliseconds DailyRetry() const {
        if (!publication_) {
            return daily_.Next();
        }
        const std::chrono::system_clock::time_point now = shared_.settings.clock();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            NextLook(*publication_, now, NewestOwnDay(), daily_.Next()) - now);
    }

    // One exchange, with the lock let go meanwhile.
    FetchResult Fetch(std::unique_lock<std::mutex>& lock, const FetchRequest& request) {
        lock.unlock();
        FetchResult result;
        try {
            result = fetcher_.Fetch(request, shared_.cancelled);
        } catch (const std::exception& error) {
            result.problem = error.what();
        }
        lock.lock();
        return result;
    }

    void Failed(const std::string& url, const std::string& why, std::chrono::milliseconds next) {
        shared_.log("cannot fetch " + url + ": " + why + "; next try in " + Seconds(next));
        if (shared_.settings.health) {
            shared_.settings.health->Failed(source_, "cannot fetch " + url + ": " + why);
        }
    }

    bool Refuse(const std::string& url, const std::string& why) {
        const std::shared_ptr<const ServedRates> served = shared_.current();
        shared_.log("refused " + url + ": " + why + "; still serving " + served->NewestDate());
        if (shared_.settings.health) {
            shared_.settings.health->Failed(source_, "refused " + url + ": " + why);
        }
        return false;
    }

    void Succeeded() {
        if (shared_.settings.health) {
            shared_.settings.health->Succeeded(source_);
        }
    }

    bool FetchDaily(std::unique_lock<std::mutex>& lock) {
        FetchRequest request =
            RequestOf(adapter_.DailyAddress(address_, DateOf(shared_.settings.clock())));
        const RateHistory* held = OwnQuoted();
        if (held != nullptr && !held->Empty() && validators_.source == request.url &&
            validators_.date == held->NewestDate()) {
            request.validators = validators_.validators;
        }
        const FetchResult result = Fetch(lock, request);
        if (shared_.stopping) {
            return false;
        }
        switch (result.outcome) {
            case FetchOutcome::NotModified:
                Succeeded();
                return true;
            case FetchOutcome::Fetched:
                return TakeDaily(result, request.url);
            case FetchOutcome::Failed:
                Failed(request.url, result.problem, DailyRetry());
                return false;
        }
        return false;
    }

    bool TakeDaily(const FetchResult& result, const std::string& url) {
        RateHistory fetched;
        try {
            adapter_.ReadBytes(result.body, "the file", fetched);
        } catch (const std::exception& error) {
            return Refuse(url, error.what());
        }
        if (const std::optional<std::string> refusal =
                UnpublishedDayOf(fetched, adapter_.Facts(), DateOf(shared_.settings.clock()))) {
            return Refuse(url, *refusal);
        }
        const RateHistory* held = OwnQuoted();
        if (const std::optional<std::string> refusal = RefusalOf(fetched, held)) {
            return Refuse(url, *refusal);
        }
        const std::string day = fetched.NewestDate();
        if (BringsNothingNew(fetched, held)) {
            KeepValidators(url, day, result.validators);
            Succeeded();
            return true;
        }
        const SavedValidators validators{url, day, result.validators};
        UnsavedFile file{day, DailySave(result.body, validators), {{}, {}, day, day, false}};
        if (!JudgeSaveAndPublish(fetched, url, file)) {
            return false;
        }
        // Asked with them while unsaved too: its bytes are kept for the save.
        // Also with rates left out: the record keeps them out of the saved
        // file, and a corrected file comes with other validators.
        validators_ = validators;
        Settle(file);
        return true;
    }

    // Saves a daily file of `bytes` and then its validators.
    std::function<void()> DailySave(const std::string& bytes, const SavedValidators& validators) {
        return [this, bytes = std::make_shared<const std::string>(bytes), validators] {
            if (shared_.settings.dataDirectory) {
                SaveRatesFile(*shared_.settings.dataDirectory, *bytes, validators.date, adapter_);
                SaveValidators(*shared_.settings.dataDirectory, validators, adapter_);
            }
        };
    }

    std::function<void()> PieceSave(const std::string& bytes, const HistoryPiece& piece) {
        return [this, bytes = std::make_shared<const std::string>(bytes), piece] {
            if (shared_.settings.dataDirectory) {
                SavePieceFile(*shared_.settings.dataDirectory, *bytes, adapter_, piece.series,
                              piece.from, piece.to);
            }
        };
    }

    bool FetchPiece(std::unique_lock<std::mutex>& lock) {
        const HistoryPiece piece = pieces_.front();
        const FetchRequest request =
            RequestOf(adapter_.PieceAddress(address_, piece.series, piece.from, piece.to));
        const FetchResult result = Fetch(lock, request);
        if (shared_.stopping) {
            return false;
        }
        if (result.outcome != FetchOutcome::Fetched) {
            Failed(request.url,
                   result.outcome == FetchOutcome::NotModified ? "304 without a condition"
                                                               : result.problem,
                   fill_.Next());
            return false;
        }
        RateHistory fetched;
        try {
            adapter_.ReadBytes(result.body, "the file", fetched);
        } catch (const std::exception& error) {
            return Refuse(request.url, error.what());
        }
        if (const std::optional<std::string> refusal =
                PieceRefusalOf(fetched, piece.from, piece.to)) {
            return Refuse(request.url, *refusal);
        }
        const std::string what =
            (piece.series.empty() ? "" : piece.series + " ") + piece.from + " to " + piece.to;
        UnsavedFile file{
            what, PieceSave(result.body, piece), {{}, piece.series, piece.from, piece.to, true}};
        if (fetched.Empty()) {
            // Days without a rate of this series: kept, so that they are not
            // asked for again.
            saved_ = Save(file.save, what);
        } else if (!JudgeSaveAndPublish(fetched, request.url, file)) {
            return false;
        }
        // Taken either way: one not saved is saved again from its bytes.
        Settle(file);
        return true;
    }

    // After `file` was taken: its days covered when the save went well,
    // else it is kept to be saved again.
    void Settle(const UnsavedFile& file) {
        if (saved_) {
            covered_.push_back(file.covers);
            return;
        }
        unsaved_.Keep(file);
        ReportUnsaved();
    }

    // Saves again each file that could not be saved.
    void SaveUnsaved() {
        unsaved_.Try([this](const UnsavedFile& file) {
            if (!Save(file.save, file.what)) {
                return false;
            }
            shared_.log("saved the " + std::string(adapter_.Facts().name) + " rates of " +
                        file.what + " after all");
            covered_.push_back(file.covers);
            return true;
        });
        ReportUnsaved();
    }

    void ReportUnsaved() {
        if (shared_.settings.health) {
            shared_.settings.health->SetUnsaved(source_, unsaved_.Names());
        }
    }

    // Saves with `save`; false, with a line, when it cannot.
    bool Save(const std::function<void()>& save, const std::string& what) {
        try {
            save();
            return true;
        } catch (const std::exception& error) {
            shared_.log("cannot save the " + std::string(adapter_.Facts().name) + " rates of " +
                        what + ": " + error.what());
            return false;
        }
    }

    // Checks the days of `fetched` against the other sources' and this
    // source's own, merges what passes into this source's rates, saves
    // `file` (after the record of what was left out, which its save then
    // writes first each time) and serves the result; false when nothing of
    // it could be taken. Called with the lock held.
    bool JudgeSaveAndPublish(const RateHistory& fetched, const std::string& url,
                             UnsavedFile& file) {
        const std::shared_ptr<const ServedRates> served = shared_.current();
        try {
            const RateHistory* held = OwnQuoted();
            SourceHistories sources = served->Sources();
            JudgedRates taken = JudgeFetched(source_, fetched, held, sources, shared_.quoted);
            const LeftOutRate* ownLeftOut = nullptr;
            for (const LeftOutRate& rate : taken.leftOut) {
                shared_.log("left out " + rate.Describe() + " from " + url);
                if (rate.source == source_ && ownLeftOut == nullptr) {
                    ownLeftOut = &rate;
                }
            }
            if (ownLeftOut != nullptr && AddsNothing(taken.kept, held)) {
                // The file is refused whole: what it would take out of the
                // other sources stays theirs.
                TellRefusals(taken.leftOut, source_);
                return Refuse(url, ownLeftOut->Describe());
            }
            for (std::size_t index = 0; index < sources.Count(); ++index) {
                const RatesSource other{index};
                if (taken.othersQuoted[other] != nullptr) {
                    shared_.quoted[other] = taken.othersQuoted[other];
                    sources[other] = taken.othersPerEuro[other];
                }
            }
            sources[source_] = taken.perEuro->Empty() ? nullptr : taken.perEuro;
            auto fresh = std::make_shared<const ServedRates>(
                std::move(sources), shared_.settings.date, url, shared_.settings.health);
            // A file that cannot be saved is served all the same. One with
            // rates left out is saved whole after the record of them, which
            // keeps them out when the file is read again.
            file.save = RecordingFirst(RecordedOf(taken.takenOut), std::move(file.save));
            saved_ = Save(file.save, fetched.NewestDate());
            shared_.quoted[source_] = std::move(taken.merged);
            shared_.publish(fresh);
            shared_.log(fresh->Summary());
            TellRefusals(taken.leftOut, std::nullopt);
            if (ownLeftOut == nullptr) {
                Succeeded();
            } else if (shared_.settings.health) {
                shared_.settings.health->Failed(source_, "left out " + ownLeftOut->Describe());
            }
            return true;
        } catch (const std::exception& error) {
            return Refuse(url, error.what());
        }
    }

    // `rates` as the record names them.
    std::vector<RecordedRate> RecordedOf(const std::vector<TakenOutRate>& rates) const {
        std::vector<RecordedRate> recorded;
        for (const TakenOutRate& rate : rates) {
            recorded.push_back({(*shared_.settings.registry)[rate.source].SavedPrefix(), rate.day,
                                rate.currency, rate.quoted, rate.wholeDay ? 1u : 0u});
        }
        return recorded;
    }

    // `save`, after `leftOut` is in the record of the data directory; the
    // file is not saved when the record cannot be.
    std::function<void()> RecordingFirst(std::vector<RecordedRate> leftOut,
                                         std::function<void()> save) const {
        if (leftOut.empty() || !shared_.settings.dataDirectory) {
            return save;
        }
        return [directory = *shared_.settings.dataDirectory, leftOut = std::move(leftOut),
                save = std::move(save)] {
            RecordLeftOut(directory, leftOut);
            save();
        };
    }

    // Tells the health of each source its last rate left out, of `only` or of any.
    void TellRefusals(const std::vector<LeftOutRate>& leftOut,
                      std::optional<RatesSource> only) const {
        if (!shared_.settings.health) {
            return;
        }
        for (const LeftOutRate& rate : leftOut) {
            if (!only || rate.source == *only) {
                shared_.settings.health->Refused(rate.source, rate.Refusal());
            }
        }
    }

    void KeepValidators(const std::string& url, const std::string& day,
                        const FetchValidators& validators) {
        validators_ = {url, day, validators};
        if (!shared_.settings.dataDirectory || validators.Empty()) {
            return;
        }
        try {
            SaveValidators(*shared_.settings.dataDirectory, validators_, adapter_);
        } catch (const std::exception& error) {
            shared_.log("cannot save the validators of " + url + ": " + error.what());
        }
    }

    void PlanFill() {
        const RateHistory* held = OwnQuoted();
        if (!pieces_.empty() || held == nullptr || held->Empty()) {
            return;
        }
        const std::string from = shared_.settings.historyFrom.empty()
                                     ? std::string(adapter_.Facts().firstDay)
                                     : shared_.settings.historyFrom;
        // A piece kept unsaved is in memory: saved again, never asked again.
        std::vector<SavedFile> covered = covered_;
        for (SavedFile& kept : unsaved_.Covers()) {
            covered.push_back(std::move(kept));
        }
        for (HistoryPiece& piece : LackingPieces(adapter_.HistorySeries(), covered, from,
                                                 held->NewestDate(), adapter_.MaxPieceDays())) {
            pieces_.push_back(std::move(piece));
        }
    }

    RatesSource source_;
    RatesKeeper::Shared& shared_;
    const RatesSourceAdapter& adapter_;
    RatesFetcher& fetcher_;
    const std::string address_;
    // Looked at by these when given, else every refresh interval.
    const std::optional<PublicationFacts> publication_;
    // When the daily file is due: the first look at once, the later ones
    // by the steady clock, or by `clock` with publication facts.
    Clock::time_point dailyDue_ = Clock::now();
    std::optional<std::chrono::system_clock::time_point> dailyDueByClock_;
    Backoff daily_;
    Backoff fill_;
    SavedValidators validators_;
    // Whether the last file taken was saved.
    bool saved_ = false;
    // The days of the files saved in the data directory.
    std::vector<SavedFile> covered_;
    UnsavedFiles unsaved_;
    std::deque<HistoryPiece> pieces_;
};

}  // namespace

void KeepSource(RatesSource source, const std::shared_ptr<RatesKeeper::Shared>& shared,
                const std::shared_ptr<RatesFetcher>& fetcher) {
    SourceKeeper(source, shared, fetcher).Run();
}

}  // namespace rates

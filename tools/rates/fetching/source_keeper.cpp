// One source's fetching: its daily file on the refresh schedule, and the
// pieces of history it lacks one after another in between, each with a
// backoff of its own, so that a failing fill never holds up the daily file.
#include <algorithm>
#include <deque>
#include <exception>

#include "tools/rates/fetching/backoff.h"
#include "tools/rates/fetching/cross_check.h"
#include "tools/rates/fetching/fetched_rates_check.h"
#include "tools/rates/fetching/history_fill.h"
#include "tools/rates/fetching/judged_rates.h"
#include "tools/rates/fetching/keeper_core.h"
#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/fetching/source_requests.h"
#include "tools/rates/fetching/unsaved_files.h"
#include "tools/rates/sources/source_files.h"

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

class SourceKeeper {
  public:
    SourceKeeper(RatesSource source, const std::shared_ptr<RatesKeeper::Core>& core,
                 const std::shared_ptr<RatesFetcher>& fetcher)
        : source_(source),
          core_(*core),
          fetcher_(*fetcher),
          address_(core->settings.addresses[IndexOf(source)]),
          daily_(core->settings.interval),
          fill_(core->settings.interval),
          unsaved_(std::min<std::chrono::milliseconds>(core->settings.interval, kMaxSaveRetry)) {}

    void Run() {
        std::unique_lock lock(core_.mutex);
        LoadSaved();
        Clock::time_point dailyDue = Clock::now();
        std::optional<Clock::time_point> fillDue;
        while (!core_.stopping) {
            Clock::time_point due = fillDue ? std::min(dailyDue, *fillDue) : dailyDue;
            if (const std::optional<Clock::time_point> saveDue = unsaved_.Due()) {
                due = std::min(due, *saveDue);
            }
            if (core_.wake.wait_until(lock, due, [this] { return core_.stopping; })) {
                break;
            }
            if (unsaved_.Due() && Clock::now() >= *unsaved_.Due()) {
                SaveUnsaved();
            } else if (Clock::now() >= dailyDue) {
                const bool taken = FetchDaily(lock);
                if (core_.stopping) {
                    break;
                }
                if (taken) {
                    dailyDue = Clock::now() + core_.settings.interval;
                    daily_.Reset();
                    PlanFill();
                    if (!pieces_.empty() && !fillDue) {
                        fillDue = Clock::now();
                    }
                } else {
                    dailyDue = Clock::now() + daily_.Take();
                }
            } else {
                const bool taken = FetchPiece(lock);
                if (core_.stopping) {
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
        if (!core_.settings.dataDirectory) {
            return;
        }
        covered_ = SavedFilesOf(*core_.settings.dataDirectory, source_);
        if (const std::optional<SavedValidators> saved =
                LoadValidators(*core_.settings.dataDirectory, source_)) {
            validators_ = *saved;
        }
    }

    const RateHistory* Held() const { return core_.quoted[IndexOf(source_)].get(); }

    // One exchange, with the lock let go meanwhile.
    FetchResult Fetch(std::unique_lock<std::mutex>& lock, const FetchRequest& request) {
        lock.unlock();
        FetchResult result;
        try {
            result = fetcher_.Fetch(request, core_.cancelled);
        } catch (const std::exception& error) {
            result.problem = error.what();
        }
        lock.lock();
        return result;
    }

    void Failed(const std::string& url, const std::string& why, std::chrono::milliseconds next) {
        core_.log("cannot fetch " + url + ": " + why + "; next try in " + Seconds(next));
        if (core_.settings.health) {
            core_.settings.health->Failed(source_, "cannot fetch " + url + ": " + why);
        }
    }

    bool Refuse(const std::string& url, const std::string& why) {
        const std::shared_ptr<const ServedRates> served = core_.current();
        core_.log("refused " + url + ": " + why + "; still serving " + served->NewestDate());
        if (core_.settings.health) {
            core_.settings.health->Failed(source_, "refused " + url + ": " + why);
        }
        return false;
    }

    void Succeeded() {
        if (core_.settings.health) {
            core_.settings.health->Succeeded(source_);
        }
    }

    bool FetchDaily(std::unique_lock<std::mutex>& lock) {
        FetchRequest request;
        request.url = DailyAddress(source_, address_, DateOf(core_.settings.clock()));
        const RateHistory* held = Held();
        if (held != nullptr && !held->Empty() && validators_.source == request.url &&
            validators_.date == held->NewestDate()) {
            request.validators = validators_.validators;
        }
        const FetchResult result = Fetch(lock, request);
        if (core_.stopping) {
            return false;
        }
        switch (result.outcome) {
            case FetchOutcome::NotModified:
                Succeeded();
                return true;
            case FetchOutcome::Fetched:
                return TakeDaily(result, request.url);
            case FetchOutcome::Failed:
                Failed(request.url, result.problem, daily_.Next());
                return false;
        }
        return false;
    }

    bool TakeDaily(const FetchResult& result, const std::string& url) {
        RateHistory fetched;
        try {
            LoadSourceBytes(source_, result.body, "the file", fetched);
        } catch (const std::exception& error) {
            return Refuse(url, error.what());
        }
        if (const std::optional<std::string> refusal =
                UnpublishedDayOf(fetched, source_, DateOf(core_.settings.clock()))) {
            return Refuse(url, *refusal);
        }
        const RateHistory* held = Held();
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
        const UnsavedFile file{day, DailySave(result.body, validators), {{}, {}, day, day, false}};
        if (!Take(fetched, url, file.save)) {
            return false;
        }
        if (leftOut_) {
            // Asked for again without validators, so that it is judged again.
            validators_ = {};
            return true;
        }
        // Asked with them while unsaved too: its bytes are kept for the save.
        validators_ = validators;
        Settle(file);
        return true;
    }

    // Saves a daily file of `bytes` and then its validators.
    std::function<void()> DailySave(const std::string& bytes, const SavedValidators& validators) {
        return [this, bytes = std::make_shared<const std::string>(bytes), validators] {
            if (core_.settings.dataDirectory) {
                SaveRatesFile(*core_.settings.dataDirectory, *bytes, validators.date, source_);
                SaveValidators(*core_.settings.dataDirectory, validators, source_);
            }
        };
    }

    std::function<void()> PieceSave(const std::string& bytes, const HistoryPiece& piece) {
        return [this, bytes = std::make_shared<const std::string>(bytes), piece] {
            if (core_.settings.dataDirectory) {
                SavePieceFile(*core_.settings.dataDirectory, *bytes, source_, piece.series,
                              piece.from, piece.to);
            }
        };
    }

    bool FetchPiece(std::unique_lock<std::mutex>& lock) {
        const HistoryPiece piece = pieces_.front();
        FetchRequest request;
        request.url = PieceAddress(source_, address_, piece.series, piece.from, piece.to);
        const FetchResult result = Fetch(lock, request);
        if (core_.stopping) {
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
            LoadSourceBytes(source_, result.body, "the file", fetched);
        } catch (const std::exception& error) {
            return Refuse(request.url, error.what());
        }
        if (const std::optional<std::string> refusal =
                PieceRefusalOf(fetched, piece.from, piece.to)) {
            return Refuse(request.url, *refusal);
        }
        const std::string what =
            (piece.series.empty() ? "" : piece.series + " ") + piece.from + " to " + piece.to;
        const UnsavedFile file{
            what, PieceSave(result.body, piece), {{}, piece.series, piece.from, piece.to, true}};
        if (fetched.Empty()) {
            // Days without a rate of this series: kept, so that they are not
            // asked for again.
            leftOut_ = false;
            saved_ = Save(file.save, what);
        } else if (!Take(fetched, request.url, file.save)) {
            return false;
        } else if (leftOut_) {
            // Not covered: asked for again at the next fill, and judged again.
            return true;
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
            core_.log("saved the " + std::string(FactsOf(source_).name) + " rates of " + file.what +
                      " after all");
            covered_.push_back(file.covers);
            return true;
        });
        ReportUnsaved();
    }

    void ReportUnsaved() {
        if (core_.settings.health) {
            core_.settings.health->SetUnsaved(source_, unsaved_.Names());
        }
    }

    // Saves with `save`; false, with a line, when it cannot.
    bool Save(const std::function<void()>& save, const std::string& what) {
        try {
            save();
            return true;
        } catch (const std::exception& error) {
            core_.log("cannot save the " + std::string(FactsOf(source_).name) + " rates of " +
                      what + ": " + error.what());
            return false;
        }
    }

    // Checks the days of `fetched` against the other sources' and this
    // source's own, merges what passes into this source's rates, saves the
    // file when nothing was left out and serves the result; false when
    // nothing of it could be taken. Called with the lock held.
    bool Take(const RateHistory& fetched, const std::string& url,
              const std::function<void()>& save) {
        const std::shared_ptr<const ServedRates> served = core_.current();
        try {
            const RateHistory* held = Held();
            SourceHistories sources = served->Sources();
            JudgedRates taken = JudgeFetched(source_, fetched, held, sources, core_.quoted);
            const LeftOutRate* ownLeftOut = nullptr;
            for (const LeftOutRate& rate : taken.leftOut) {
                core_.log("left out " + rate.Describe() + " from " + url);
                if (rate.source == source_ && ownLeftOut == nullptr) {
                    ownLeftOut = &rate;
                }
            }
            if (ownLeftOut != nullptr && AddsNothing(taken.kept, held)) {
                return Refuse(url, ownLeftOut->Describe());
            }
            for (const RatesSourceFacts& facts : kRatesSourceFacts) {
                if (taken.othersQuoted[IndexOf(facts.source)] != nullptr) {
                    core_.quoted[IndexOf(facts.source)] = taken.othersQuoted[IndexOf(facts.source)];
                    sources[IndexOf(facts.source)] = taken.othersPerEuro[IndexOf(facts.source)];
                }
            }
            sources[IndexOf(source_)] = taken.perEuro->Empty() ? nullptr : taken.perEuro;
            auto fresh = std::make_shared<const ServedRates>(
                std::move(sources), core_.settings.date, url, core_.settings.health);
            // A file that cannot be saved is served all the same. One with
            // rates left out is not saved: read again at the next start, it
            // would bring them back unjudged.
            leftOut_ = ownLeftOut != nullptr;
            saved_ = !leftOut_ && Save(save, fetched.NewestDate());
            core_.quoted[IndexOf(source_)] = std::move(taken.merged);
            core_.publish(fresh);
            core_.log(fresh->Summary());
            if (ownLeftOut == nullptr) {
                Succeeded();
            } else if (core_.settings.health) {
                core_.settings.health->Failed(source_, "left out " + ownLeftOut->Describe());
            }
            return true;
        } catch (const std::exception& error) {
            return Refuse(url, error.what());
        }
    }

    void KeepValidators(const std::string& url, const std::string& day,
                        const FetchValidators& validators) {
        validators_ = {url, day, validators};
        if (!core_.settings.dataDirectory || validators.Empty()) {
            return;
        }
        try {
            SaveValidators(*core_.settings.dataDirectory, validators_, source_);
        } catch (const std::exception& error) {
            core_.log("cannot save the validators of " + url + ": " + error.what());
        }
    }

    void PlanFill() {
        const RateHistory* held = Held();
        if (!pieces_.empty() || held == nullptr || held->Empty()) {
            return;
        }
        const std::string from = core_.settings.historyFrom.empty()
                                     ? std::string(FactsOf(source_).firstDay)
                                     : core_.settings.historyFrom;
        // A piece kept unsaved is in memory: saved again, never asked again.
        std::vector<SavedFile> covered = covered_;
        for (SavedFile& kept : unsaved_.Covers()) {
            covered.push_back(std::move(kept));
        }
        for (HistoryPiece& piece : LackingPieces(source_, covered, from, held->NewestDate())) {
            pieces_.push_back(std::move(piece));
        }
    }

    RatesSource source_;
    RatesKeeper::Core& core_;
    RatesFetcher& fetcher_;
    const std::string address_;
    Backoff daily_;
    Backoff fill_;
    SavedValidators validators_;
    // Whether the last file taken was saved.
    bool saved_ = false;
    // Whether the last file taken had rates of this source left out: it is
    // then neither saved nor kept to be saved, since read again at the next
    // start it would bring them back unjudged.
    bool leftOut_ = false;
    // The days of the files saved in the data directory.
    std::vector<SavedFile> covered_;
    UnsavedFiles unsaved_;
    std::deque<HistoryPiece> pieces_;
};

}  // namespace

void KeepSource(RatesSource source, const std::shared_ptr<RatesKeeper::Core>& core,
                const std::shared_ptr<RatesFetcher>& fetcher) {
    SourceKeeper(source, core, fetcher).Run();
}

}  // namespace rates

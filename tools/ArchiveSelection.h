// The part of an archive a command shows: --doc, --shift and --last. The
// views are still given every record where they count along (a receipt's
// number in its shift), with their output held back for the others.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Archive.h"

struct ArchiveFilter {
    std::optional<int64_t> document, shift;
    std::optional<int64_t> last;  // the last N of the records the two leave
};

// Between a view that writes as it goes and where it writes to: what the view
// writes of a record that is not shown is dropped, and a shift's heading waits
// for the shift's first record shown.
class OutputGate {
public:
    explicit OutputGate(std::function<void(std::string_view)> out) : out_(std::move(out)) {}
    void Write(std::string_view text);

    enum class Mode { Pass, Hold, Drop };
    // Hold starts holding anew.
    void Set(Mode mode);
    // What was held, written; passing from now on.
    void Release();

private:
    std::function<void(std::string_view)> out_;
    Mode mode_ = Mode::Pass;
    std::string held_;
};

class Selection : public ArchiveVisitor {
public:
    // With a gate, `view` sees every record and its output goes through the
    // gate; without one it sees the records shown alone. `skip`: how many of
    // the records the filter takes go before the first shown (for --last).
    Selection(ArchiveVisitor& view, const ArchiveFilter& filter, OutputGate* gate, int64_t skip = 0)
        : view_(view), filter_(filter), gate_(gate), skip_(skip) {}

    void ShiftBegins(const Shift& shift) override;
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    void ShiftEnds(const Shift& shift) override;

    // Nothing shown until Show: what tape --follow --new reads first.
    void Hide() { hidden_ = true; }
    void Show() { hidden_ = false; }

    // Of the records the filter takes (shown or skipped).
    int64_t Taken() const { return taken_; }

private:
    bool Takes(const ArchiveRecord& record) const;

    ArchiveVisitor& view_;
    ArchiveFilter filter_;
    OutputGate* gate_;
    int64_t skip_;
    int64_t taken_ = 0;
    bool hidden_ = false;
    bool shiftShown_ = false;
};

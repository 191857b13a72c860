// The "Resource List" window's logic: rows, availability texts, the row-click button table and buttons.
#include "resources/resource_list.h"

#include <algorithm>
#include <cctype>

#include "base/common.h"
#include "base/formats.h"
#include "resources/state.h"

namespace torvex {

namespace {

bool GroundKindRequested(const std::string& kind) { return kind == "Equipment" || kind == "Crew"; }

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The checks run in a fixed order, so a resource that is both "Callup" and "Deployed" shows
// "Callup". Only Status and Activity are trimmed; "Fatality" must match exactly. Worked example:
// SimTime 12.4 rounds to 12, so BusyUntil 20 shows the clock time of minute 20, and BusyUntil 12
// shows "Now".
std::string AvailabilityText(const ResourcesState& sim, const Resource& r) {
    if (Trim(r.Status) == "Callup") return "Callup";
    if (Trim(r.Activity) == "Deployed") return "Deployed";
    if (r.Status == "Fatality" || r.BusyUntil == 32767) return "Injury/Failure";
    if (Round16(sim.run.SimTime) < r.BusyUntil) return TimeText(sim.run.StartTime + r.BusyUntil);
    return "Now";
}

const char* ResourceListWindow::Caption(ListButton b) {
    switch (b) {
        case ListButton::cmdSelect: return "&Select";
        case ListButton::cmdCancel: return "&Close";
        case ListButton::cmdAbort: return "&Abort";
        case ListButton::cmdCallup: return "Call &Up";
        case ListButton::cmdRelease: return "&Release";
        case ListButton::Count: break;
    }
    return "";
}

// buttons_ = {} makes every button enabled and visible again. Select and Close stay that way. Call
// Up and Release wait for a row click, and Abort appears only for Equipment and Crew, where it
// starts disabled.
void ResourceListWindow::Load() {
    selectedName_.clear();
    closeRequested_ = false;
    rows_.clear();
    selected_ = -1;
    buttons_ = {};
    Button(ListButton::cmdAbort).visible = false;
    Button(ListButton::cmdCallup).enabled = false;
    Button(ListButton::cmdRelease).enabled = false;

    const std::string& kind = sim_.roster.RequestedKind;
    columns_ = {ListColumn{Upper(kind), 1000}, ListColumn{"CLASS", 1500}, ListColumn{"AVAILABLE AT", 1000}};
    if (GroundKindRequested(kind)) {
        Button(ListButton::cmdAbort).visible = true;
        Button(ListButton::cmdAbort).enabled = false;
    }

    const RosterState& roster = sim_.roster;
    // Entry 0 of Roster is unused. Capping ResourceCount at size() - 1 keeps the loop inside the
    // vector even when the count and the vector disagree.
    int count = std::min<int>(roster.ResourceCount, static_cast<int>(roster.Roster.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const Resource& r = roster.Roster[i];
        // Kind is stored blank-padded, so it is trimmed before comparing. RequestedKind is
        // compared as it stands.
        if (Trim(r.Kind) != kind || r.Status == "Released") continue;
        rows_.push_back({Trim(r.Name), Trim(r.ClassName), AvailabilityText(sim_, r)});
    }
}

void ResourceListWindow::SetSelectedRow(int row) {
    selected_ = (row >= 0 && row < static_cast<int>(rows_.size())) ? row : -1;
}

// For air kinds, a "Callup" row enables Call Up and any other text enables Release. For ground
// kinds, each text enables at most one button. A clock time, "Injury/Failure" or "Aborted" leaves
// all three disabled.
void ResourceListWindow::RowClicked() {
    if (selected_ < 0) return;
    const std::string& third = rows_[selected_].available;
    bool callup = false, release = false, abort = false;
    if (!GroundKindRequested(sim_.roster.RequestedKind)) {
        callup = third == "Callup";
        release = !callup;
    } else if (third == "Callup") {
        callup = true;
    } else if (third == "Deployed") {
        abort = true;
    } else if (third == "Now") {
        release = true;
    }
    Button(ListButton::cmdCallup).enabled = callup;
    Button(ListButton::cmdRelease).enabled = release;
    Button(ListButton::cmdAbort).enabled = abort;
}

int ResourceListWindow::FindResource(std::string_view name) const {
    const RosterState& roster = sim_.roster;
    std::string wanted = Trim(name);
    int count = std::min<int>(roster.ResourceCount, static_cast<int>(roster.Roster.size()) - 1);
    for (int i = 1; i <= count; ++i)
        if (Trim(roster.Roster[i].Name) == wanted) return i;
    return 0;
}

int ResourceListWindow::FindRow(std::string_view name) const {
    std::string wanted = Trim(name);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (Trim(rows_[i].name) == wanted) return static_cast<int>(i);
    return -1;
}

void ResourceListWindow::SelectClicked() {
    // Only a row whose availability is "Now" is taken. If no row has been taken since Load, the
    // message box shows and the window stays open.
    if (selected_ >= 0 && rows_[selected_].available == "Now") selectedName_ = rows_[selected_].name;
    if (!selectedName_.empty())
        closeRequested_ = true;
    else
        sim_.ui.MessageBox(kMustSelect);
}

// Worked example: SimTime 30 and CallupDelay 15 give BusyUntil 45, and the row shows the clock
// time of minute 45. The row only becomes selectable with "Now" after the list is loaded again.
void ResourceListWindow::CallUpClicked() {
    if (!Usable(ListButton::cmdCallup) || selected_ < 0) return;
    if (int i = FindResource(rows_[selected_].name)) {
        Resource& r = sim_.roster.Roster[i];
        r.Status = "Active";
        r.BusyUntil = Round16(static_cast<double>(sim_.run.SimTime) + r.CallupDelay);
        rows_[selected_].available = TimeText(sim_.run.StartTime + r.BusyUntil);
    }
    Button(ListButton::cmdCallup).enabled = false;
    Button(ListButton::cmdRelease).enabled = false;
}

// The row is removed and the selection cleared even when no roster entry has that name.
void ResourceListWindow::ReleaseClicked() {
    if (!Usable(ListButton::cmdRelease) || selected_ < 0) return;
    if (int i = FindResource(rows_[selected_].name)) {
        Resource& r = sim_.roster.Roster[i];
        r.Status = "Released";
        if (r.LineSlot >= 1 && r.LineSlot <= kLineSlots) {
            sim_.roster.GrndRes[r.LineSlot - 1].visible = false;
            // The slot stays with the resource until the next run start, line and all.
            ShowMarker(sim_, r.LineSlot - 1);
        }
    }
    rows_.erase(rows_.begin() + selected_);
    selected_ = -1;
    Button(ListButton::cmdRelease).enabled = false;
}

// After the row reads "Aborted", a later RowClicked enables nothing for it. The Abort button
// itself stays enabled.
void ResourceListWindow::AbortClicked() {
    if (!Usable(ListButton::cmdAbort) || selected_ < 0) return;
    rows_[selected_].available = "Aborted";
    if (int i = FindResource(rows_[selected_].name)) {
        Resource& r = sim_.roster.Roster[i];
        r.Status = "Active";
        r.Activity = "Available";
    }
    Button(ListButton::cmdRelease).enabled = false;
}

// If the chosen name is no longer in the roster, FindResource returns 0 and SelectedResource
// becomes 0.
void ResourceListWindow::Closing() {
    if (!selectedName_.empty()) sim_.roster.SelectedResource = FindResource(selectedName_);
}

}  // namespace torvex

/*
 * Records one batch of section and item updates in sorted sets and works out where each old
 * position lands once the batch is applied. Sections are mapped first; an item is then mapped
 * within its section, both by the same arithmetic: take off the deletes before it, then step over
 * the inserts. The consistency check uses that mapping to compare row counts before and after.
 * Deletes and reloads are looked up by old positions, inserts by new ones, and mixing the two
 * gives wrong rows.
 */
#include "platform/ui/IndexPath.h"

#include <algorithm>
#include <climits>

namespace ui {

std::string toString(const IndexPath& p) {
    return "<IndexPath> {length = 2, path = " + std::to_string(p.section) + " - " + std::to_string(p.row) + "}";
}

// Calls add up until clear(), in whatever order they come. The sets count a position named twice
// once, which the size arithmetic in isConsistent relies on.
void IndexPathUpdates::deleteSections(const IndexSet& s) { deletedSections_.insert(s.begin(), s.end()); }
void IndexPathUpdates::insertSections(const IndexSet& s) { insertedSections_.insert(s.begin(), s.end()); }
void IndexPathUpdates::reloadSections(const IndexSet& s) { reloadedSections_.insert(s.begin(), s.end()); }
void IndexPathUpdates::deleteItems(const std::vector<IndexPath>& p) { deletedItems_.insert(p.begin(), p.end()); }
void IndexPathUpdates::insertItems(const std::vector<IndexPath>& p) { insertedItems_.insert(p.begin(), p.end()); }
void IndexPathUpdates::reloadItems(const std::vector<IndexPath>& p) { reloadedItems_.insert(p.begin(), p.end()); }

bool IndexPathUpdates::empty() const {
    return deletedSections_.empty() && insertedSections_.empty() && reloadedSections_.empty() &&
           deletedItems_.empty() && insertedItems_.empty() && reloadedItems_.empty();
}

namespace {

// Position after deleting `deleted` and then inserting `inserted` (both sorted) of the element
// at `index`; none when it was deleted.
std::optional<long> shifted(long index, long deletedBefore, bool deleted, const std::vector<long>& inserted) {
    if (deleted) return std::nullopt;
    long n = index - deletedBefore;
    // The inserts must come in ascending order, since each one stepped over raises n for the next
    // comparison. Index 3 with row 1 deleted and rows 0 and 2 inserted: n starts at 2, insert 0
    // makes it 3, insert 2 makes it 4.
    for (long i : inserted)
        if (i <= n) ++n;
    return n;
}

std::vector<long> rowsIn(const std::set<IndexPath>& paths, long section) {
    std::vector<long> rows;
    // LONG_MIN sorts before every real row, so the search lands on the section's first path. The
    // set's order leaves the rows ascending, as shifted and the binary searches need.
    for (auto it = paths.lower_bound({section, LONG_MIN}); it != paths.end() && it->section == section; ++it)
        rows.push_back(it->row);
    return rows;
}

}  // namespace

std::optional<long> IndexPathUpdates::newSection(long oldSection) const {
    // lower_bound leaves out oldSection itself, so this counts just the deleted sections before
    // it.
    long before = static_cast<long>(std::distance(deletedSections_.begin(), deletedSections_.lower_bound(oldSection)));
    std::vector<long> inserted(insertedSections_.begin(), insertedSections_.end());
    return shifted(oldSection, before, deletedSections_.count(oldSection) > 0, inserted);
}

std::optional<IndexPath> IndexPathUpdates::newIndexPath(const IndexPath& old) const {
    if (reloadedSections_.count(old.section) || reloadedItems_.count(old)) return std::nullopt;
    auto section = newSection(old.section);
    if (!section) return std::nullopt;
    std::vector<long> deleted = rowsIn(deletedItems_, old.section);
    long before = static_cast<long>(std::lower_bound(deleted.begin(), deleted.end(), old.row) - deleted.begin());
    bool gone = std::binary_search(deleted.begin(), deleted.end(), old.row);
    // Inserted items are looked up under the new section number, deleted ones under the old. With
    // section 0 deleted and item {0, 0} inserted, old {1, 2} moves to section 0 and its row
    // becomes 3.
    auto row = shifted(old.row, before, gone, rowsIn(insertedItems_, *section));
    if (!row) return std::nullopt;
    return IndexPath{*section, *row};
}

bool IndexPathUpdates::isConsistent(const std::vector<long>& oldCounts, const std::vector<long>& newCounts) const {
    long oldSections = static_cast<long>(oldCounts.size()), newSections = static_cast<long>(newCounts.size());
    // The sets are sorted, so checking the first and last element covers the whole set.
    auto outside = [](const IndexSet& s, long count) { return !s.empty() && (*s.begin() < 0 || *s.rbegin() >= count); };
    if (outside(deletedSections_, oldSections) || outside(reloadedSections_, oldSections) ||
        outside(insertedSections_, newSections))
        return false;
    // Together with the range checks above, this keeps every surviving section's new index inside
    // newCounts, which the unchecked indexing in the last loop depends on.
    if (newSections != oldSections - static_cast<long>(deletedSections_.size()) + static_cast<long>(insertedSections_.size()))
        return false;
    for (const auto* paths : {&deletedItems_, &reloadedItems_})
        for (const auto& p : *paths)
            if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldCounts[static_cast<std::size_t>(p.section)] ||
                deletedSections_.count(p.section))
                return false;
    for (const auto& p : insertedItems_)
        if (p.section < 0 || p.section >= newSections || p.row < 0 || p.row >= newCounts[static_cast<std::size_t>(p.section)] ||
            insertedSections_.count(p.section))
            return false;
    for (long s = 0; s < oldSections; ++s) {
        auto ns = newSection(s);
        // A reloaded section may change its row count freely, so it is not compared.
        if (!ns || reloadedSections_.count(s)) continue;
        // Reloaded items leave the count alone. Three old rows with one deleted and two inserted
        // must give four.
        long expected = oldCounts[static_cast<std::size_t>(s)] - static_cast<long>(rowsIn(deletedItems_, s).size()) +
                        static_cast<long>(rowsIn(insertedItems_, *ns).size());
        if (newCounts[static_cast<std::size_t>(*ns)] != expected) return false;
    }
    return true;
}

}  // namespace ui

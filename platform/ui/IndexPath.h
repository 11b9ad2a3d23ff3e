// Index paths of table rows and collection items, index sets of sections, and the record of one
// batch of row or item updates (deletes, inserts, reloads) with the mapping it makes from the
// positions before the batch to the positions after it.
#pragma once

#include <compare>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

// Section first, then row (the item of a collection view). Ordered as the lists show them.
struct IndexPath {
    long section = 0;
    long row = 0;

    static IndexPath indexPathForRow(long row, long section) { return {section, row}; }
    static IndexPath indexPathForItem(long item, long section) { return {section, item}; }
    long item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
};

// "<IndexPath> {length = 2, path = 0 - 3}", as the platform logs one.
std::string toString(const IndexPath& indexPath);

using IndexSet = std::set<long>;

// One batch of updates. Deletes and reloads name positions before the batch, inserts positions
// after it; deletes are applied first, then inserts, as the platform does.
class IndexPathUpdates {
public:
    void deleteSections(const IndexSet& sections);
    void insertSections(const IndexSet& sections);
    void reloadSections(const IndexSet& sections);
    void deleteItems(const std::vector<IndexPath>& paths);
    void insertItems(const std::vector<IndexPath>& paths);
    void reloadItems(const std::vector<IndexPath>& paths);

    bool empty() const;
    void clear() { *this = IndexPathUpdates{}; }

    // Whether the counts the data source now gives agree with the counts before and the updates;
    // when they do not, the list cannot follow the batch and reloads instead.
    bool isConsistent(const std::vector<long>& oldCounts, const std::vector<long>& newCounts) const;

    // Where the section before the batch is after it; none when it was deleted.
    std::optional<long> newSection(long oldSection) const;
    // Where the item before the batch is after it; none when it was deleted or reloaded (or its
    // section was), so that whatever shows it is configured anew.
    std::optional<IndexPath> newIndexPath(const IndexPath& old) const;

private:
    IndexSet deletedSections_, insertedSections_, reloadedSections_;
    std::set<IndexPath> deletedItems_, insertedItems_, reloadedItems_;
};

}  // namespace ui

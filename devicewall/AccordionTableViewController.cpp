/*
 * Shows groups and options as one flat list of rows, with the open group's options spliced in
 * below it. The open group's index is the shared state from which row counts, cell contents and
 * the meaning of a tap are worked out. No group above the open one shows options, so the open
 * group's row number equals its group number, and the row arithmetic rests on that. A tap on a
 * group changes the index and the table's rows together, in one batch.
 */
#include "devicewall/AccordionTableViewController.h"

#include "devicewall/DeviceWallFilterViewController.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

#include "platform/foundation/Text.h"

void AccordionTableViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    currentExpandedIndex = -1;
}

long AccordionTableViewController::optionCount(long group) const {
    if (group < 0 || group >= static_cast<long>(subItems.size())) return 0;
    return static_cast<long>(subItems[group].size());
}

// Holds for an open group, whose row is its own index: group 2 with three options gives rows 3, 4
// and 5. A group without options gives an empty list.
std::vector<ui::IndexPath> AccordionTableViewController::optionRows(long group) const {
    std::vector<ui::IndexPath> rows;
    for (long i = 1; i <= optionCount(group); ++i) rows.push_back(ui::IndexPath::indexPathForRow(group + i, 0));
    return rows;
}

long AccordionTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(topItems.size()) + (currentExpandedIndex >= 0 ? optionCount(currentExpandedIndex) : 0);
}

// With group 2 open and three options, row 4 gives subItems[2][4 - 2 - 1], the second option; rows
// 2 and 6 give none.
std::shared_ptr<ChildItem> AccordionTableViewController::optionAtRow(long row) const {
    const long x = currentExpandedIndex;
    if (x < 0 || row <= x || row > x + optionCount(x)) return nullptr;
    return subItems[x][row - x - 1];
}

// Expects a row that optionAtRow has ruled out as an option. With group 2 open and three options,
// row 6 is group 6 - 3 = 3.
long AccordionTableViewController::groupAtRow(long row) const {
    const long x = currentExpandedIndex;
    return x < 0 || row <= x ? row : row - optionCount(x);
}

ui::TableViewCellRef AccordionTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath) {
    if (auto option = optionAtRow(indexPath.row)) {
        auto cell = std::dynamic_pointer_cast<ChildCell>(tableView.dequeueReusableCellWithIdentifier("ChildCell", indexPath));
        if (!cell) return std::make_shared<ui::TableViewCell>();
        if (auto title = cell->lblTitle.lock()) {
            title->setText(option->displayTitle);
            title->setFont(ui::Font::fontWithName(option->isChecked ? "OrvaneSorel-Bold" : "OrvaneSorel-Medium", 14));
        }
        if (auto box = cell->checkBox.lock()) box->setHidden(!option->isChecked);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ParentCell>(tableView.dequeueReusableCellWithIdentifier("ParentCell", indexPath));
    if (!cell) return std::make_shared<ui::TableViewCell>();
    const long group = groupAtRow(indexPath.row);
    if (auto title = cell->lblTitle.lock()) {
        title->setText(group < static_cast<long>(topItems.size()) ? fnd::text::uppercase(topItems[group]) : "");
        title->setFont(ui::Font::fontWithName("OrvaneSorel-Bold", 16));
    }
    if (auto arrow = cell->arrow.lock()) {
        arrow->setImage(ui::Image::named(indexPath.row == currentExpandedIndex ? kArrowUp : kArrowDown));
    }
    return cell;
}

void AccordionTableViewController::pointAllArrowsDown(ui::TableView& tableView) {
    for (const ui::TableViewCellRef& cell : tableView.visibleCells()) {
        if (auto parent = std::dynamic_pointer_cast<ParentCell>(cell)) {
            if (auto arrow = parent->arrow.lock()) arrow->setImage(ui::Image::named(kArrowDown));
        }
    }
}

void AccordionTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    const long r = indexPath.row;
    if (auto option = optionAtRow(r)) {
        option->isChecked = !option->isChecked;
        tableView.reloadData();
        return;
    }
    const long x = currentExpandedIndex;
    // At endUpdates the table expects the old row count, less deletions and plus insertions, to
    // equal what the data source reports, so the index must change within the batch.
    tableView.beginUpdates();
    if (r == x) {
        pointAllArrowsDown(tableView);
        tableView.deleteRowsAtIndexPaths(optionRows(x), ui::TableViewRowAnimation::Fade);
        currentExpandedIndex = -1;
    } else {
        if (x >= 0) {
            tableView.deleteRowsAtIndexPaths(optionRows(x), ui::TableViewRowAnimation::Fade);
            pointAllArrowsDown(tableView);
        }
        // Below the open group the tapped row moves up by that group's options.
        currentExpandedIndex = x >= 0 && x < r ? r - optionCount(x) : r;
        // Deletions count rows as they were before the batch, insertions as they will be after it.
        // With group 1 open and two options, a tap on row 5 deletes rows 2 and 3, sets the index
        // to 3 and inserts from row 4.
        tableView.insertRowsAtIndexPaths(optionRows(currentExpandedIndex), ui::TableViewRowAnimation::Fade);
        pointAllArrowsDown(tableView);
        // The tapped group's arrow is turned up after the others are turned down; the other order
        // would undo it.
        if (auto parent = std::dynamic_pointer_cast<ParentCell>(tableView.cellForRowAtIndexPath(indexPath))) {
            if (auto arrow = parent->arrow.lock()) arrow->setImage(ui::Image::named(kArrowUp));
        }
    }
    tableView.endUpdates();
}

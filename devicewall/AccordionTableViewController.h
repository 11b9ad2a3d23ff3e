// AccordionTableViewController: a one-section table of groups, of which at most one is open and
// shows its options right under its row. A tap on an option flips its tick; a tap on a group row
// closes the open group and opens the tapped one (or only closes it when it was the open one).
// The screen supports the portrait orientation only. Main thread only.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class ChildItem;

// A group row (reuse identifier "ParentCell").
class ParentCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> lblTitle;
    std::weak_ptr<ui::ImageView> arrow;
};

// An option row (reuse identifier "ChildCell"); the check box shows the tick.
class ChildCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> lblTitle;
    std::weak_ptr<ui::ImageView> checkBox;
};

class AccordionTableViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    static constexpr const char* kArrowUp = "Header-Icon-Arrow-Up-Grey-16-Normal";
    static constexpr const char* kArrowDown = "Header-Icon-Arrow-Down-Grey-16-Normal";

    // Closes every group.
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override { return ui::OrientationMask::Portrait; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The option a row shows, or none when the row is a group row.
    std::shared_ptr<ChildItem> optionAtRow(long row) const;
    // The group a group row shows.
    long groupAtRow(long row) const;

    std::shared_ptr<ui::TableView> expanableTableView;
    std::vector<std::string> topItems;
    std::vector<std::vector<std::shared_ptr<ChildItem>>> subItems;
    long currentExpandedIndex = -1;

private:
    long optionCount(long group) const;
    std::vector<ui::IndexPath> optionRows(long group) const;
    // Every visible group row gets the down arrow.
    void pointAllArrowsDown(ui::TableView& tableView);
};

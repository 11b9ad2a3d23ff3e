// The device filter engine: the filter test against a table of devices and ticked options, the
// per-tab cache growing page by page (identity, not content, de-duplicates), and option equality.
#include "devicewall/DeviceWallFilterViewController.h"
#include "services/DeviceWallDeviceObject.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Exercises the static filter engine without any screen. The engine works on two globals, the
// active filter set and the cache of device lists by tab, so SetUp empties both before every test.
// Small builders below make options, filter sets, device entries and device records. The tests
// feed these to the filter test and the page cache, and compare which devices come back and in
// what order.
class FilterEngineTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        gDeviceWallFilters = fnd::Value();
        DeviceWallFilterViewController::allocdictionaryByTabNameOfDeviceArray();
    }
};

// Returns a new, already ticked option on each call, so two calls with the same arguments give
// equal options that are separate objects.
ChildItemRef option(const char* group, std::vector<fnd::Value> values, const char* title = "option") {
    auto item = std::make_shared<ChildItem>();
    item->displayTitle = title;
    item->value = fnd::Value::array(std::move(values));
    item->parentNameorCategoryName = group;
    item->isChecked = true;
    return item;
}

// group -> ticked options, in the order given.
fnd::Value filterSet(const std::vector<std::pair<const char*, std::vector<ChildItemRef>>>& groups) {
    fnd::Value set = fnd::Value::dictionary();
    for (const auto& [group, options] : groups) {
        fnd::Value list = fnd::Value::array();
        // The set holds the option objects themselves, in the form the engine reads from the
        // global.
        for (const auto& o : options) list.append(fnd::Value(o));
        set.set(group, list);
    }
    return set;
}

// One filter entry of a device: the group it belongs to and the values the device has in that
// group.
fnd::Value entry(const char* group, std::vector<fnd::Value> subitems) {
    return fnd::Value::dictionary({{"filterby", group}, {"subitems", fnd::Value::array(std::move(subitems))}});
}

// Makes a new object on each call, even for an id used before. The cache test relies on this to
// get a second "a" that is not the first one. Without a filters argument the record has no filters
// value at all, which is not the same as an empty array.
fnd::Value deviceRecord(const std::string& id, fnd::Value filters = {}) {
    auto d = std::make_shared<DeviceWallDeviceObject>();
    d->deviceProductId = id;
    d->filters = std::move(filters);
    return fnd::Value(d);
}

// Expects every element to be a device record, as the object is used without a null check.
std::vector<std::string> ids(const fnd::Value& list) {
    std::vector<std::string> out;
    for (const fnd::Value& v : list.elements()) out.push_back(v.objectAs<DeviceWallDeviceObject>()->deviceProductId.str());
    return out;
}

TEST_F(FilterEngineTest, ADevicePassesWhenEveryActiveGroupHasAnEntryThatEveryTickedOptionMatches) {
    const auto nova = option("brand", {"Nova"});
    // The values of one option are alternatives, but ticked options add up. A device with "Zeta
    // Pro" passes this option alone, while a device with just "Nova" fails once this option is
    // ticked beside nova.
    const auto zeta = option("brand", {"Zeta", "Zeta Pro"});
    const auto big = option("memory", {"64GB", "128GB"});
    const auto noValues = option("memory", {});
    // In the later rows, a match in one group also decides whether repeated entries of another
    // group count. With "Nova" matched, the empty memory entry passes and the "16GB" one after it
    // is not weighed, so the device passes; without the brand match, the same two memory entries
    // make it fail.
    struct Case {
        const char* name;
        fnd::Value active;
        fnd::Value filters;
        bool passes;
    } cases[] = {
        {"no filter active", fnd::Value(), fnd::Value::array({entry("brand", {"Zeta"})}), true},
        {"an empty set", fnd::Value::dictionary(), fnd::Value::array({entry("brand", {"Zeta"})}), true},
        {"device without entries", filterSet({{"brand", {nova}}}), fnd::Value::array(), true},
        {"device with no filters at all", filterSet({{"brand", {nova}}}), fnd::Value(), true},
        {"one option matches", filterSet({{"brand", {nova}}}), fnd::Value::array({entry("brand", {"Nova"})}), true},
        {"one option misses", filterSet({{"brand", {nova}}}), fnd::Value::array({entry("brand", {"Zeta"})}), false},
        {"any value of the option", filterSet({{"brand", {zeta}}}), fnd::Value::array({entry("brand", {"Zeta Pro"})}), true},
        {"two options of a group: both", filterSet({{"brand", {nova, zeta}}}),
         fnd::Value::array({entry("brand", {"Nova", "Zeta"})}), true},
        {"two options of a group: one", filterSet({{"brand", {nova, zeta}}}), fnd::Value::array({entry("brand", {"Nova"})}),
         false},
        {"no entry for the group", filterSet({{"brand", {nova}}}), fnd::Value::array({entry("memory", {"64GB"})}), false},
        {"two groups, both match", filterSet({{"brand", {nova}}, {"memory", {big}}}),
         fnd::Value::array({entry("brand", {"Nova"}), entry("memory", {"128GB"})}), true},
        {"two groups, second misses", filterSet({{"brand", {nova}}, {"memory", {big}}}),
         fnd::Value::array({entry("brand", {"Nova"}), entry("memory", {"16GB"})}), false},
        {"an entry without values restricts nothing", filterSet({{"brand", {nova}}}),
         fnd::Value::array({entry("brand", {})}), true},
        {"an option without values restricts nothing", filterSet({{"memory", {noValues}}}),
         fnd::Value::array({entry("memory", {"16GB"})}), true},
        // A further entry for a group counts only while nothing has matched yet.
        {"a second entry while nothing matched", filterSet({{"memory", {big}}}),
         fnd::Value::array({entry("memory", {}), entry("memory", {"16GB"})}), false},
        {"a second entry after a match", filterSet({{"brand", {nova}}, {"memory", {big}}}),
         fnd::Value::array({entry("brand", {"Nova"}), entry("memory", {}), entry("memory", {"16GB"})}), true},
        {"entries of other groups before the group's", filterSet({{"memory", {big}}}),
         fnd::Value::array({entry("brand", {"Nova"}), entry("colour", {"Red"}), entry("memory", {"64GB"})}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gDeviceWallFilters = c.active;
        // True here means that the device passes the active set, not that a filter is active. The
        // set is read from the global, so it has to be assigned first.
        EXPECT_EQ(DeviceWallFilterViewController::hasFilter(c.filters), c.passes);
    }
}

TEST_F(FilterEngineTest, PagesAppendToTheTabByIdentityAndReadBackFiltered) {
    const fnd::Value a = deviceRecord("a", fnd::Value::array({entry("brand", {"Nova"})}));
    const fnd::Value b = deviceRecord("b", fnd::Value::array({entry("brand", {"Zeta"})}));
    const fnd::Value c = deviceRecord("c");
    using Engine = DeviceWallFilterViewController;

    // The list names a twice, and the second one is the same object, so it is dropped and two
    // devices remain.
    fnd::Value first = Engine::applyFiltersOnArray(fnd::Value::array({a, b, a}), "All");
    EXPECT_EQ(ids(first), (std::vector<std::string>{"a", "b"}));
    const fnd::Value stored = gDeviceWallArraysByTab["All"][Engine::kOriginal];
    EXPECT_TRUE(first.sameAs(stored)) << "without filters the stored list itself";
    // A record built again from the same data is another device; the same object is not.
    (void)Engine::applyFiltersOnArray(fnd::Value::array({b, deviceRecord("a"), c}), "All");
    // An empty argument reads the tab back without adding to it. To the stored a and b, the second
    // page added its new "a" and c, while its b was already there, giving four.
    EXPECT_EQ(ids(Engine::applyFiltersOnArray({}, "All")), (std::vector<std::string>{"a", "b", "a", "c"}));
    EXPECT_FALSE(stored.sameAs(gDeviceWallArraysByTab["All"][Engine::kOriginal])) << "replaced, not changed in place";
    // A list obtained before a later page arrives keeps its old size, so a caller may go on
    // holding it without seeing it grow.
    EXPECT_EQ(stored.count(), 2u);

    // Of the four stored devices, b alone has a brand entry that misses "Nova", so the other three
    // are expected back in stored order.
    gDeviceWallFilters = filterSet({{"brand", {option("brand", {"Nova"})}}});
    // The second "a" and "c" have no filter entries, so they pass.
    EXPECT_EQ(ids(Engine::applyFiltersOnArray({}, "All")), (std::vector<std::string>{"a", "a", "c"}));
    // With filters active, a tab's first page is stored as it came, duplicates and all.
    EXPECT_EQ(ids(Engine::applyFiltersOnArray(fnd::Value::array({b, a, a}), "Phones")), (std::vector<std::string>{"a", "a"}));
    // The filter applies to what is returned, not to what is kept: b is missing from the result
    // above but still counted here, so it can reappear once the filters are cleared.
    EXPECT_EQ(gDeviceWallArraysByTab["Phones"][Engine::kOriginal].count(), 3u);
    // Reading back a tab without an entry gives nothing and makes no entry.
    EXPECT_EQ(Engine::applyFiltersOnArray({}, "Tablets").count(), 0u);
    EXPECT_FALSE(gDeviceWallArraysByTab.contains("Tablets"));

    Engine::clearFiltersAndDeviceArrays();
    EXPECT_FALSE(Engine::hasActiveFilters());
    EXPECT_TRUE(gDeviceWallArraysByTab.contains("All")) << "the cache is not touched";
    // This is the call that empties the cache; clearing the filters above left the tabs in place.
    Engine::allocdictionaryByTabNameOfDeviceArray();
    EXPECT_EQ(gDeviceWallArraysByTab.count(), 0u);
}

// Two options are equal when tick, title, values and group agree. This differs from the device
// cache, which compares objects by identity and keeps two records with the same content.
TEST_F(FilterEngineTest, OptionsAreEqualByTickTitleValuesAndGroup) {
    const auto base = option("brand", {"Nova", "Nova Pro"}, "Nova");
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // each one changes a single field.
        void (*change)(ChildItem&);
        bool equal;
    } cases[] = {
        {"same fields, other object", [](ChildItem&) {}, true},
        {"unticked", [](ChildItem& o) { o.isChecked = false; }, false},
        {"title", [](ChildItem& o) { o.displayTitle = "Zeta"; }, false},
        {"value order", [](ChildItem& o) { o.value = fnd::Value::array({"Nova Pro", "Nova"}); }, false},
        {"group", [](ChildItem& o) { o.parentNameorCategoryName = "maker"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for every row, so that one row's change cannot carry over into the next.
        auto other = option("brand", {"Nova", "Nova Pro"}, "Nova");
        c.change(*other);
        EXPECT_EQ(*base == *other, c.equal);
    }
}

}  // namespace

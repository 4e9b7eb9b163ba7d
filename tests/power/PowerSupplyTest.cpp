// "On external power" as read from a power-supply folder laid out like the kernel's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PowerSupply.h"
#include "tests/support/TempDir.h"

namespace tl {
namespace {

// One folder of the fake tree. The type gets its newline when written, while online and status go
// to disk exactly as given, so rows can hold "0\n" as well as a bare "0".
struct Supply {
    const char* name;
    const char* type;
    const char* online;   // null: no such file
    const char* status;   // null: no such file
};

struct Case {
    const char* what;
    std::vector<Supply> supplies;
    bool external;
};

TEST(PowerSupplyTest, ExternalPowerByTheSuppliesListed) {
    // Listed mains decide by themselves: one online is enough, and with none online the answer is
    // false even beside a battery that reads "Full". Without mains, only the row with a
    // "Discharging" battery expects false.
    const Case cases[] = {
        {"no supply at all (a desktop)", {}, true},
        {"mains online, battery charging", {{"AC", "Mains", "1\n", nullptr}, {"BAT0", "Battery", nullptr, "Charging\n"}}, true},
        {"mains offline", {{"AC", "Mains", "0\n", nullptr}, {"BAT0", "Battery", nullptr, "Discharging\n"}}, false},
        {"mains offline, battery full", {{"ADP1", "Mains", "0", nullptr}, {"BAT1", "Battery", nullptr, "Full"}}, false},
        {"second of two mains online", {{"AC0", "Mains", "0\n", nullptr}, {"AC1", "Mains", "1\n", nullptr}}, true},
        {"mains without an online file", {{"AC", "Mains", nullptr, nullptr}}, false},
        {"no mains, battery discharging", {{"BAT0", "Battery", nullptr, "Discharging\n"}}, false},
        {"no mains, battery charging from a USB charger",
         {{"ucsi-source-psy-1", "USB", "1\n", nullptr}, {"BAT0", "Battery", nullptr, "Charging\n"}}, true},
        {"only a mouse's battery, not discharging", {{"hidpp_battery_0", "Battery", nullptr, "Full\n"}}, true},
    };
    for (const Case& c : cases) {
        // Made inside the loop so that one row's supplies can't count in the next; a leftover AC
        // would change the rows without mains.
        test::TempDir root("power-supply");
        for (const Supply& s : c.supplies) {
            const std::string folder = std::string(s.name) + "/";
            root.File(folder + "type", std::string(s.type) + "\n");
            // Null leaves the file out altogether, which is how the row for mains without an
            // online file gets its state.
            if (s.online) root.File(folder + "online", s.online);
            if (s.status) root.File(folder + "status", s.status);
        }
        SysfsPowerSource source(root.path());
        EXPECT_EQ(source.OnExternalPower(), c.external) << c.what;
    }
}

TEST(PowerSupplyTest, MissingFolderCountsAsExternalPower) {
    test::TempDir root("power-none");
    // "absent" is never created, unlike the row without supplies, where the folder exists but is
    // empty.
    SysfsPowerSource source(root.Path("absent"));
    EXPECT_TRUE(source.OnExternalPower());
}

TEST(PowerSupplyTest, ChangesAreSeenAtTheNextRead) {
    test::TempDir root("power-change");
    root.File("AC/type", "Mains\n");
    root.File("AC/online", "1\n");
    SysfsPowerSource source(root.path());
    // Reading once before the change matters: the same source object must then answer false, so an
    // answer kept from this call would fail the test.
    EXPECT_TRUE(source.OnExternalPower());
    root.File("AC/online", "0\n");
    EXPECT_FALSE(source.OnExternalPower());
}

}  // namespace
}  // namespace tl

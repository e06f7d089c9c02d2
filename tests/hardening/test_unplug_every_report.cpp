// A mouse unplugged at each report of a whole-profile apply in turn, by cable
// and through the receiver: the apply ends (it does not wait for ever on a
// device that is gone) and says it did not finish, the profile file keeps its
// bytes, and the mouse plugged in again reads as before and takes the whole
// profile.
#include <gtest/gtest.h>

#include <string>

#include "tests/mouse/MouseRig.h"
#include "tests/profiles/TempDir.h"

namespace {

using devices::mouse::MouseApplyResults;

// Whether every step of the apply was done.
bool Finished(const MouseApplyResults& r) {
    return r.settings == 1 && r.macros == 0 && r.keys && *r.keys == 1;
}

class UnplugAtEveryReport : public ::testing::TestWithParam<const char*> {};

TEST_P(UnplugAtEveryReport, TheApplyEndsUnfinishedAndTheMouseComesBackWhole) {
    // How many reports a whole apply sends on this link.
    size_t reports = 0;
    {
        MouseRig rig(GetParam());
        rig.WriteMacros({20, 20});
        ASSERT_EQ(rig.engine->ReadStartup(), 1);
        rig.Assign({{3, 0x700000}, {4, 0x700100}});
        rig.model->ClearHostReports();
        ASSERT_TRUE(Finished(rig.engine->ApplyWholeProfile()));
        reports = rig.model->HostReports().size();
    }
    ASSERT_GT(reports, 10u);

    for (size_t cut = 0; cut < reports; ++cut) {
        SCOPED_TRACE("unplugged after " + std::to_string(cut) + " of " + std::to_string(reports) +
                     " reports");
        MouseRig rig(GetParam());
        rig.WriteMacros({20, 20});
        ASSERT_EQ(rig.engine->ReadStartup(), 1);
        rig.Assign({{3, 0x700000}, {4, 0x700100}});
        ASSERT_TRUE(rig.profile.Save());
        const std::string profileBefore = TempDir::Read(rig.profilePath);
        rig.model->ClearHostReports();
        ASSERT_TRUE(rig.bus->UnplugAfterReports(rig.id, int(cut)));

        EXPECT_FALSE(Finished(rig.engine->ApplyWholeProfile()));
        EXPECT_LE(rig.model->HostReports().size(), cut);
        EXPECT_EQ(TempDir::Read(rig.profilePath), profileBefore);

        // Plugged in again: it reads, and the whole apply goes through.
        rig.Plug();
        ASSERT_TRUE(rig.opened);
        EXPECT_EQ(rig.engine->ReadStartup(), 1);
        EXPECT_TRUE(Finished(rig.engine->ApplyWholeProfile()));
        EXPECT_FALSE(rig.model->InWriteGroup());
    }
}

INSTANTIATE_TEST_SUITE_P(Links, UnplugAtEveryReport, ::testing::Values("mouse", "mouse-receiver"));

}  // namespace

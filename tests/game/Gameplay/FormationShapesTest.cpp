/*
 * Checks the rules that turn a member index into a place in a formation, along with the formation
 * ids and the outline walk beneath some of the shapes. Fixed cases pin exact positions at the
 * default spacing. Sweeps over armies of 1 to 30 then check what must hold at each size: members
 * stand apart, and a box built one by one matches a repositioned one. FormationOffset takes the
 * type, the member index, the member count, the spacing, the soldiers the box counts and the
 * number living, and the last two are easy to swap.
 */
#include "game/Gameplay/FormationShapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

namespace {

// Allows for float rounding and for the shortened value of pi used in the expected circle radius.
constexpr float EPS = 1e-4f;
// Takes the spacing type's own default values. The expected numbers below are written out for
// those defaults, so changing them means working the cases out again.
const FormationSpacing DEFAULTS{};

// Formations lie flat, so y must be exactly zero, while x and z come from arithmetic and get a
// tolerance.
void ExpectOffset(glm::vec3 actual, float x, float z) {
    EXPECT_NEAR(actual.x, x, EPS);
    EXPECT_EQ(actual.y, 0.0f);
    EXPECT_NEAR(actual.z, z, EPS);
}

bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Ids match exactly: "Box" fails on case, "box " on its trailing space and "line-vertical" on the
// hyphen. The loop checks that each type survives the trip to its id and back.
TEST(FormationShapesTest, IdentifiersMapExactlyToTheirFormations) {
    for (int i = 0; i < static_cast<int>(FormationType::NUM_FORMATIONS); ++i) {
        const auto type = static_cast<FormationType>(i);
        EXPECT_EQ(FormationFromClientID(FormationClientID(type)), type);
    }
    EXPECT_EQ(FormationFromClientID("box"), FormationType::BOX);
    EXPECT_EQ(FormationFromClientID("double_vertical"), FormationType::DOUBLE_VERTICAL);
    for (const char* other : {"Box", "ARROW", "", "box ", "line-vertical", "circles"})
        EXPECT_FALSE(FormationFromClientID(other).has_value()) << other;
    // NUM_FORMATIONS marks the end of the enum and is no formation, so it has no id.
    EXPECT_TRUE(FormationClientID(FormationType::NUM_FORMATIONS).empty());
}

// One expected position: member k of n. Only the box cases give formationSoldiers a value, and the
// living count is passed as 0 for all of them.
struct OffsetCase {
    const char* what;
    FormationType type;
    int k;
    int n;
    int formationSoldiers;
    float x;
    float z;
};

TEST(FormationShapesTest, RulesPlaceMembersWhereTheShapeSays) {
    // Four members at 1.4 units each need a perimeter of 5.6, and dividing by two pi gives a
    // radius of about 0.891.
    const float circleRadius = 0.7f * 2.0f * 4.0f / (2.0f * 3.14159265f);
    // The unit triangle has a perimeter of 2 + 2 * sqrt(5), about 6.472, so 5.6 / 6.472 scales it
    // by about 0.865. Member 2 of 4 is halfway round, at the middle of the base, where z is about
    // -1.73.
    const float triangleScale = 0.7f * 2.0f * 4.0f / (2.0f + 2.0f * std::sqrt(5.0f));
    // Arrow rows grow by one member: index 0 is the tip, 1 and 2 form row 1, 3 to 5 form row 2,
    // and 6 opens row 3 at z -6. Index 9 opens the second vertical column, and index 7 the second
    // horizontal row.
    const std::vector<OffsetCase> cases{
        {"arrow tip", FormationType::ARROW, 0, 10, 0, 0.0f, 0.0f},
        {"arrow row 1 right", FormationType::ARROW, 1, 10, 0, 1.0f, -2.0f},
        {"arrow row 1 left", FormationType::ARROW, 2, 10, 0, -1.0f, -2.0f},
        {"arrow row 2", FormationType::ARROW, 3, 10, 0, -2.0f, -4.0f},
        {"arrow row 2", FormationType::ARROW, 4, 10, 0, 2.0f, -4.0f},
        {"arrow row 2 centre", FormationType::ARROW, 5, 10, 0, 0.0f, -4.0f},
        {"arrow odd row shifted", FormationType::ARROW, 6, 10, 0, 3.0f, -6.0f},
        {"box first soldier", FormationType::BOX, 0, 0, 0, 0.0f, 0.0f},
        {"box of 9: rows of 4", FormationType::BOX, 4, 9, 9, 0.0f, -2.0f},
        {"box of 9: odd member right", FormationType::BOX, 5, 9, 9, 2.0f, -2.0f},
        {"box of 9: even member left", FormationType::BOX, 6, 9, 9, -2.0f, -2.0f},
        {"vertical lines second column", FormationType::LINE_VERTICAL, 9, 20, 0, 1.0f, 0.0f},
        {"vertical lines third column", FormationType::LINE_VERTICAL, 19, 20, 0, -1.0f, -2.0f},
        {"horizontal lines second row", FormationType::LINE_HORIZONTAL, 7, 20, 0, 0.0f, -1.0f},
        {"horizontal lines", FormationType::LINE_HORIZONTAL, 2, 20, 0, -1.0f, 0.0f},
        {"double column pair", FormationType::DOUBLE_VERTICAL, 0, 4, 0, 3.0f, 0.0f},
        {"double column pair", FormationType::DOUBLE_VERTICAL, 1, 4, 0, -3.0f, 0.0f},
        {"double column second row", FormationType::DOUBLE_VERTICAL, 2, 4, 0, 3.0f, -1.4f},
        {"double column second row", FormationType::DOUBLE_VERTICAL, 3, 4, 0, -3.0f, -1.4f},
        {"wedge point", FormationType::WEDGE, 0, 5, 0, 0.0f, 0.0f},
        {"wedge left", FormationType::WEDGE, 1, 5, 0, -0.7f, -1.4f},
        {"wedge right", FormationType::WEDGE, 2, 5, 0, 0.7f, -1.4f},
        {"circle 0 deg", FormationType::CIRCLE, 0, 4, 0, circleRadius, 0.0f},
        {"circle 90 deg", FormationType::CIRCLE, 1, 4, 0, 0.0f, circleRadius},
        {"circle 180 deg", FormationType::CIRCLE, 2, 4, 0, -circleRadius, 0.0f},
        {"circle 270 deg", FormationType::CIRCLE, 3, 4, 0, 0.0f, -circleRadius},
        {"triangle apex", FormationType::TRIANGLE, 0, 4, 0, 0.0f, 0.0f},
        {"triangle base centre", FormationType::TRIANGLE, 2, 4, 0, 0.0f, -2.0f * triangleScale},
        {"inverse wedge right tip", FormationType::INVERSE_WEDGE, 0, 3, 0,
         0.7f * 2.0f * 3.0f / (2.0f * std::sqrt(5.0f)), 0.0f},
    };
    for (const auto& c : cases) {
        // Failures are raised inside ExpectOffset, so the trace says which case was running. Some
        // cases share a name, hence the added index.
        SCOPED_TRACE(std::string(c.what) + " k=" + std::to_string(c.k));
        ExpectOffset(FormationOffset(c.type, c.k, c.n, DEFAULTS, c.formationSoldiers, 0), c.x, c.z);
    }
}

// With a count of -1 the shape must use the living count, the last argument, and so give the same
// spots as an explicit count of 5.
TEST(FormationShapesTest, CircleAndOutlinesSpreadOverTheLivingWhenNoSizeIsGiven) {
    for (auto type : {FormationType::CIRCLE, FormationType::TRIANGLE, FormationType::INVERSE_TRIANGLE,
                      FormationType::INVERSE_WEDGE}) {
        for (int k = 0; k < 5; ++k) {
            const glm::vec3 given = FormationOffset(type, k, 5, DEFAULTS, 0, 0);
            const glm::vec3 living = FormationOffset(type, k, -1, DEFAULTS, 0, 5);
            EXPECT_NEAR(glm::distance(given, living), 0.0f, EPS);
        }
    }
}

// The outline is open, so its two ends are different points. Member 0 takes the right tip and the
// last member must stop short of the left one, which for n = 3 lies at x -0.939, the mirror of the
// right tip in the case table.
TEST(FormationShapesTest, InverseWedgeNeverReachesItsEndVertex) {
    for (int n = 1; n <= 30; ++n) {
        const glm::vec3 last = FormationOffset(FormationType::INVERSE_WEDGE, n - 1, n, DEFAULTS, 0, 0);
        EXPECT_GT(last.x, -0.7f * 2.0f * n / (2.0f * std::sqrt(5.0f)) + EPS) << n;
    }
}

// Outlines are drawn in x and y, and the outline's y becomes z in a formation offset. The triangle
// has two slanted sides of length sqrt(5) and a base of 2.
TEST(FormationShapesTest, PerimeterWalkFollowsTheOutline) {
    const auto triangle = TriangleOutline();
    const float perimeter = 2.0f + 2.0f * std::sqrt(5.0f);
    EXPECT_NEAR(ShapePerimeterLength(triangle), perimeter, EPS);
    // A single point has no segment to measure, wherever it lies.
    EXPECT_EQ(ShapePerimeterLength(std::vector<glm::vec3>{{1.0f, 2.0f, 0.0f}}), 0.0f);
    EXPECT_EQ(ShapePerimeterLength({}), 0.0f);

    // A shared vertex belongs to the earlier segment; past the end the walk wraps.
    const glm::vec3 corner = PointOnShapePerimeter(triangle, std::sqrt(5.0f));
    EXPECT_NEAR(glm::distance(corner, glm::vec3(1.0f, -2.0f, 0.0f)), 0.0f, EPS);
    // One whole perimeter is added to the distance of the base centre, so the walk must wrap to
    // the same point. The tolerance is looser because the longer distance carries more rounding
    // error.
    const glm::vec3 baseCentre = PointOnShapePerimeter(triangle, std::sqrt(5.0f) + 1.0f + perimeter);
    EXPECT_NEAR(glm::distance(baseCentre, glm::vec3(0.0f, -2.0f, 0.0f)), 0.0f, 1e-3f);
    // NaN must give the origin. If it leaked through, the comparison would fail, since NaN equals
    // nothing.
    EXPECT_EQ(PointOnShapePerimeter(triangle, std::numeric_limits<float>::quiet_NaN()), glm::vec3(0.0f));
}

TEST(FormationShapesTest, DegenerateInputGivesFiniteOffsets) {
    // Two equal points make one segment of zero length, so dividing by the segment or the
    // perimeter would produce NaN.
    const std::vector<glm::vec3> point{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    EXPECT_EQ(ShapeMemberOffset(point, 1, 3, 2.0f), glm::vec3(0.0f));
    EXPECT_EQ(PointOnShapePerimeter(point, 0.5f), glm::vec3(0.0f));
    // Every spacing value is zero, so a rule that divides by one of them has to guard against it.
    const FormationSpacing flat{0.0f, 0, 0};
    // The bound is inclusive on purpose: NUM_FORMATIONS is passed too, and a value that is no
    // formation must still give a finite offset.
    for (int i = 0; i <= static_cast<int>(FormationType::NUM_FORMATIONS); ++i) {
        const auto type = static_cast<FormationType>(i);
        // Neither count offers a member to spread over, because the living count is 0 as well. The
        // index -3 checks that a negative member does no harm either.
        for (int n : {0, -1}) {
            for (int k : {-3, 0, 2}) {
                EXPECT_TRUE(IsFinite(FormationOffset(type, k, n, DEFAULTS, 0, 0)))
                    << i << " n=" << n << " k=" << k;
                EXPECT_TRUE(IsFinite(FormationOffset(type, k, 5, flat, 5, 5))) << i << " flat k=" << k;
            }
        }
    }
}

// Every formation puts n soldiers on n different spots, both while an army is spawned (the box sees only
// the soldiers placed so far) and when it is repositioned (the box sees the whole army).
TEST(FormationShapesTest, EveryFormationPlacesEveryMemberOnItsOwnSpot) {
    for (int i = 0; i < static_cast<int>(FormationType::NUM_FORMATIONS); ++i) {
        const auto type = static_cast<FormationType>(i);
        for (int n = 1; n <= 30; ++n) {
            for (bool spawning : {true, false}) {
                std::vector<glm::vec3> spots;
                for (int k = 0; k < n; ++k) {
                    // While spawning, member k has k soldiers placed before it, so the first one
                    // sees none.
                    const int placedSoFar = spawning ? k : n;
                    spots.push_back(FormationOffset(type, k, n, DEFAULTS, placedSoFar, n));
                }
                for (int a = 0; a < n; ++a) {
                    // Starting at a + 1 visits each pair once and never compares a member with
                    // itself. The limit of 0.01 also catches members that nearly overlap.
                    for (int b = a + 1; b < n; ++b) {
                        EXPECT_GT(glm::distance(spots[a], spots[b]), 0.01f)
                            << FormationClientID(type) << " n=" << n
                            << (spawning ? " spawning" : " repositioning") << " members " << a << " and "
                            << b;
                    }
                }
            }
        }
    }
}

// The soldier count passed for the box must not change the result. Member 5 of 9 stands at (2, -2)
// in the case table, and it must stand there too when only five soldiers were placed before it.
// The comparison is exact, so repositioning a fresh box moves nobody.
TEST(FormationShapesTest, BoxSpawnedOneByOneEndsWhereARepositionPutsIt) {
    for (int n = 1; n <= 30; ++n) {
        for (int k = 0; k < n; ++k) {
            const glm::vec3 spawned = FormationOffset(FormationType::BOX, k, n, DEFAULTS, k, n);
            const glm::vec3 repositioned = FormationOffset(FormationType::BOX, k, n, DEFAULTS, n, n);
            EXPECT_EQ(spawned, repositioned) << "n=" << n << " k=" << k;
        }
    }
}

} // namespace

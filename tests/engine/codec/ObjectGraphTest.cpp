/*
 * Checks that an object graph survives being written to bytes and read back, and that bad bytes or
 * unsuitable registries are refused. Most tests take the shared scene, turn it into bytes with
 * Written, alter the bytes or the registry, and call ReadGraph on a fresh root. The registry links
 * class names in the stream to C++ types, so it must be filled before either direction runs. A
 * failed read has to leave the root as it was. Chains of a self-referring record cover cycles and
 * nesting depth.
 */
#include "engine/codec/ObjectGraph.hpp"

#include "tests/engine/codec/GraphFixtures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace eng {
namespace {

using namespace eng::test;

// A record that refers to itself in two ways: next owns the following node and builds depth, while
// link is shared and can point back to form a cycle.
struct Chain {
    int32_t value = 0;
    std::unique_ptr<Chain> next;
    std::shared_ptr<Chain> link;
    ENG_RECORD(value, next, link)
};

struct ChainRoot {
    std::unique_ptr<Chain> head;
    std::shared_ptr<Chain> shared;
    ENG_RECORD(head, shared)
};

class ObjectGraphTest : public ::testing::Test {
protected:
    ObjectGraphTest() { RegisterShapes(m_registry); }

    // EXPECT is used because ASSERT needs a function that returns void. A failed write is
    // therefore recorded, and the test goes on with whatever bytes came back.
    std::vector<uint8_t> Written(const Scene& scene) const {
        GraphBytes written = WriteGraph(m_registry, scene);
        EXPECT_TRUE(written.Ok()) << written.error;
        // The bytes are a member of a local, which a plain return would copy.
        return std::move(written.bytes);
    }

    ClassRegistry m_registry;
};

TEST_F(ObjectGraphTest, RoundTripKeepsClassesValuesAndSharing) {
    const std::vector<uint8_t> bytes = Written(MakeScene());
    Scene read;
    const GraphStatus status = ReadGraph(m_registry, bytes, read);
    ASSERT_TRUE(status.Ok()) << status.error;
    // The reader reports how many bytes it used, which here is all of them.
    EXPECT_EQ(status.size, bytes.size());

    EXPECT_EQ(read.id, 0xdeadbeef);
    ASSERT_TRUE(read.favourite);
    EXPECT_EQ(read.favourite->label, "sun");
    EXPECT_EQ(read.favourite->radius, 2.5);
    EXPECT_EQ(read.byName.at("sun").get(), read.favourite.get());
    EXPECT_EQ(read.byName.at("none"), nullptr);

    const auto* group = dynamic_cast<const Group*>(read.byName.at("sky").get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->members.size(), 4u);
    // Pointers are compared, not contents: two equal copies of the circle would be a failure.
    EXPECT_EQ(group->members[0].get(), read.favourite.get());
    EXPECT_EQ(group->members[3].get(), read.favourite.get());
    EXPECT_EQ(group->members[2], nullptr);
    // Slot 1 must come back as exactly Shape, not as a class derived from it.
    EXPECT_EQ(typeid(*group->members[1]), typeid(Shape));
    EXPECT_EQ(group->members[1]->label, "plain");
    const auto* outline = dynamic_cast<const Circle*>(group->outline.get());
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->label, "ring");
    EXPECT_EQ(outline->radius, -1);

    // One object came back, owned once: the scene's three holders plus the group's two.
    EXPECT_EQ(read.favourite.use_count(), 4);
    EXPECT_EQ(read.stamp, -5);
    EXPECT_EQ(read.weights, MakeScene().weights);
    // The comparison above accepts 0.0 for -0.0, so the sign is checked separately.
    EXPECT_TRUE(std::signbit(read.weights.at("w0")));
    EXPECT_EQ(read.flags, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(read.mood, Mood::Angry);
    EXPECT_EQ(read.args, MakeScene().args);

    // Writing is deterministic, unordered maps included.
    EXPECT_EQ(Written(read), bytes);
}

// The graph marks its own end, so the status gives the original size and not the padded one.
TEST_F(ObjectGraphTest, IgnoresBytesAfterTheGraph) {
    std::vector<uint8_t> bytes = Written(MakeScene());
    const size_t size = bytes.size();
    bytes.resize(size + 100, 0);
    Scene read;
    const GraphStatus status = ReadGraph(m_registry, bytes, read);
    ASSERT_TRUE(status.Ok()) << status.error;
    EXPECT_EQ(status.size, size);
}

TEST_F(ObjectGraphTest, EveryTruncationFailsAndLeavesTheRootUntouched) {
    const std::vector<uint8_t> bytes = Written(MakeScene());
    for (size_t size = 0; size < bytes.size(); ++size) {
        Scene read;
        // The scene in the bytes has another id, so 42 is lost if the reader fills the root before
        // it knows the whole stream is good. This matters most for cuts that come after the id.
        read.id = 42;
        const GraphStatus status = ReadGraph(m_registry, std::span(bytes.data(), size), read);
        EXPECT_FALSE(status.Ok()) << size;
        EXPECT_EQ(read.id, 42u) << size;
        EXPECT_EQ(read.favourite, nullptr) << size;
    }
}

// Damage may go unnoticed, for instance when it only changes a number, so both outcomes are
// allowed. An accepted graph must still write, read back and write again to the same bytes. The
// seed is fixed, so a failing round can be repeated.
TEST_F(ObjectGraphTest, FlippedBytesFailOrReadAsAStableGraph) {
    const std::vector<uint8_t> bytes = Written(MakeScene());
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> damaged = bytes;
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < flips; ++i)
            damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        Scene read;
        if (!ReadGraph(m_registry, damaged, read).Ok()) continue;
        // Whatever was accepted is a well-formed graph: it writes, and that form reads back to itself.
        const GraphBytes again = WriteGraph(m_registry, read);
        ASSERT_TRUE(again.Ok()) << again.error;
        Scene reread;
        ASSERT_TRUE(ReadGraph(m_registry, again.bytes, reread).Ok());
        // The comparison is with the rewritten form, because the damaged input need not be laid
        // out as the writer would do it.
        EXPECT_EQ(Written(reread), again.bytes);
    }
}

TEST_F(ObjectGraphTest, ReaderRegistryMustKnowEveryClassAtItsVersion) {
    const std::vector<uint8_t> bytes = Written(MakeScene());
    // Each row fills a registry in its own way; a null error means the read must succeed. In the
    // third row Circle is registered without its base, so it cannot be placed in a Shape pointer.
    // In the last row Chain is registered first, which shifts the other classes, so the match must
    // not depend on registration order.
    const struct {
        const char* what;
        std::function<void(ClassRegistry&)> setup;
        const char* error;
    } cases[] = {
        {"unknown class",
         [](ClassRegistry& r) {
             r.Register<Shape>("Shape");
             r.Register<Circle, Shape>("Circle", 3);
         },
         "unknown class 'Group'"},
        {"older version",
         [](ClassRegistry& r) {
             r.Register<Shape>("Shape");
             r.Register<Circle, Shape>("Circle", 2);
             r.Register<Group, Shape>("Group");
         },
         "class 'Circle' has version 3, expected 2"},
        {"not held by a base",
         [](ClassRegistry& r) {
             r.Register<Shape>("Shape");
             r.Register<Circle>("Circle", 3);
             r.Register<Group, Shape>("Group");
         },
         "class 'Circle' does not fit this pointer"},
        {"extra classes",
         [](ClassRegistry& r) {
             r.Register<Chain>("Chain");
             RegisterShapes(r);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        ClassRegistry registry;
        c.setup(registry);
        Scene read;
        const GraphStatus status = ReadGraph(registry, bytes, read);
        if (c.error == nullptr) {
            EXPECT_TRUE(status.Ok()) << c.what << ": " << status.error;
            continue;
        }
        // Only part of the message is compared, so the reader may add detail around it.
        EXPECT_NE(status.error.find(c.error), std::string::npos) << c.what << ": " << status.error;
        EXPECT_EQ(read.favourite, nullptr) << c.what;
    }
}

TEST_F(ObjectGraphTest, HeaderMustMatch) {
    const std::vector<uint8_t> bytes = Written(MakeScene());
    // Offsets 0 and 3 are the first and last signature bytes. Offset 4 belongs to the format
    // number, which has its own message.
    const struct {
        size_t offset;
        const char* error;
    } cases[] = {{0, "not an object graph"}, {3, "not an object graph"}, {4, "object graph format"}};
    for (const auto& c : cases) {
        std::vector<uint8_t> damaged = bytes;
        damaged[c.offset] ^= 1;
        Scene read;
        EXPECT_NE(ReadGraph(m_registry, damaged, read).error.find(c.error), std::string::npos) << c.offset;
    }
}

TEST_F(ObjectGraphTest, WriterRefusesGraphsItCouldNotReadBack) {
    // The scene holds circles, so writing has to stop at the first class the registry lacks.
    ClassRegistry noCircle;
    noCircle.Register<Shape>("Shape");
    noCircle.Register<Group, Shape>("Group");
    EXPECT_NE(WriteGraph(noCircle, MakeScene()).error.find("class not registered"), std::string::npos);

    // Circle is known here but not as a Shape, and the scene holds it through Shape pointers. The
    // reader would refuse such a stream, so the writer does too.
    ClassRegistry circleAlone;
    circleAlone.Register<Shape>("Shape");
    circleAlone.Register<Circle>("Circle", 3);
    circleAlone.Register<Group, Shape>("Group");
    EXPECT_NE(WriteGraph(circleAlone, MakeScene()).error.find("not registered for this pointer type"),
              std::string::npos);

    ClassRegistry chains;
    chains.Register<Chain>("Chain");
    ChainRoot cyclic;
    cyclic.shared = std::make_shared<Chain>();
    // The node holds a shared pointer to itself, the shortest possible cycle.
    cyclic.shared->link = cyclic.shared;
    const GraphBytes written = WriteGraph(chains, cyclic);
    // Without this the node would keep itself alive after the test and leak.
    cyclic.shared->link.reset();
    EXPECT_NE(written.error.find("cycle"), std::string::npos) << written.error;
    // A failed write hands back no partial output.
    EXPECT_TRUE(written.bytes.empty());
}

TEST(ObjectGraphDepthTest, NestingIsBoundedOnBothSides) {
    ClassRegistry registry;
    ASSERT_TRUE(registry.Register<Chain>("Chain"));
    const auto chain = [](size_t length) {
        ChainRoot root;
        // tail points at the empty pointer where the next node goes, so the chain grows from its
        // end without recursion.
        std::unique_ptr<Chain>* tail = &root.head;
        for (size_t i = 0; i < length; ++i) {
            *tail = std::make_unique<Chain>();
            (*tail)->value = static_cast<int32_t>(i);
            tail = &(*tail)->next;
        }
        return root;
    };
    // The limit is inclusive: a chain of GRAPH_MAX_DEPTH nodes passes in both directions and one
    // more is refused.
    const GraphBytes fits = WriteGraph(registry, chain(GRAPH_MAX_DEPTH));
    ASSERT_TRUE(fits.Ok()) << fits.error;
    ChainRoot read;
    ASSERT_TRUE(ReadGraph(registry, fits.bytes, read).Ok());
    EXPECT_EQ(read.head->next->next->value, 2);
    EXPECT_NE(WriteGraph(registry, chain(GRAPH_MAX_DEPTH + 1)).error.find("too deep"), std::string::npos);

    // A hand-made stream far deeper than the writer allows: refused, not a stack overflow.
    std::vector<uint8_t> deep = {'E', 'O', 'G', 'R', 1,   0,   3,   0,   0, 0, 0, 5,
                                 0,   0,   0,   'C', 'h', 'a', 'i', 'n', 1, 0, 0, 0};
    // Each round nests one more node in the last, 900000 bytes in all. The stream ends inside the
    // innermost node, yet the error must be about depth, so the reader has to stop before it gets
    // there.
    for (int i = 0; i < 100000; ++i) {
        const uint8_t next[] = {0, 0, 0, 0, 3, 0, 0, 0, 0}; // value 0, then an owned Chain (class 0)
        deep.insert(deep.end(), std::begin(next), std::end(next));
    }
    EXPECT_NE(ReadGraph(registry, deep, read).error.find("too deep"), std::string::npos);
}

// A name or a type that is already taken is refused. A refused call leaves nothing behind: Circle
// fails under the name "Shape" and can still be registered afterwards.
TEST(ObjectGraphRegistryTest, NamesAndTypesAreUnique) {
    ClassRegistry registry;
    EXPECT_TRUE(registry.Register<Shape>("Shape"));
    EXPECT_FALSE(registry.Register<Circle>("Shape"));
    EXPECT_FALSE(registry.Register<Shape>("Other"));
    // The extra parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_TRUE((registry.Register<Circle, Shape>("Circle")));
    EXPECT_EQ(registry.FindByName("Circle"), registry.FindByType(typeid(Circle)));
    EXPECT_EQ(registry.FindByName("Nope"), nullptr);
}

} // namespace
} // namespace eng

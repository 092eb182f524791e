/*
 * Fights a battle between two armies of jointed humanoids directly on a Bullet world. The
 * constructor fills the world with a floor and both formations; Step then pulls the living
 * soldiers forward, moves their capsules and horse volumes, and advances the world once.
 * KillDownTo turns soldiers limp between steps, and the counters and FrontGap read the state the
 * last step left. The world holds raw pointers to shapes, bodies, joints and tags owned by the
 * Ragdoll entries, so that list must not grow or move once it is built.
 */
#include "bench/battle/BareBullet.hpp"

#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace bench {

namespace {

// What the engine uses for the same things (box margin, limit firmness, pin stiffness, dead damping).
constexpr float BOX_MARGIN = 0.04f;
// Share of a joint's limit error that the solver corrects in one step; the stop parameter is set
// on the locked axes as well as the limited ones.
constexpr float LIMIT_ERP = 0.8f;
// The middle Euler angle of a joint becomes ambiguous at 90 degrees, so its limits stop just short
// of that.
constexpr float MAX_MIDDLE_DEGREES = 89.0f;
// Acceleration per metre (or radian) of error, not a force: Pull changes velocities directly, so a
// body's mass plays no part.
constexpr float PIN_STIFFNESS = 10000.0f;
// Multiplied by a part's mass in Kill, so a limp joint still resists swinging a little.
constexpr float DEAD_DAMPING = 0.05f;
constexpr float ANGULAR_DRAG = 0.05f;
// Formation: columns across, spacing across and between rows.
constexpr int COLUMNS = 6;
constexpr float ACROSS = 1.0f;
constexpr float BETWEEN_ROWS = 1.2f;
// A pulled target holds while an enemy's hips are this close, or a comrade's this close ahead in its file.
constexpr float HOLD_DISTANCE = 0.9f;
constexpr float FILE_DISTANCE = 0.9f;
constexpr float FILE_WIDTH = 0.5f;

// The names ToBt and ToGlm are overloaded for vectors and quaternions.
btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Component order matters here: btQuaternion takes w last, while the glm::quat constructor used in
// the reverse conversion takes it first.
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// Turns a drag meant as "divide the velocity by 1 + drag * dt each step" into Bullet's damping,
// which multiplies the velocity by (1 - damping)^dt. With drag 0.05 and dt 0.02 the step factor is
// 1 / 1.001, so the damping is 1 - 1.001^-50, about 0.049. A zero, negative or NaN drag gives 0;
// dt must be above zero.
float DampingFor(float drag, float dt) {
    if (!(drag > 0.0f)) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Gives the rotation as axis times angle in radians, taking the short way round: q and -q are the
// same turn, and flipping to w >= 0 keeps the angle within half a turn. A quarter turn about y has
// sine 0.707 and w 0.707, so the factor is 2 * 0.785 / 0.707 and the result has length 1.571.
glm::vec3 RotationVector(glm::quat q) {
    if (q.w < 0.0f) q = -q;
    const glm::vec3 axis(q.x, q.y, q.z);
    const float sine = glm::length(axis);
    // Near zero the sine of the half angle equals the half angle, so doubling is exact enough and
    // avoids dividing by almost nothing.
    if (sine < 1e-7f) return axis * 2.0f;
    return axis * (2.0f * std::atan2(sine, q.w) / sine);
}

// Hung on a collision object's user pointer for PairFilter to read. Group 0 means no group, so
// such bodies may hit each other even within one ragdoll.
struct Tag {
    int ignoreGroup = 0;
    bool trigger = false;
};

// The engine's broadphase rule: layer matrix, triggers never (they run their own tests), never static
// against static, never two bodies of one ragdoll.
class PairFilter final : public btOverlapFilterCallback {
public:
    // Both layers must accept each other, so a mask bit missing on either side is enough to drop
    // the pair. The client object is the collision object the world registered with the proxy.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask)) return false;
        if (!(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask)) return false;
        const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        const auto* tagA = static_cast<const Tag*>(a->getUserPointer());
        const auto* tagB = static_cast<const Tag*>(b->getUserPointer());
        // The floor and the weapons carry no tag; for them the layers and the static test above
        // decide alone.
        if (!tagA || !tagB) return true;
        if (tagA->trigger || tagB->trigger) return false;
        return tagA->ignoreGroup == 0 || tagA->ignoreGroup != tagB->ignoreGroup;
    }
};

// One soldier with everything it owns in the world. Members are destroyed in reverse order, so
// joints go before the bodies they link and bodies before their shapes; keep that order when
// adding fields. Bodies point at the tags inside this struct, so an entry must stay at its address
// after Build.
struct Ragdoll {
    int team = 0;
    bool alive = true;
    Tag tag;
    glm::vec3 root{0.0f};         // target root on the ground
    glm::vec3 previousRoot{0.0f}; // last step's, for the target speed
    glm::quat facing{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btGeneric6DofSpring2Constraint>> joints; // joints[i] hangs body i + 1
    // The soldier's own moving capsule, its weapon and its horse's volume, when the game has them.
    std::unique_ptr<btCapsuleShape> moverShape;
    std::unique_ptr<btCompoundShape> moverCompound;
    std::unique_ptr<btRigidBody> mover;
    bool kinematicMover = false;
    std::unique_ptr<btRigidBody> weapon;
    std::unique_ptr<btGeneric6DofSpring2Constraint> weaponJoint;
    std::unique_ptr<btBoxShape> horseShape;
    std::unique_ptr<btCollisionObject> horse;
    Tag horseTag;
};

// A trigger's overlap test as the engine runs it: every touching object its layer allows.
struct OverlapCount final : btCollisionWorld::ContactResultCallback {
    // The mask is that of the trigger's layer. Only the other object's group is checked against
    // it, not the other object's own mask.
    explicit OverlapCount(int mask) : mask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (proxy->m_collisionFilterGroup & mask) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Counts contact points that really penetrate, so one object touching at four points adds
        // four; points merely within the contact margin have a distance of zero or more and are
        // left out.
        if (point.getDistance() < 0.0f) ++touching;
        return 0.0f;
    }
    int mask;
    int touching = 0;
};

} // namespace

struct BareBattle::Impl {
    explicit Impl(const BareBattleSpec& spec);
    ~Impl();

    void Build(Ragdoll& ragdoll);
    void BuildExtras(Ragdoll& ragdoll, bool weapon, bool rider, bool horse);
    void Pull(Ragdoll& ragdoll);
    void MoveExtras(Ragdoll& ragdoll);
    void Kill(Ragdoll& ragdoll);
    void SetLayer(btCollisionObject& object, int layer);
    [[nodiscard]] float NearestEnemy(const Ragdoll& ragdoll) const;
    [[nodiscard]] bool Blocked(const Ragdoll& ragdoll) const;
    [[nodiscard]] glm::vec3 Hips(const Ragdoll& ragdoll) const {
        return ToGlm(ragdoll.bodies.front()->getWorldTransform().getOrigin());
    }

    BareBattleSpec spec;
    std::vector<eng::HumanoidPart> layout;
    // The world is constructed from the addresses of the four members above it, so they must be
    // declared first; that also makes them outlive it.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PairFilter filter;
    btBoxShape floorShape{btVector3(100.0f, 1.0f, 100.0f)};
    btCollisionObject floor;
    // Shared by the weapons, which need a shape to be bodies but should touch nothing.
    btEmptyShape emptyShape;
    std::vector<Ragdoll> ragdolls;
    // Index in the layout of the right hand, the body a weapon is joined to; it stays 0 if the
    // layout has no such bone.
    std::size_t rightHand = 0;
    int overlaps = 0; // trigger contacts found, so the tests are not optimised away
};

BareBattle::Impl::Impl(const BareBattleSpec& spec_)
    : spec(spec_), layout(eng::HumanoidLayout(spec_.humanoid)), dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration) {
    // Set before anything is added, because adding an object already creates its pairs through
    // this filter.
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Without this the world would recompute the bounding boxes of sleeping objects too in each
    // step.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(btVector3(0.0f, eng::PhysicsWorld::DEFAULT_GRAVITY, 0.0f));
    btContactSolverInfo& info = world.getSolverInfo();
    // At least one iteration, whatever the spec asks for.
    info.m_numIterations = std::max(1, spec.solver.iterations);
    info.m_splitImpulse = spec.solver.splitImpulse ? 1 : 0;
    int mode = info.m_solverMode;
    // Sets or clears one bit and leaves the rest of Bullet's default solver mode as it was.
    const auto flag = [&mode](int bit, bool on) { mode = on ? (mode | bit) : (mode & ~bit); };
    flag(SOLVER_USE_WARMSTARTING, spec.solver.warmStarting);
    flag(SOLVER_ENABLE_FRICTION_DIRECTION_CACHING, spec.solver.frictionDirectionCaching);
    info.m_solverMode = mode;

    floorShape.setMargin(BOX_MARGIN);
    floor.setCollisionShape(&floorShape);
    floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    floor.setFriction(spec.humanoid.material.friction);
    // The box is 1 m thick either side of its centre, so a centre at y = -1 puts the walking
    // surface at y = 0, where the soldiers' roots stand.
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -1.0f, 0.0f)));
    world.addCollisionObject(&floor, 1 << spec.floorLayer,
                             static_cast<int>(spec.layerMasks[spec.floorLayer]));

    // Two facing formations of COLUMNS across, a little jitter so no two rows meet exactly.
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i].bone == eng::HumanoidBone::HandRight) rightHand = i;
    }
    const BareExtras& extras = spec.extras;
    std::mt19937_64 random(spec.seed);
    std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
    const int perSide = std::max(0, spec.perSide);
    // Sized once, before any body is built: Build stores pointers into these entries, and a later
    // reallocation would leave them dangling.
    ragdolls.resize(static_cast<std::size_t>(perSide) * 2);
    int group = 0;
    for (int team = 0; team < 2; ++team) {
        const float forward = team == 0 ? 1.0f : -1.0f;
        for (int i = 0; i < perSide; ++i) {
            Ragdoll& ragdoll = ragdolls[static_cast<std::size_t>(team * perSide + i)];
            ragdoll.team = team;
            // Counting starts at 1, as 0 would let the parts of a ragdoll collide with each other.
            ragdoll.tag.ignoreGroup = spec.humanoid.selfCollision ? 0 : ++group;
            const int column = i % COLUMNS;
            const int row = i / COLUMNS;
            // Centres the six columns on x = 0: column 0 lies at -2.5 and column 5 at 2.5, before
            // the jitter.
            const float x = (static_cast<float>(column) - 0.5f * (COLUMNS - 1)) * ACROSS + jitter(random);
            // Team 0 stands on the negative side and team 1 on the positive one, further rows
            // behind. With a start distance of 10, team 0's first row is at z = -5 and its second
            // at -6.2, mirrored for team 1.
            const float z = -forward * (0.5f * spec.startDistance + static_cast<float>(row) * BETWEEN_ROWS) +
                            jitter(random);
            ragdoll.root = ragdoll.previousRoot = {x, 0.0f, z};
            // Local +z is a soldier's forward, so team 1 is turned half round to face team 0.
            ragdoll.facing = glm::angleAxis(team == 0 ? 0.0f : glm::pi<float>(), glm::vec3(0, 1, 0));
            Build(ragdoll);
            // Riders come last in each army, the foot soldiers first carry the weapons.
            const bool rider = i >= perSide - extras.kinematicMovers;
            // With 30 a side, 5 kinematic movers and 3 horses, soldiers 25 to 29 are riders and 25
            // to 27 have a horse volume.
            const bool horse = rider && i - (perSide - extras.kinematicMovers) < extras.horses;
            BuildExtras(ragdoll, i < extras.weapons, rider, horse);
        }
    }
}

// Takes everything out of the world while it still exists, constraints before the bodies they
// refer to. The memory itself is freed afterwards, when the ragdolls member is destroyed.
BareBattle::Impl::~Impl() {
    for (Ragdoll& ragdoll : ragdolls) {
        if (ragdoll.weaponJoint) world.removeConstraint(ragdoll.weaponJoint.get());
        for (auto& joint : ragdoll.joints)
            world.removeConstraint(joint.get());
        for (auto& body : ragdoll.bodies)
            world.removeRigidBody(body.get());
        if (ragdoll.weapon) world.removeRigidBody(ragdoll.weapon.get());
        if (ragdoll.mover) world.removeRigidBody(ragdoll.mover.get());
        if (ragdoll.horse) world.removeCollisionObject(ragdoll.horse.get());
    }
    world.removeCollisionObject(&floor);
}

// As BuildHumanoidPuppet and the physics world make it: one convex shape per body (no compound), inertia
// from the shape, the puppet's sleeping and damping, joints locked linearly and limited angularly with
// springs towards the rest pose.
void BareBattle::Impl::Build(Ragdoll& ragdoll) {
    const float dt = spec.step;
    for (const eng::HumanoidPart& part : layout) {
        std::unique_ptr<btCollisionShape> shape;
        switch (part.shape) {
        case eng::ColliderShape::Box: {
            // Bullet wants half extents; the lower bound keeps a flat part from becoming a box
            // without thickness.
            const glm::vec3 half = glm::max(part.size * 0.5f, glm::vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // A thin box gets a margin of a fifth of its smallest half extent: 0.1 gives 0.02, and
            // from 0.2 upwards the full 0.04 applies.
            box->setMargin(std::min(BOX_MARGIN, 0.2f * std::min({half.x, half.y, half.z})));
            shape = std::move(box);
            break;
        }
        case eng::ColliderShape::Sphere:
            shape = std::make_unique<btSphereShape>(part.size.x);
            break;
        case eng::ColliderShape::Capsule: {
            const float radius = part.size.x;
            // The part's height includes the round ends, Bullet's does not: radius 0.05 and height
            // 0.4 leave a straight piece of 0.3. A height below two radii gives 0, which is a
            // ball.
            const float straight = std::max(0.0f, part.size.y - 2.0f * radius);
            if (part.axis == 0) {
                shape = std::make_unique<btCapsuleShapeX>(radius, straight);
            } else if (part.axis == 2) {
                shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
            } else {
                shape = std::make_unique<btCapsuleShape>(radius, straight);
            }
            break;
        }
        }
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(part.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(part.mass, nullptr, shape.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        // Part centres are relative to the root in the soldier's own frame. Each body takes the
        // facing as its rotation, which is why Pull can use the facing as the target for them all.
        const btTransform pose(ToBt(ragdoll.facing), ToBt(ragdoll.root + ragdoll.facing * part.centre));
        body->setWorldTransform(pose);
        // The body was constructed at the identity, so its interpolation transform needs the
        // starting pose as well.
        body->setInterpolationWorldTransform(pose);
        body->setFriction(spec.humanoid.material.friction);
        body->setRestitution(spec.humanoid.material.bounciness);
        body->setDamping(DampingFor(0.0f, dt), DampingFor(ANGULAR_DRAG, dt));
        // Must come before the body is added, since the filter reads the tag while pairs are being
        // made.
        body->setUserPointer(&ragdoll.tag);
        // Keeps a living soldier's bodies from falling asleep; Kill lifts this again.
        body->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get(), 1 << spec.aliveLayer,
                           static_cast<int>(spec.layerMasks[spec.aliveLayer]));
        ragdoll.shapes.push_back(std::move(shape));
        ragdoll.bodies.push_back(std::move(body));
    }
    // Starts at 1 because part 0 has no parent. It runs after all bodies exist, so a parent may
    // stand anywhere in the layout.
    for (std::size_t i = 1; i < layout.size(); ++i) {
        const eng::HumanoidPart& part = layout[i];
        btRigidBody& self = *ragdoll.bodies[i];
        btRigidBody& parent = *ragdoll.bodies[static_cast<std::size_t>(part.parent)];
        const btVector3 anchor = ToBt(ragdoll.root + ragdoll.facing * part.jointAnchor);
        const btTransform& poseB = self.getWorldTransform();
        const btTransform& poseA = parent.getWorldTransform();
        const btTransform frameB(btMatrix3x3::getIdentity(), poseB.invXform(anchor));
        // The parent's frame is the child's frame seen from the parent, so both coincide in the
        // build pose. That makes the joint angles zero there, and zero the equilibrium of the
        // springs below.
        const btTransform frameA = poseA.inverse() * btTransform(poseB.getBasis(), anchor);
        auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(parent, self, frameA, frameB, RO_XYZ);
        for (int axis = 0; axis < 3; ++axis) {
            // Equal lower and upper limits lock the axis.
            joint->setLimit(axis, 0.0f, 0.0f);
            const float range = axis == 1 ? MAX_MIDDLE_DEGREES : 180.0f;
            const float low = std::clamp(part.angularLow[axis], -range, range);
            const float high = std::clamp(part.angularHigh[axis], -range, range);
            // The constraint measures the angles with the opposite sign, so the limits are negated
            // and swapped: a part allowed -30 to 60 degrees becomes -60 to 30.
            joint->setLimit(3 + axis, -glm::radians(high), -glm::radians(low));
        }
        for (int index = 0; index < 6; ++index)
            joint->setParam(BT_CONSTRAINT_STOP_ERP, LIMIT_ERP, index);
        for (int axis = 0; axis < 3; ++axis) {
            joint->enableSpring(3 + axis, true);
            // Scaled by the child's mass, so one strength setting serves heavy and light parts
            // alike.
            joint->setStiffness(3 + axis, spec.humanoid.muscleStrength * part.mass);
            joint->setDamping(3 + axis, spec.muscleDamping * part.mass);
            joint->setEquilibriumPoint(3 + axis, 0.0f);
        }
        // The flag switches off collisions between the two linked bodies, even when the ragdoll
        // may otherwise collide with itself.
        world.addConstraint(joint.get(), true);
        ragdoll.joints.push_back(std::move(joint));
    }
}

// As the engine builds them: the capsule as a one-child compound (its centre is off the body's origin)
// with rotation frozen and no sleep, a kinematic one for a rider; the weapon as a body with the empty
// shape and a 1 m ball's inertia, its joint locked on all six axes at the hand; the horse volume as a
// trigger object out of the broadphase pairs.
void BareBattle::Impl::BuildExtras(Ragdoll& ragdoll, bool weapon, bool rider, bool horse) {
    const BareExtras& extras = spec.extras;
    const float dt = spec.step;
    if (const std::optional<BareMover>& mover = extras.mover) {
        const float radius = std::max(1e-4f, mover->radius);
        ragdoll.moverShape =
            std::make_unique<btCapsuleShape>(radius, std::max(0.0f, mover->height - 2.0f * radius));
        ragdoll.moverCompound = std::make_unique<btCompoundShape>(false, 1);
        ragdoll.moverCompound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(mover->centre)),
                                             ragdoll.moverShape.get());
        // Mass 0 makes the body immovable for the solver; a rider's capsule moves only when
        // MoveExtras places it.
        const float mass = rider ? 0.0f : mover->mass;
        btVector3 inertia(0, 0, 0);
        if (!rider) ragdoll.moverCompound->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, ragdoll.moverCompound.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        const btTransform pose(ToBt(ragdoll.facing), ToBt(ragdoll.root));
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        body->setFriction(mover->material.friction);
        body->setRestitution(mover->material.bounciness);
        body->setAngularFactor(btVector3(0, 0, 0));
        body->setDamping(DampingFor(0.0f, dt), DampingFor(ANGULAR_DRAG, dt));
        // Sharing the ragdoll's tag keeps the capsule from pushing its own soldier's limbs when
        // the ragdoll has an ignore group.
        body->setUserPointer(&ragdoll.tag);
        if (rider)
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(DISABLE_DEACTIVATION);
        // Keeps both the shift and the mask lookup within 32 layers.
        const int layer = std::clamp(mover->layer, 0, 31);
        world.addRigidBody(body.get(), 1 << layer,
                           static_cast<int>(spec.layerMasks[static_cast<std::size_t>(layer)]));
        ragdoll.mover = std::move(body);
        ragdoll.kinematicMover = rider;
    }
    if (const std::optional<BareWeapon>& held = extras.weapon; held && weapon) {
        btRigidBody& hand = *ragdoll.bodies[rightHand];
        // A solid ball has 2/5 * m * r^2, and a radius of 0.5 makes that 0.1 * m. It is given by
        // hand because the empty shape has no volume to derive it from.
        const float moment = 0.1f * held->mass;
        btRigidBody::btRigidBodyConstructionInfo info(held->mass, nullptr, &emptyShape,
                                                      btVector3(moment, moment, moment));
        auto body = std::make_unique<btRigidBody>(info);
        const btTransform& pose = hand.getWorldTransform();
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        body->setDamping(DampingFor(0.0f, dt), DampingFor(ANGULAR_DRAG, dt));
        body->forceActivationState(DISABLE_DEACTIVATION);
        const int layer = std::clamp(held->layer, 0, 31);
        world.addRigidBody(body.get(), 1 << layer,
                           static_cast<int>(spec.layerMasks[static_cast<std::size_t>(layer)]));
        const btTransform frameB = btTransform::getIdentity();
        // The weapon starts exactly at the hand's pose, so this comes out as the identity apart
        // from rounding.
        const btTransform frameA = hand.getWorldTransform().inverse() * pose;
        auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(hand, *body, frameA, frameB, RO_XYZ);
        for (int index = 0; index < 6; ++index) {
            joint->setLimit(index, 0.0f, 0.0f);
            joint->setParam(BT_CONSTRAINT_STOP_ERP, LIMIT_ERP, index);
        }
        world.addConstraint(joint.get(), true);
        ragdoll.weapon = std::move(body);
        ragdoll.weaponJoint = std::move(joint);
    }
    if (const std::optional<BareHorse>& volume = extras.horse; volume && horse) {
        ragdoll.horseShape =
            std::make_unique<btBoxShape>(ToBt(glm::max(volume->size * 0.5f, glm::vec3(1e-4f))));
        // The same fifth of the smallest half extent as for the body boxes: a smallest side of 0.3
        // gives 0.03.
        ragdoll.horseShape->setMargin(
            std::min(BOX_MARGIN, 0.2f * std::min({volume->size.x, volume->size.y, volume->size.z}) * 0.5f));
        ragdoll.horse = std::make_unique<btCollisionObject>();
        ragdoll.horse->setCollisionShape(ragdoll.horseShape.get());
        ragdoll.horse->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Set before the volume is added, for the same reason as the ragdoll's tag.
        ragdoll.horseTag.trigger = true;
        ragdoll.horse->setUserPointer(&ragdoll.horseTag);
        ragdoll.horse->setWorldTransform(
            btTransform(ToBt(ragdoll.facing), ToBt(ragdoll.root + ragdoll.facing * volume->centre)));
        const int layer = std::clamp(volume->layer, 0, 31);
        world.addCollisionObject(ragdoll.horse.get(), 1 << layer,
                                 static_cast<int>(spec.layerMasks[static_cast<std::size_t>(layer)]));
    }
}

// The capsule keeps up with the pulled root (a dead soldier's stays by its hips), a rider's is placed on
// it, and the horse volume moves along and takes its overlap test.
void BareBattle::Impl::MoveExtras(Ragdoll& ragdoll) {
    const float dt = spec.step;
    if (btRigidBody* mover = ragdoll.mover.get()) {
        const btTransform pose(ToBt(ragdoll.facing), ToBt(ragdoll.root));
        if (ragdoll.kinematicMover) {
            mover->setWorldTransform(pose);
        } else {
            glm::vec3 goal = ragdoll.alive ? ragdoll.root : Hips(ragdoll);
            // For a living soldier this relies on Pull having run in the same step, as the root's
            // travel is measured against previousRoot.
            glm::vec3 wanted = ragdoll.alive ? (ragdoll.root - ragdoll.previousRoot) / dt : glm::vec3(0.0f);
            const glm::vec3 at = ToGlm(mover->getWorldTransform().getOrigin());
            // Adds a fifth of the remaining offset per step, so drift fades instead of jumping.
            // Lagging 0.1 m at a step of 0.02 adds 1 m/s.
            wanted += 0.2f * (goal - at) / dt;
            const btVector3 velocity = mover->getLinearVelocity();
            // The vertical speed is left to gravity and contacts; only the horizontal part is
            // steered.
            mover->setLinearVelocity(btVector3(wanted.x, velocity.y(), wanted.z));
        }
    }
    if (btCollisionObject* horse = ragdoll.horse.get()) {
        horse->setWorldTransform(btTransform(
            ToBt(ragdoll.facing), ToBt(ragdoll.root + ragdoll.facing * spec.extras.horse->centre)));
        // Moving the transform does not move the object's box in the broadphase, so it is
        // refreshed here.
        world.updateSingleAabb(horse);
        const int layer = std::clamp(spec.extras.horse->layer, 0, 31);
        OverlapCount overlap(static_cast<int>(spec.layerMasks[static_cast<std::size_t>(layer)]));
        world.contactTest(horse, overlap);
        overlaps += overlap.touching;
    }
}

// Horizontal distance between hips, compared squared with one root at the end. Infinity when no
// enemy is alive.
float BareBattle::Impl::NearestEnemy(const Ragdoll& ragdoll) const {
    const glm::vec3 hips = Hips(ragdoll);
    float best = std::numeric_limits<float>::infinity();
    for (const Ragdoll& other : ragdolls) {
        if (other.team == ragdoll.team || !other.alive) continue;
        const glm::vec3 d = Hips(other) - hips;
        best = std::min(best, d.x * d.x + d.z * d.z);
    }
    return std::sqrt(best);
}

// Tells whether the pulled root must wait this step. It scans the whole battle for each soldier,
// so the cost of a step grows with the square of the army size.
bool BareBattle::Impl::Blocked(const Ragdoll& ragdoll) const {
    const glm::vec3 hips = Hips(ragdoll);
    const glm::vec3 forward = ragdoll.facing * glm::vec3(0.0f, 0.0f, 1.0f);
    for (const Ragdoll& other : ragdolls) {
        if (&other == &ragdoll || !other.alive) continue;
        glm::vec3 d = Hips(other) - hips;
        d.y = 0.0f;
        if (other.team != ragdoll.team) {
            // An enemy stops the soldier from any side, not only from the front.
            if (glm::dot(d, d) < HOLD_DISTANCE * HOLD_DISTANCE) return true;
            continue;
        }
        // Splits the offset into a part along the facing and a part across it. A comrade 0.8 ahead
        // and 0.3 aside blocks; one 0.6 aside is in another file and does not.
        const float ahead = glm::dot(d, forward);
        if (ahead > 0.0f && ahead < FILE_DISTANCE && glm::length(d - ahead * forward) < FILE_WIDTH)
            return true;
    }
    return false;
}

// The puppet's pin at weight 1 towards the rest pose standing on the pulled root.
void BareBattle::Impl::Pull(Ragdoll& ragdoll) {
    const float dt = spec.step;
    // Saved before the root may move. When the soldier is blocked the two stay equal, the target
    // speed is zero and the pin holds it in place.
    ragdoll.previousRoot = ragdoll.root;
    if (!Blocked(ragdoll)) ragdoll.root += ragdoll.facing * glm::vec3(0.0f, 0.0f, spec.runSpeed * dt);
    const glm::vec3 targetVelocity = (ragdoll.root - ragdoll.previousRoot) / dt;
    const float stiffness = PIN_STIFFNESS;
    // Critical damping for a unit mass: 200 at a stiffness of 10000, which brings a body to its
    // target without swinging past it.
    const float damping = 2.0f * std::sqrt(stiffness);
    // Solves the spring for the end of the step, so it stays stable at this stiffness. With dt
    // 0.02 the divisor is 1 + 4 + 4 = 9; an error of 0.01 m at matching speed gives 0.22 m/s,
    // closing 4/9 of the gap in that step.
    const float scale = dt / (1.0f + damping * dt + stiffness * dt * dt);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        btRigidBody& body = *ragdoll.bodies[i];
        const btTransform& pose = body.getWorldTransform();
        const glm::vec3 error = ragdoll.root + ragdoll.facing * layout[i].centre - ToGlm(pose.getOrigin());
        const glm::vec3 velocity = ToGlm(body.getLinearVelocity());
        const glm::vec3 dv = scale * (stiffness * error + damping * (targetVelocity - velocity));
        // The turn that leads from the current rotation to the facing, in world axes. The target
        // does not spin, so the damping below acts on the body's whole angular velocity.
        const glm::vec3 turn = RotationVector(ragdoll.facing * glm::inverse(ToGlm(pose.getRotation())));
        const glm::vec3 dw = scale * (stiffness * turn - damping * ToGlm(body.getAngularVelocity()));
        body.setLinearVelocity(body.getLinearVelocity() + ToBt(dv) * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() + ToBt(dw) * body.getAngularFactor());
        body.activate(true);
    }
}

// The layer is used as it stands, so it has to lie within 0 to 31. An object outside the world has
// no proxy and is left alone.
void BareBattle::Impl::SetLayer(btCollisionObject& object, int layer) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy) return;
    proxy->m_collisionFilterGroup = 1 << layer;
    proxy->m_collisionFilterMask = static_cast<int>(spec.layerMasks[static_cast<std::size_t>(layer)]);
    // Recreates the proxy, so pairs made under the old layer are dropped and filtered anew.
    world.refreshBroadphaseProxy(&object);
}

void BareBattle::Impl::Kill(Ragdoll& ragdoll) {
    ragdoll.alive = false;
    for (std::size_t i = 1; i < layout.size(); ++i) {
        btGeneric6DofSpring2Constraint& joint = *ragdoll.joints[i - 1];
        for (int axis = 0; axis < 3; ++axis) {
            // Without stiffness the spring no longer pulls towards the rest pose, but the joint's
            // limits remain, so the body goes limp and stays in one piece.
            joint.setStiffness(3 + axis, 0.0f);
            joint.setDamping(3 + axis, DEAD_DAMPING * layout[i].mass);
        }
    }
    // As the game's death: the hips and the bodies hanging straight from them take the dead layer.
    for (std::size_t i = 0; i < layout.size(); ++i) {
        btRigidBody& body = *ragdoll.bodies[i];
        // Parts further out keep the alive layer and go on colliding as before.
        if (layout[i].parent <= 0) SetLayer(body, spec.deadLayer);
        // Has to be the forcing call: the ordinary setter leaves DISABLE_DEACTIVATION in place,
        // and the corpse could then never fall asleep.
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
}

BareBattle::BareBattle(const BareBattleSpec& spec) : m_impl(std::make_unique<Impl>(spec)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
BareBattle::~BareBattle() = default;

// The order of the soldiers does not affect who is blocked: Pull only changes velocities and its
// own root, while the hips it reads move in stepSimulation.
void BareBattle::Step() {
    Impl& impl = *m_impl;
    for (Ragdoll& ragdoll : impl.ragdolls) {
        if (ragdoll.alive) impl.Pull(ragdoll);
        impl.MoveExtras(ragdoll);
    }
    // Zero substeps makes Bullet take a single step of exactly this length, with no time carried
    // over to the next call.
    impl.world.stepSimulation(impl.spec.step, 0, impl.spec.step);
}

// Kills until at most this many are left on the team; a negative number counts as 0, and a team
// already that small is untouched. From 20 living down to 15 makes five kills.
void BareBattle::KillDownTo(int team, int living) {
    Impl& impl = *m_impl;
    // The enemy's middle: the living soldiers nearest to it fall first, as at a front line.
    glm::vec3 enemy(0.0f);
    // With no living enemy the middle stays at the origin. It is worked out once, as the kills
    // below do not change the other team.
    int count = 0;
    for (const Ragdoll& ragdoll : impl.ragdolls) {
        if (ragdoll.team != team && ragdoll.alive) {
            enemy += impl.Hips(ragdoll);
            ++count;
        }
    }
    if (count > 0) enemy /= static_cast<float>(count);
    while (Living(team) > std::max(0, living)) {
        Ragdoll* front = nullptr;
        float best = std::numeric_limits<float>::infinity();
        for (Ragdoll& ragdoll : impl.ragdolls) {
            if (ragdoll.team != team || !ragdoll.alive) continue;
            const glm::vec3 d = impl.Hips(ragdoll) - enemy;
            const float distance = d.x * d.x + d.z * d.z;
            if (distance < best) {
                best = distance;
                front = &ragdoll;
            }
        }
        // Ends the loop if no distance compares as smaller, for example when positions have become
        // NaN; otherwise it would never finish.
        if (!front) break;
        impl.Kill(*front);
    }
}

int BareBattle::Living(int team) const {
    return static_cast<int>(std::count_if(m_impl->ragdolls.begin(), m_impl->ragdolls.end(),
                                          [team](const Ragdoll& r) { return r.team == team && r.alive; }));
}

// Counts rigid bodies only, so the floor and the horse volumes are left out.
int BareBattle::Bodies() const {
    int bodies = 0;
    for (const Ragdoll& ragdoll : m_impl->ragdolls)
        bodies +=
            static_cast<int>(ragdoll.bodies.size()) + (ragdoll.mover ? 1 : 0) + (ragdoll.weapon ? 1 : 0);
    return bodies;
}

int BareBattle::Joints() const {
    int joints = 0;
    for (const Ragdoll& ragdoll : m_impl->ragdolls)
        joints += static_cast<int>(ragdoll.joints.size()) + (ragdoll.weaponJoint ? 1 : 0);
    return joints;
}

// Kill does not touch the capsule or the weapon, so these keep their ban on sleeping and go on
// counting after their soldier's own bodies have come to rest.
int BareBattle::AwakeBodies() const {
    int awake = 0;
    for (const Ragdoll& ragdoll : m_impl->ragdolls) {
        for (const auto& body : ragdoll.bodies)
            awake += body->isActive() ? 1 : 0;
        awake += ragdoll.mover && ragdoll.mover->isActive() ? 1 : 0;
        awake += ragdoll.weapon && ragdoll.weapon->isActive() ? 1 : 0;
    }
    return awake;
}

// Counts object pairs for which the dispatcher holds a contact record, not the contact points in
// them.
int BareBattle::Manifolds() const {
    return m_impl->dispatcher.getNumManifolds();
}

// Asking for team 0 alone is enough, since the distance is the same from either side. Infinity
// when one of the armies has nobody left.
float BareBattle::FrontGap() const {
    float best = std::numeric_limits<float>::infinity();
    for (const Ragdoll& ragdoll : m_impl->ragdolls) {
        if (ragdoll.team == 0 && ragdoll.alive) best = std::min(best, m_impl->NearestEnemy(ragdoll));
    }
    return best;
}

} // namespace bench

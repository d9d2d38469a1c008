#include "platform/packages/vehicle/car_controller.h"

#include "platform/core/engine.h"
#include "platform/physics/bullet_access.h"
#include "platform/physics/rigidbody.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

namespace rg {

RG_REGISTER(CarController)

namespace {

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The wheels look for ground: not the car itself, not triggers.
class GroundRaycaster final : public btVehicleRaycaster {
 public:
  GroundRaycaster(btDiscreteDynamicsWorld& world, const btRigidBody& chassis) : world_(world), chassis_(chassis) {}
  bool blind = false;  // finds nothing: for a vehicle readied before it drives

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    if (blind) return nullptr;
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& a, const btVector3& b, const btCollisionObject& self)
          : ClosestRayResultCallback(a, b), chassis(self) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != &chassis && object->hasContactResponse();
      }
      const btCollisionObject& chassis;
    } callback(from, to, chassis_);
    world_.rayTest(from, to, callback);
    if (!callback.hasHit()) return nullptr;
    const btRigidBody* ground = btRigidBody::upcast(callback.m_collisionObject);
    if (!ground) return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    return const_cast<btRigidBody*>(ground);
  }

 private:
  btDiscreteDynamicsWorld& world_;
  const btRigidBody& chassis_;
};

btRaycastVehicle::btVehicleTuning TuningOf(const CarController& c, const Rigidbody& rigidbody) {
  btRaycastVehicle::btVehicleTuning tuning;
  const float mass = rigidbody.mass();
  tuning.m_suspensionStiffness = c.suspensionStiffness;
  tuning.m_suspensionCompression = c.suspensionCompression;
  tuning.m_suspensionDamping = c.suspensionRelaxation;
  tuning.m_frictionSlip = c.tyreGrip;
  tuning.m_maxSuspensionTravelCm = c.suspensionRestLength * 100.0f;
  tuning.m_maxSuspensionForce = std::max(6000.0f, 2.0f * mass * 9.81f);
  return tuning;
}

}  // namespace

// The car keeps a pointer to the raycaster, so the raycaster is declared first and destroyed last.
// The chassis pointer is not owned; EnsureVehicle compares it with the current body.
struct CarController::Vehicle {
  Vehicle(btDiscreteDynamicsWorld& world, btRigidBody& body, const btRaycastVehicle::btVehicleTuning& tuning)
      : chassis(&body), raycaster(world, body), car(tuning, &body, &raycaster) {}
  btRigidBody* chassis;
  GroundRaycaster raycaster;
  btRaycastVehicle car;
};

CarController::CarController() = default;

// A new setting must be added to this list by hand, or copies silently get its default. The held
// controls start at zero in the copy.
CarController::CarController(const CarController& other)
    : Component(other),
      wheelPositions(other.wheelPositions),
      wheelModels(other.wheelModels),
      wheelRadius(other.wheelRadius),
      suspensionRestLength(other.suspensionRestLength),
      suspensionStiffness(other.suspensionStiffness),
      suspensionCompression(other.suspensionCompression),
      suspensionRelaxation(other.suspensionRelaxation),
      tyreGrip(other.tyreGrip),
      rollInfluence(other.rollInfluence),
      maximumSteerAngle(other.maximumSteerAngle),
      motorForce(other.motorForce),
      reverseForce(other.reverseForce),
      brakeForce(other.brakeForce),
      handbrakeForce(other.handbrakeForce),
      topSpeed(other.topSpeed),
      reverseTopSpeed(other.reverseTopSpeed) {}

CarController::~CarController() { DropVehicle(); }

void CarController::Move(float steering, float accel, float footbrake, float handbrake) {
  // std::clamp would pass NaN on into Bullet's forces. Infinity also gives 0, so a broken input
  // lets go of the control instead of pushing it to its limit.
  auto cut = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; };
  steering_ = cut(steering, -1.0f, 1.0f);
  accel_ = cut(accel, 0.0f, 1.0f);
  footbrake_ = cut(footbrake, -1.0f, 0.0f);
  handbrake_ = cut(handbrake, 0.0f, 1.0f);
}

float CarController::currentSpeed() const {
  const Rigidbody* body = GetComponent<Rigidbody>();
  if (!body) return 0.0f;
  // Metres per second to km/h: 10 m/s straight ahead gives 36, while a pure sideways slide gives
  // 0.
  return glm::dot(body->velocity(), transform().forward()) * 3.6f;
}

int CarController::wheelsOnGround() const {
  // A vehicle kept while the car is off stands on no ground.
  if (!vehicle_ || !PhysicsBullet::IsActionAttached(engine(), vehicle_->car)) return 0;
  int count = 0;
  for (int i = 0; i < vehicle_->car.getNumWheels(); ++i) count += vehicle_->car.getWheelInfo(i).m_raycastInfo.m_isInContact;
  return count;
}

// The vehicle waits for the car's return: its rigid body comes back on the same Bullet body.
void CarController::OnDisable() {
  if (vehicle_) PhysicsBullet::DetachAction(engine(), vehicle_->car);
}

void CarController::DropVehicle() {
  if (!vehicle_) return;
  PhysicsBullet::DetachAction(engine(), vehicle_->car);
  vehicle_->~Vehicle();
  vehicle_ = nullptr;
}

// A car switched off and on again (the robot changing into it) comes back on the same Bullet
// body, made anew: its vehicle is kept and its wheels mounted afresh, as a new vehicle's would be.
// Only a car on another body (or none) gets a vehicle of its own.
void CarController::EnsureVehicle() {
  Rigidbody* rigidbody = GetComponent<Rigidbody>();
  btRigidBody* body = rigidbody && !rigidbody->isKinematic() ? PhysicsBullet::BodyOf(*rigidbody) : nullptr;
  if (vehicle_ && vehicle_->chassis == body) {
    if (PhysicsBullet::IsActionAttached(engine(), vehicle_->car)) return;
    MountWheels(*rigidbody, *body, false);
    Drive(*rigidbody, *body);
    return;
  }
  DropVehicle();
  if (!body) return;
  MakeVehicle(*rigidbody, *body);
  Drive(*rigidbody, *body);
}

void CarController::Prepare() {
  Rigidbody* rigidbody = GetComponent<Rigidbody>();
  if (vehicle_ || !rigidbody || rigidbody->isKinematic()) return;
  btRigidBody* body = PhysicsBullet::PrepareBody(*rigidbody);
  if (!body) return;
  MakeVehicle(*rigidbody, *body);
  // One update outside the world sizes the vehicle's working lists; its wheels find no ground
  // and the body it pushes is made anew when the car comes on.
  vehicle_->raycaster.blind = true;
  vehicle_->car.updateVehicle(Time::fixedDeltaTime());
  vehicle_->raycaster.blind = false;
}

void CarController::MakeVehicle(Rigidbody& rigidbody, btRigidBody& body) {
  static_assert(sizeof(Vehicle) <= kVehicleRoom && alignof(Vehicle) <= 16, "the vehicle fits the room carried for it");
  vehicle_ = new (vehicleRoom_) Vehicle(PhysicsBullet::WorldOf(engine()), body, TuningOf(*this, rigidbody));
  vehicle_->car.setCoordinateSystem(0, 1, 2);
  MountWheels(rigidbody, body, true);
}

void CarController::Drive(Rigidbody& rigidbody, btRigidBody& body) {
  body.setActivationState(DISABLE_DEACTIVATION);
  PhysicsBullet::AttachAction(rigidbody, vehicle_->car);
}

// The wheels as a new vehicle's: added to a new one, or put back in the places they have (a
// kept vehicle's wheels carry its last drive, which a car coming back must not).
void CarController::MountWheels(Rigidbody& rigidbody, btRigidBody& body, bool add) {
  const btRaycastVehicle::btVehicleTuning tuning = TuningOf(*this, rigidbody);
  btRaycastVehicle& car = vehicle_->car;
  // Mounting points are given in the object's space; Bullet wants them in the body's, whose
  // frame sits where the chassis colliders put it.
  const Transform& t = transform();
  const btTransform objectFrame(btQuaternion(t.rotation().x, t.rotation().y, t.rotation().z, t.rotation().w),
                                ToBt(t.position()));
  const btTransform toBody = body.getWorldTransform().inverse() * objectFrame;
  const btVector3 down = toBody.getBasis() * btVector3(0, -1, 0);
  // With y up and z forward, an axle along -x makes Bullet's forward +z.
  const btVector3 axle = toBody.getBasis() * btVector3(-1, 0, 0);
  for (int i = 0; i < 4; ++i) {
    const bool front = i == FrontLeft || i == FrontRight;
    const btVector3 mount = toBody * ToBt(wheelPositions[static_cast<size_t>(i)]);
    if (add) {
      car.addWheel(mount, down, axle, suspensionRestLength, wheelRadius, tuning, front);
    } else {
      btWheelInfoConstructionInfo fresh;
      fresh.m_chassisConnectionCS = mount;
      fresh.m_wheelDirectionCS = down;
      fresh.m_wheelAxleCS = axle;
      fresh.m_suspensionRestLength = suspensionRestLength;
      fresh.m_wheelRadius = wheelRadius;
      fresh.m_suspensionStiffness = tuning.m_suspensionStiffness;
      fresh.m_wheelsDampingCompression = tuning.m_suspensionCompression;
      fresh.m_wheelsDampingRelaxation = tuning.m_suspensionDamping;
      fresh.m_frictionSlip = tuning.m_frictionSlip;
      fresh.m_bIsFrontWheel = front;
      fresh.m_maxSuspensionTravelCm = tuning.m_maxSuspensionTravelCm;
      fresh.m_maxSuspensionForce = tuning.m_maxSuspensionForce;
      // Made in place, as Bullet makes a wheel it adds: what it leaves unset until the wheel's
      // first ray stays as it was rather than copied in unset.
      btWheelInfo* wheel = &car.m_wheelInfo[i];
      wheel->~btWheelInfo();
      new (wheel) btWheelInfo(fresh);
      car.updateWheelTransformsWS(*wheel, false);
      car.updateWheelTransform(i, false);
    }
    car.m_wheelInfo[i].m_rollInfluence = rollInfluence;
  }
}

void CarController::FixedUpdate() {
  EnsureVehicle();
  if (!vehicle_) return;
  btRaycastVehicle& car = vehicle_->car;
  const float step = Time::fixedDeltaTime();
  const float speed = currentSpeed();
  const float brake = -footbrake_;

  float drive = 0.0f;
  float braking = 0.0f;
  if (accel_ > 0.0f && speed < topSpeed) drive += accel_ * motorForce;
  if (brake > 0.0f) {
    // The limit is 1 m/s. With the default forces, footbrake -0.5 brakes with 6000 N at 36 km/h,
    // but at 2 km/h drives backwards with 1500 N.
    if (speed > 3.6f) braking = brake * brakeForce;  // still rolling forward: brake
    else if (-speed < reverseTopSpeed) drive -= brake * reverseForce;
  }
  steerAngle_ = steering_ * maximumSteerAngle;
  const float steer = steerAngle_ * kDeg2Rad;
  for (int i = 0; i < 4; ++i) {
    const bool front = i == FrontLeft || i == FrontRight;
    car.applyEngineForce(drive * 0.25f, i);
    car.setSteeringValue(front ? steer : 0.0f, i);
    // Bullet takes a brake as the most impulse the wheel's rolling friction may give per step.
    float wheelBrake = braking * 0.25f;
    if (!front) wheelBrake += handbrake_ * handbrakeForce * 0.5f;
    // Force times step gives the impulse: full footbrake is 12000 N, 3000 per wheel, which makes
    // 60 Ns at a step of 0.02 s.
    car.setBrake(wheelBrake * step, i);
  }
  vehicle_->chassis->activate(true);
}

void CarController::LateUpdate() {
  if (!vehicle_) return;
  const btRaycastVehicle& car = vehicle_->car;
  const Quat carRotation = transform().rotation();
  // From the chassis as it is now and the suspension as the last step left it (Bullet's own
  // wheel update would also forget which wheels touch the ground).
  const btTransform& chassis = vehicle_->chassis->getWorldTransform();
  for (int i = 0; i < 4; ++i) {
    Transform* model = wheelModels[static_cast<size_t>(i)].Get();
    if (!model) continue;
    const btWheelInfo& wheel = car.getWheelInfo(i);
    const btVector3 mount = chassis * wheel.m_chassisConnectionPointCS;
    const btVector3 down = chassis.getBasis() * wheel.m_wheelDirectionCS;
    const Vec3 position = FromBt(mount + down * wheel.m_raycastInfo.m_suspensionLength);
    // The right-hand rotation acts first: the wheel spins about its own axle, then steering turns
    // axle and wheel together. In the other order a steered wheel would wobble.
    const Quat turn = AngleAxis(wheel.m_steering * kRad2Deg, Vectors::up) * AngleAxis(-wheel.m_rotation * kRad2Deg, Vectors::right);
    model->SetPositionAndRotation(position, carRotation * turn);
  }
}

}  // namespace rg

// A four-wheeled car: the vehicle physics that the vehicle forms drive. It sits on an object with
// a Rigidbody (mass about 1000) and the chassis colliders; each wheel is a suspension ray from its
// mounting point down the car's own -y axis, so the wheels need no colliders of their own.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <array>
#include <cstddef>
#include <memory>

class btRigidBody;

namespace rg {

class Rigidbody;
class Transform;

class CarController final : public Component {
  RG_COMPONENT(CarController, Component)

  enum Wheel { FrontLeft, FrontRight, RearLeft, RearRight };

  CarController();
  CarController(const CarController& other);  // copies the settings, not the running vehicle
  CarController& operator=(const CarController&) = delete;
  ~CarController() override;

  // Content. Mounting points in the car's own space, at the top of each suspension.
  std::array<Vec3, 4> wheelPositions{{{-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}}};
  // Optional wheel models, placed on their wheels every frame (spin and steering included).
  std::array<Ref<Transform>, 4> wheelModels;
  float wheelRadius = 0.4f;
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 20.0f;  // per unit of the car's mass
  float suspensionCompression = 4.4f;
  float suspensionRelaxation = 2.3f;
  float tyreGrip = 1.5f;  // how much sideways and driving force a wheel holds per unit of its load
  float rollInfluence = 0.1f;
  float maximumSteerAngle = 25.0f;  // degrees
  float motorForce = 6000.0f;       // newtons at full throttle, over all four wheels
  float reverseForce = 3000.0f;
  float brakeForce = 12000.0f;
  float handbrakeForce = 20000.0f;  // on the rear wheels
  float topSpeed = 150.0f;          // km/h
  float reverseTopSpeed = 30.0f;    // km/h

  // The controls, held until changed and applied at every physics step: steering -1 (left) to
  // 1 (right); accel 0 to 1; footbrake -1 to 0, as a stick pulled back gives it (it brakes while
  // the car rolls forward, then drives it backwards); handbrake 0 to 1. Values outside are cut.
  void Move(float steering, float accel, float footbrake, float handbrake);

  // For a car built asleep (a robot's other form): its vehicle made now, on the Bullet body its
  // rigid body will stand on, so that the first change into the car makes nothing.
  void Prepare();

  // Along the car's forward axis, km/h; negative when rolling backwards.
  float currentSpeed() const;
  float currentSteerAngle() const { return steerAngle_; }  // degrees, positive to the right
  int wheelsOnGround() const;

 protected:
  void OnDisable() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  struct Vehicle;
  void EnsureVehicle();
  void DropVehicle();
  void MakeVehicle(Rigidbody& rigidbody, btRigidBody& body);
  void MountWheels(Rigidbody& rigidbody, btRigidBody& body, bool add);
  void Drive(Rigidbody& rigidbody, btRigidBody& body);

  // The vehicle lives in room the controller carries from its making, and is kept while the car
  // is switched off, so that a change into the car mid-fight allocates nothing.
  static constexpr size_t kVehicleRoom = 1024;
  alignas(16) std::byte vehicleRoom_[kVehicleRoom];
  Vehicle* vehicle_ = nullptr;
  float steering_ = 0.0f, accel_ = 0.0f, footbrake_ = 0.0f, handbrake_ = 0.0f;
  float steerAngle_ = 0.0f;
};

}  // namespace rg
